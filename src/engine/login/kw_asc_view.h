#pragma once
// KWAscView: the verification-code panel the login session shows when the site wants a code
// read from an image, and KWAscViewHandleDelegate, the object that makes the panel's requests
// and judges their answers.
//
// The panel covers the window: a framed inner panel (mPanelView) holds a web view with the
// code image (mWebView), a button that fetches another image, the field the code is typed into
// (mTextField), a state line (mStateLabel) and the cancel and submit buttons. It fetches a
// code image (event 2), lets the user type the code and submits it (event 3); the delegate
// builds both requests and says whether each answer is good. It is made from the interface
// file "KWAscView" (KWAscView::loadPanel). Every operation runs on the main thread; the two
// flags and hasSuperview may be read from any thread (the code wait polls them from the
// thread that waits).
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/net/http_cookie.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class HttpRequest;
class KWAscView;
class UIWebView;

// Panel events asked of the delegate.
inline constexpr int kKWAscViewEventGetCode = 2;
inline constexpr int kKWAscViewEventSubmit = 3;

// The panel's delegate; every answer is optional, and the defaults are what the panel does
// when a delegate does not give that answer.
class KWAscViewHandleDelegate {
 public:
  virtual ~KWAscViewHandleDelegate() = default;
  // The request for an event (2 image, 3 submit); none: the panel reports it cannot go on.
  virtual std::shared_ptr<HttpRequest> KWAscViewStartHttpRequestEvent(KWAscView&, int /*event*/) {
    return nullptr;
  }
  // Whether a finished image request gave a usable image.
  virtual bool KWAscViewHandleGetVerityCodeRequest(KWAscView&, HttpRequest&) { return false; }
  // Whether the site accepted the submitted code.
  virtual bool KWAscViewHandleSubmitVerityCodeRequest(KWAscView&, HttpRequest&) { return false; }
  virtual void KWAscViewHandleRequestError(KWAscView&, HttpRequest&, const std::optional<Error>&) {}
  virtual void KWAscViewHandleHTTPRequestProgress(KWAscView&, float /*progress*/) {}
  // Whether a refused code makes the panel fetch a new image by itself.
  virtual bool KWAscViewAutoGetCode(KWAscView&) { return false; }
  // Whether a typed code must be sent to the site (NO: typing it is enough).
  virtual bool KWAscViewNeedSubmit(KWAscView&) { return true; }
};

class KWAscView : public UIView {
 public:
  // The inner panel's size, and the top it takes on phones.
  static constexpr double kPanelWidth = 280;
  static constexpr double kPanelHeight = 196;
  static constexpr double kPhonePanelTop = 50;

  // A panel with its views (what the interface file holds), not yet sized for the screen.
  explicit KWAscView(const CGRect& frame = CGRectMake(0, 0, 320, 480));
  ~KWAscView() override;

  // The panel from its interface file, sized for the main screen; null when the file gives
  // nothing.
  static std::shared_ptr<KWAscView> loadPanel();
  // The interface file's panel.
  static std::shared_ptr<KWAscView> makeFromInterfaceFile();

  std::string className() const override { return "KWAscView"; }

  // The panel over the main screen's bounds; the inner panel framed and, on phones, near the
  // top (above the keyboard); the web view without its background and shadow images.
  void InitSize();

  // ---- Outlets ----
  const UIViewPtr& mPanelView() const { return panelView_; }
  const std::shared_ptr<UIWebView>& mWebView() const { return webView_; }
  UITextField& mTextField() { return *textField_; }
  const std::shared_ptr<UILabel>& mStateLabel() const { return stateLabel_; }
  const std::shared_ptr<UIButton>& refreshButton() const { return refreshButton_; }
  const std::shared_ptr<UIButton>& submitButton() const { return submitButton_; }
  const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }

  const std::optional<std::string>& requestReferer() const { return requestReferer_; }
  void setRequestReferer(std::optional<std::string> referer) { requestReferer_ = std::move(referer); }
  std::shared_ptr<KWAscViewHandleDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KWAscViewHandleDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isVeritySuccess() const { return veritySuccess_; }
  bool isCancel() const { return cancelled_; }
  // A payload the panel keeps but does not read.
  const std::optional<std::string>& mInitCode() const { return initCode_; }
  void setMInitCode(std::optional<std::string> code) { initCode_ = std::move(code); }

  // The state line's text (the label shows it).
  const std::string& statusText() const { return statusText_; }
  // Sets the state line on the main thread (from another thread without waiting).
  void setStateText(const std::string& text);
  // The cookies the last code image returned, then those of an accepted code.
  const std::vector<HttpCookie>& cookies() const { return cookies_; }
  const std::vector<HttpCookie>& verityCookies() const { return cookies_; }
  // The code image file shown, once one was loaded.
  const std::optional<std::string>& imagePath() const { return imagePath_; }
  // The running request, if any.
  std::shared_ptr<HttpRequest> currentRequest() const { return request_; }
  bool isDownloading() const;

  // Fetches a code image (the refresh button; argument ignored). A request still running is
  // dropped. Does nothing while the panel is busy: when the delegate gave no request for a
  // fetch or a check, the panel stays busy until it is closed.
  void refrush(const Value& sender = Value());
  // Submits the typed code (the submit button; argument ignored); nothing when the field is
  // empty or the panel is busy.
  void submit(const Value& sender = Value());
  // Marks the panel cancelled and stops its request (the cancel button; argument ignored).
  void cancel(const Value& sender = Value());
  // The typed text without carriage returns, tabs and line feeds, control characters and
  // white space trimmed at both ends.
  std::optional<std::string> userInputMessage() const;
  // Writes the image to the Documents file "verityimage.png" and shows it; NO without data or
  // when the file cannot be written.
  bool loadVerityImageData(const std::optional<Data>& data);
  // Shows markup in the web view, without a base address.
  void loadVerityXMLString(const std::string& markup);

  // Placement: over the last subview of the key window, with that view's bounds moved down by
  // `originY` (the session lifts it on small screens). Without a window there is nowhere to
  // show it and the panel stays where it is.
  void addToHost(double originY);
  bool hasSuperview() const { return placed_; }
  double frameOriginY() const { return frameOriginY_; }

  void didMoveToSuperview() override;

 private:
  enum class Step { None, UIImage, Submit };
  void buildViews();
  void connectControls();
  void startRequest(Step step, const std::shared_ptr<HttpRequest>& request);
  void requestFinished(Step step, HttpRequest& request);
  void requestFailed(Step step, HttpRequest& request);
  void appendCookies(HttpRequest& request);

  UIViewPtr panelView_;
  std::shared_ptr<UIWebView> webView_;
  std::shared_ptr<UITextField> textField_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> stateLabel_;
  std::shared_ptr<UIButton> refreshButton_;
  std::shared_ptr<UIButton> submitButton_;
  std::shared_ptr<UIButton> cancelButton_;
  bool controlsConnected_ = false;
  // Busy while a request is being set up; stays set when the delegate gave none.
  bool loading_ = false;

  std::optional<std::string> requestReferer_;
  std::weak_ptr<KWAscViewHandleDelegate> delegate_;
  std::atomic<bool> veritySuccess_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> placed_{false};
  std::optional<std::string> initCode_;
  std::optional<std::string> submitted_;
  std::string statusText_;
  std::vector<HttpCookie> cookies_;
  std::optional<std::string> imagePath_;
  std::shared_ptr<HttpRequest> request_;
  double frameOriginY_ = 0;
};

using KWAscViewPtr = std::shared_ptr<KWAscView>;

}  // namespace qimu
