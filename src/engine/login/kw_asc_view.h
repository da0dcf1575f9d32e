#pragma once
// KWAscView: the verification-code panel the login session shows when the site wants a code
// read from an image, and KWAscViewHandleDelegate, the object that makes the panel's requests
// and judges their answers.
//
// The panel fetches a code image (event 2), lets the user type the code and submits it
// (event 3); the delegate builds both requests and says whether each answer is good. It is
// made from the interface file "KWAscView"; this headless panel is registered under that
// name, and tests drive it as a user would: type into mTextField(), then submit() or cancel().
// Every operation runs on the main thread; the two flags may be read from any thread (the
// code wait polls them from the thread that waits).
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/net/http_cookie.h"

namespace qimu {

class HttpRequest;
class KWAscView;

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

// The panel's code entry field.
class KWAscTextField {
 public:
  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> text) { text_ = std::move(text); }
  bool isFirstResponder() const { return firstResponder_; }
  bool becomeFirstResponder() {
    firstResponder_ = true;
    return true;
  }
  bool canResignFirstResponder() const { return true; }
  bool resignFirstResponder() {
    firstResponder_ = false;
    return true;
  }

 private:
  std::optional<std::string> text_;
  bool firstResponder_ = false;
};

class KWAscView : public Object {
 public:
  // The panel from its interface file; null when the file gives nothing.
  static std::shared_ptr<KWAscView> loadPanel();

  std::string className() const override { return "KWAscView"; }

  KWAscTextField& mTextField() { return textField_; }
  const std::optional<std::string>& requestReferer() const { return requestReferer_; }
  void setRequestReferer(std::optional<std::string> referer) { requestReferer_ = std::move(referer); }
  std::shared_ptr<KWAscViewHandleDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KWAscViewHandleDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isVeritySuccess() const { return veritySuccess_; }
  bool isCancel() const { return cancelled_; }
  // A payload the panel keeps but does not read.
  const std::optional<std::string>& mInitCode() const { return initCode_; }
  void setMInitCode(std::optional<std::string> code) { initCode_ = std::move(code); }

  // The status line under the image.
  const std::string& statusText() const { return statusText_; }
  // The cookies of the last good answer.
  const std::vector<HttpCookie>& cookies() const { return cookies_; }
  // The code image file shown, once one was loaded.
  const std::optional<std::string>& imagePath() const { return imagePath_; }
  // The running request, if any.
  std::shared_ptr<HttpRequest> currentRequest() const { return request_; }

  // Fetches a code image (argument ignored).
  void refrush(const Value& sender = Value());
  // The user's submit (argument ignored).
  void submit(const Value& sender = Value());
  // The user's cancel (argument ignored): marks the panel cancelled and stops its request.
  void cancel(const Value& sender = Value());
  // The typed text without carriage returns, tabs and line feeds, trimmed; none without text.
  std::optional<std::string> userInputMessage() const;
  // Writes the image to the Documents file "verityimage.png" and shows it; NO without data or
  // when the file cannot be written.
  bool loadVerityImageData(const std::optional<Data>& data);

  // Placement in the window (the session adds and removes the panel).
  bool hasSuperview() const { return hasSuperview_; }
  void addToHost(double originY) {
    hasSuperview_ = true;
    frameOriginY_ = originY;
  }
  void removeFromSuperview() { hasSuperview_ = false; }
  double frameOriginY() const { return frameOriginY_; }

 private:
  enum class Step { None, UIImage, Submit };
  void startRequest(Step step, const std::shared_ptr<HttpRequest>& request);
  void requestFinished(Step step, HttpRequest& request);
  void requestFailed(Step step, HttpRequest& request);

  KWAscTextField textField_;
  std::optional<std::string> requestReferer_;
  std::weak_ptr<KWAscViewHandleDelegate> delegate_;
  std::atomic<bool> veritySuccess_{false};
  std::atomic<bool> cancelled_{false};
  std::optional<std::string> initCode_;
  std::optional<std::string> submitted_;
  std::string statusText_;
  std::vector<HttpCookie> cookies_;
  std::optional<std::string> imagePath_;
  std::shared_ptr<HttpRequest> request_;
  bool hasSuperview_ = false;
  double frameOriginY_ = 0;
};

using KWAscViewPtr = std::shared_ptr<KWAscView>;

}  // namespace qimu
