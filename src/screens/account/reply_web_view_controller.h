#pragma once
// ReplyWebViewController: a reply through the site's own web form. The form page is shown in a
// web view with the site's style sheet added as each load starts and again when it ends (a
// load start comes before its page is there), and the site's script run when a load ends; a navigation to an address that matches the site's success pattern means the
// reply was taken: the success text goes to the message strip and the screen closes. Errors
// of the form are shown by the form itself. Built from its interface file
// "ReplyWebViewController"; the reader hands it the form's request, the style sheet, the
// script and the pattern (WebReplyEditing). Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/kw_progress_view_controller.h"
#include "kit/navigation_view.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/web/ui_web_view.h"
#include "reader/reader_hand_off_screens.h"

namespace qimu {

class ReplyWebViewController : public KWProgressViewController,
                               public UIWebViewDelegate,
                               public WebReplyEditing {
 public:
  static constexpr char kInterfaceFile[] = "ReplyWebViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kDefaultSuccessText[] = "回复成功！";
  enum : long { kNavTag = 51401, kTitleTag, kBackTag, kWebViewTag };

  ReplyWebViewController() : ReplyWebViewController(kInterfaceFile) {}
  explicit ReplyWebViewController(std::string nibName)
      : KWProgressViewController(std::move(nibName)) {}
  ~ReplyWebViewController() override;
  std::string className() const override { return "ReplyWebViewController"; }

  // ---- Set before the screen is shown ----
  void setReplyRequest(std::shared_ptr<HttpRequest> request) override {
    replyRequest_ = std::move(request);
  }
  void setCustomCss(std::optional<std::string> css) override { customCss_ = std::move(css); }
  void setCustomJavascript(std::optional<std::string> script) override {
    customJavascript_ = std::move(script);
  }
  void setUrlVerifyReg(std::optional<std::string> pattern) override {
    urlVerifyReg_ = std::move(pattern);
  }
  const std::shared_ptr<HttpRequest>& replyRequest() const { return replyRequest_; }
  const std::optional<std::string>& customCss() const { return customCss_; }
  const std::optional<std::string>& customJavascript() const { return customJavascript_; }
  const std::optional<std::string>& urlVerifyReg() const { return urlVerifyReg_; }
  const std::optional<std::string>& topTitleString() const { return topTitleString_; }
  void setTopTitleString(std::optional<std::string> title) { topTitleString_ = std::move(title); }
  const std::optional<std::string>& successMsgString() const { return successMsgString_; }
  void setSuccessMsgString(std::optional<std::string> text) { successMsgString_ = std::move(text); }

  // The success text: successMsgString, else "回复成功！".
  std::string successMsg() const;
  // Adds the style sheet to the page (nothing without one).
  void appendCss();
  // Runs the site's script in the page (nothing without one).
  void showKeyBoard();
  // The statement that adds `css` as a style element, the text escaped for the single-quoted
  // JavaScript string it stands in.
  static std::string appendCssStatement(std::string_view css);

  // ---- Views ----
  const std::shared_ptr<UIWebView>& webView() const { return webView_; }
  const std::shared_ptr<NavigationView>& nav() const { return nav_; }
  const std::shared_ptr<UILabel>& labTitle() const { return labTitle_; }
  const std::shared_ptr<UIButton>& btnBack() const { return btnBack_; }

  // ---- Controller chain ----
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override;
  void handleCustomTopViewAtViewDidLoad() override;
  void updateStatusBarFinished() override;
  void loadView() override;
  void viewDidLoad() override;
  void kw_viewDidLoad() override;

  // ---- Web view ----
  using UIWebViewDelegate::webView;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override;
  void webViewDidStartLoad(UIWebView& webView) override;
  void webViewDidFinishLoad(UIWebView& webView) override;

 private:
  std::shared_ptr<HttpRequest> replyRequest_;
  std::optional<std::string> customCss_;
  std::optional<std::string> customJavascript_;
  std::optional<std::string> urlVerifyReg_;
  std::optional<std::string> topTitleString_;
  std::optional<std::string> successMsgString_;

  std::shared_ptr<UIWebView> webView_;
  std::shared_ptr<NavigationView> nav_;
  std::shared_ptr<UILabel> labTitle_;
  std::shared_ptr<UIButton> btnBack_;
};

}  // namespace qimu
