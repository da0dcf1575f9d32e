#pragma once
// WBQQLoginSignInViewController: logs the user in through a social platform's web
// authorisation. It shows the platform's authorisation page in a web view; when the platform
// sends the browser back to the forum's redirect address with the authorisation code, the
// screen does not load that address but fetches it itself, so that the forum's passport answers
// with its login cookies, and hands the finished request to its login delegate (the login
// screen), which passes it to the login session.
//
// Only a navigation whose address starts with the redirect address set here (and carries a
// code of at least two characters after "code=") counts as the answer; every other address,
// the platform's own pages included, loads in the web view. The addresses handed to the
// platform are escaped as query values.
//
// Types: 1 the instant-messenger platform (older form with a request token, newer without),
// 2 the second microblog service, 3 the microblog service. Built from its interface file
// "WBQQLoginSignInViewController". Main thread; the fetch reports on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/download_view_controller.h"
#include "kit/navigation_view.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

class WBQQLoginSignInViewController;

class WBQQLoginInViewControllerDelegate {
 public:
  virtual ~WBQQLoginInViewControllerDelegate() = default;
  // `WBQQLoginInViewController:requestObject:faliedPromptMessage:`: YES when the fetched
  // answer logged the user in; otherwise a message for the user may go to *message.
  virtual bool WBQQLoginInViewController(WBQQLoginSignInViewController& screen,
                                         const std::shared_ptr<HttpRequest>& request,
                                         std::optional<std::string>* message) = 0;
};

class WBQQLoginSignInViewController : public DownloadViewController,
                                      public UIWebViewDelegate,
                                      public PopCurrentViewControllerOverriding {
 public:
  static constexpr char kInterfaceFile[] = "WBQQLoginSignInViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kLoadingPage[] = "<html><body><div align=center>%@</div></body></html>";
  static constexpr char kLoadingText[] = "加载中...";
  static constexpr char kRefreshTitle[] = "刷新";
  static constexpr char kErrorTitle[] = "错误";
  static constexpr char kFailedText[] = "登录失败";
  static constexpr char kConfirmTitle[] = "确认";
  static constexpr char kAccept[] =
      "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
  enum : long { kNavBarTag = 51801, kTitleLabelTag, kBackButtonTag, kRefreshButtonTag, kWebViewTag };

  WBQQLoginSignInViewController() : WBQQLoginSignInViewController(kInterfaceFile) {}
  // `initWithNibName:bundle:`: type 1.
  explicit WBQQLoginSignInViewController(std::string nibName);
  ~WBQQLoginSignInViewController() override;
  std::string className() const override { return "WBQQLoginSignInViewController"; }

  // ---- Set by the login screen ----
  int loginType() const { return loginType_; }
  void setLoginType(int type) { loginType_ = type; }
  const std::optional<std::string>& appId() const { return appId_; }
  void setAppId(std::optional<std::string> id) { appId_ = std::move(id); }
  const std::optional<std::string>& redirectURI() const { return redirectURI_; }
  void setRedirectURI(std::optional<std::string> uri) { redirectURI_ = std::move(uri); }
  const std::optional<std::string>& oauth_token() const { return oauth_token_; }
  void setOauth_token(std::optional<std::string> token) { oauth_token_ = std::move(token); }
  std::shared_ptr<WBQQLoginInViewControllerDelegate> sidelegate() const { return sidelegate_.lock(); }
  void setSidelegate(std::weak_ptr<WBQQLoginInViewControllerDelegate> delegate) {
    sidelegate_ = std::move(delegate);
  }

  // ---- State ----
  const std::shared_ptr<HttpRequest>& loginRequest() const { return loginRequest_; }
  const std::optional<std::string>& webLastRequestURLString() const {
    return webLastRequestURLString_;
  }
  bool needHide() const { return needHide_; }

  // The platform's authorisation page for the type; none for another type or without an
  // application id or redirect address.
  std::optional<std::string> authorizeRequestURL() const;
  // The Referer of the fetch of the code answer.
  std::optional<std::string> refURL() const;
  // Whether the address is the platform's answer with the code.
  bool isCodeAnswer(const std::string& address) const;
  // The page title when it is longer than two characters, else the platform's name.
  std::string loginTitle() const;

  // Loads the authorisation page.
  void refresh(const ObjectPtr& sender);
  // Fetches the code answer and reports it to the delegate.
  void authorToURL(const URL& url);
  // Cancels the fetch, then leaves the screen.
  void backAction(const ObjectPtr& sender) override;
  void popCurrentViewController() override { backAction(nullptr); }

  // ---- Views ----
  const std::shared_ptr<UIWebView>& webView() const { return webView_; }
  const std::shared_ptr<NavigationView>& mCustomNavBar() const { return mCustomNavBar_; }
  const std::shared_ptr<UILabel>& mTitleLabel() const { return mTitleLabel_; }
  const std::shared_ptr<UIButton>& mBackBtn() const { return mBackBtn_; }
  const std::shared_ptr<UIButton>& refreshBtn() const { return refreshBtn_; }

  // ---- Controller chain ----
  void setTitle(std::optional<std::string> title) override;
  bool isHandleCustomTopView() override { return true; }
  void handleCustomTopViewAtViewDidLoad() override;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // ---- Web view ----
  using UIWebViewDelegate::webView;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override;
  void webViewDidFinishLoad(UIWebView& webView) override;
  void webView(UIWebView& webView, const Error& error) override;

 private:
  std::shared_ptr<WBQQLoginSignInViewController> selfPtr() {
    return std::static_pointer_cast<WBQQLoginSignInViewController>(shared_from_this());
  }
  void cancelLoginRequest();
  void loginRequestFinished(const std::shared_ptr<HttpRequest>& request);
  void loginRequestFailed(const std::shared_ptr<HttpRequest>& request);
  void showFailure(const std::optional<std::string>& message);
  void showRefreshButton(bool shown);

  int loginType_ = 1;
  std::optional<std::string> appId_;
  std::optional<std::string> redirectURI_;
  std::optional<std::string> oauth_token_;
  std::weak_ptr<WBQQLoginInViewControllerDelegate> sidelegate_;
  std::shared_ptr<HttpRequest> loginRequest_;
  std::optional<std::string> webLastRequestURLString_;
  bool needHide_ = false;
  // The page's own title (the screen shows loginTitle()).
  std::optional<std::string> pageTitle_;

  std::shared_ptr<UIWebView> webView_;
  std::shared_ptr<NavigationView> mCustomNavBar_;
  std::shared_ptr<UILabel> mTitleLabel_;
  std::shared_ptr<UIButton> mBackBtn_;
  std::shared_ptr<UIButton> refreshBtn_;
};

}  // namespace qimu
