/*
 * Runs a web login that ends with an authorisation code. refresh builds an address from the login
 * type, application id and redirect address and loads it in the web view, whose delegate method
 * lets pages through until isCodeAnswer recognises the redirect. That navigation is refused and
 * authorToURL fetches the address instead, with one current request in loginRequest_. The login
 * delegate judges the finished request, and the screen then closes or shows an alert. The type, id
 * and redirect must be set before viewDidLoad, which starts the first load.
 */
#include "screens/account/wbqq_login_sign_in_view_controller.h"

#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "screens/account/social_login_hosts.h"

namespace qimu {
namespace {

constexpr double kSocialNavBarHeight = 44;
constexpr double kSocialStatusBarOffset = 20;

std::vector<ObjectPtr> buildSocialLoginInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto bar = std::make_shared<NavigationView>(CGRectMake(0, 0, w, kSocialNavBarHeight));
  bar->setTag(WBQQLoginSignInViewController::kNavBarTag);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  auto title = std::make_shared<UILabel>(CGRectMake(60, 0, w - 120, kSocialNavBarHeight));
  title->setTag(WBQQLoginSignInViewController::kTitleLabelTag);
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->addSubview(title);
  auto back = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(6, 6, 32, 32));
  back->setTag(WBQQLoginSignInViewController::kBackButtonTag);
  back->setBackgroundImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  bar->addSubview(back);
  auto refresh = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(w - 70, 6, 64, 32));
  refresh->setTag(WBQQLoginSignInViewController::kRefreshButtonTag);
  refresh->setTitle(std::string(WBQQLoginSignInViewController::kRefreshTitle), UIControlStateNormal);
  refresh->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  bar->addSubview(refresh);
  root->addSubview(bar);

  // The web view takes what the bar leaves: on a 480-point screen it starts at 44 and is 436 high.
  auto web = std::make_shared<UIWebView>(
      CGRectMake(0, kSocialNavBarHeight, w, bounds.size.height - kSocialNavBarHeight));
  web->setTag(WBQQLoginSignInViewController::kWebViewTag);
  web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(web);
  return {root};
}

// A missing value, or one that can't be escaped, becomes an empty string, so the parameter stays
// in the address with nothing after it.
std::string queryValue(const std::optional<std::string>& text) {
  return addPercentEscapesToQueryComponent(text.value_or(""), kCFStringEncodingUTF8).value_or("");
}

}  // namespace

std::vector<ObjectPtr> WBQQLoginSignInViewController::interfaceFileObjects() {
  return buildSocialLoginInterface();
}

WBQQLoginSignInViewController::WBQQLoginSignInViewController(std::string nibName)
    : DownloadViewController(std::move(nibName)) {
  // No weak pointer to the screen can be had during construction, so this handler captures it
  // directly, unlike the button targets in loadView.
  addActionHandler(kRightBtnAction, [this](const ObjectPtr& sender) { refresh(sender); });
}

WBQQLoginSignInViewController::~WBQQLoginSignInViewController() {
  cancelLoginRequest();
  sidelegate_.reset();
  if (webView_) {
    // The delegate is cleared first, so that stopping the load has nobody to report to.
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

// ---- Addresses ----

std::optional<std::string> WBQQLoginSignInViewController::authorizeRequestURL() const {
  // Only presence is tested here, so an empty id or redirect still yields an address. No result
  // makes refresh stop before loading.
  if (!appId_ || !redirectURI_) return std::nullopt;
  const std::string id = queryValue(appId_);
  const std::string redirect = queryValue(redirectURI_);
  switch (loginType_) {
    case 1:
      // The presence of a token, even an empty one, selects the older form, which names its
      // parameters differently and asks for no response type.
      if (oauth_token_) {
        return social_login::origin(social_login::imOpenApiHost()) +
               "/oauth/qzoneoauth_authorize?oauth_consumer_key=" + id +
               "&oauth_token=" + queryValue(oauth_token_) + "&oauth_callback=" + redirect;
      }
      return social_login::origin(social_login::imGraphHost()) +
             "/oauth2.0/authorize?client_id=" + id + "&response_type=code&redirect_uri=" + redirect;
    case 2:
      return social_login::origin(social_login::microblog2OpenHost()) +
             "/cgi-bin/oauth2/authorize?client_id=" + id +
             "&response_type=code&redirect_uri=" + redirect;
    case 3:
      return social_login::origin(social_login::microblogApiHost()) +
             "/oauth2/authorize?client_id=" + id +
             "&response_type=code&with_offical_account=1&redirect_uri=" + redirect;
    default:
      return std::nullopt;
  }
}

// Type 1 gets a built address, with a missing id or redirect left empty. Types 2 and 3 use the
// last page address the web view delegate recorded; before there is one the result is empty and
// authorToURL sends no Referer.
std::optional<std::string> WBQQLoginSignInViewController::refURL() const {
  switch (loginType_) {
    case 1: {
      const std::string id = appId_.value_or("");
      const std::string redirect = redirectURI_.value_or("");
      return social_login::origin(social_login::imOpenApiHost()) +
             "/oauth/show?which=Login&display=pc&client_id=" + id + "&redirect_uri=" + redirect +
             "&response_type=code&redirect_uri=" + redirect + "&client_id=" + id;
    }
    case 2:
    case 3:
      return webLastRequestURLString_;
    default:
      return std::nullopt;
  }
}

bool WBQQLoginSignInViewController::isCodeAnswer(const std::string& address) const {
  // An empty redirect is a prefix of every address, so without this test an ordinary page with
  // "code=" in its address would be taken for the answer.
  if (!redirectURI_ || redirectURI_->empty()) return false;
  // An address shorter than the redirect compares as different, so the substr below stays in
  // range.
  if (address.compare(0, redirectURI_->size(), *redirectURI_) != 0) return false;
  const std::string_view rest = std::string_view(address).substr(redirectURI_->size());
  const size_t code = rest.find("code=");
  if (code == std::string_view::npos) return false;
  // The 5 skips "code=". With redirect R, the address "R?code=ab" leaves "?code=ab"; the match is
  // at 1, the text from 6 is "ab", and its two units are enough. "R?code=a" is refused and loads
  // as a page.
  return utf16Length(rest.substr(code + 5)) >= 2;
}

std::string WBQQLoginSignInViewController::loginTitle() const {
  // Length is counted in UTF-16 units, not bytes: "QQ" has two and gives way to the platform's
  // name, while a title of three Chinese characters is kept. An unknown type shows the page title
  // whatever its length.
  if (pageTitle_ && utf16Length(*pageTitle_) > 2) return *pageTitle_;
  Bundle& bundle = Bundle::main();
  switch (loginType_) {
    case 1:
      return bundle.localizedString("QQ帐号登录");
    case 2:
      return bundle.localizedString("腾讯微博登录");
    case 3:
      return bundle.localizedString("新浪微博登陆");
    default:
      return pageTitle_.value_or("");
  }
}

// The raw title is stored first because loginTitle reads it. Before loadView there is no label to
// fill; viewDidLoad calls this again with the stored title so that the label catches up.
void WBQQLoginSignInViewController::setTitle(std::optional<std::string> title) {
  pageTitle_ = std::move(title);
  const std::string shown = loginTitle();
  DownloadViewController::setTitle(shown);
  if (mTitleLabel_) mTitleLabel_->setText(shown);
}

// ---- Views ----

void WBQQLoginSignInViewController::loadView() {
  DownloadViewController::loadView();
  const UIViewPtr& root = view();
  webView_ = viewWithTag<UIWebView>(root, kWebViewTag);
  mCustomNavBar_ = viewWithTag<NavigationView>(root, kNavBarTag);
  mTitleLabel_ = viewWithTag<UILabel>(root, kTitleLabelTag);
  mBackBtn_ = viewWithTag<UIButton>(root, kBackButtonTag);
  refreshBtn_ = viewWithTag<UIButton>(root, kRefreshButtonTag);
  if (!webView_) qlog("The web login's interface file has no web view");
  // The screen owns these views, so the web view's delegate and the button targets refer back
  // weakly; strong references would form a cycle and the screen would never be destroyed.
  std::weak_ptr<WBQQLoginSignInViewController> weak = selfPtr();
  if (webView_) webView_->setDelegate(std::weak_ptr<UIWebViewDelegate>(selfPtr()));
  if (mBackBtn_) {
    mBackBtn_->addTarget(TargetAction(weak, "backAction:",
                                      [weak](const ObjectPtr& sender) {
                                        if (auto self = weak.lock()) self->backAction(sender);
                                      }),
                         UIControlEventTouchUpInside);
  }
  if (refreshBtn_) {
    refreshBtn_->addTarget(TargetAction(weak, "refresh:",
                                        [weak](const ObjectPtr& sender) {
                                          if (auto self = weak.lock()) self->refresh(sender);
                                        }),
                           UIControlEventTouchUpInside);
  }
}

void WBQQLoginSignInViewController::handleCustomTopViewAtViewDidLoad() {
  if (mCustomNavBar_) resetView(mCustomNavBar_, kSocialStatusBarOffset, 0);
  if (webView_) resetView(webView_, kSocialStatusBarOffset, -kSocialStatusBarOffset);
}

void WBQQLoginSignInViewController::viewDidLoad() {
  DownloadViewController::viewDidLoad();
  // No swipe closes this screen.
  if (const auto& swipe = swipGesuter()) {
    // The recogniser must leave the view before the screen drops its reference, since the removal
    // needs the pointer.
    view()->removeGestureRecognizer(swipe.get());
    setSwipGesuter(nullptr);
  }
  if (webView_) {
    std::string page = kLoadingPage;
    // The 2 is the length of the "%@" marker. kLoadingPage must keep that marker: without it find
    // returns npos and replace throws.
    page.replace(page.find("%@"), 2, kLoadingText);
    webView_->loadHTMLString(page, std::nullopt);
  }
  if (mTitleLabel_) mTitleLabel_->setTextColor(Settings::defaultSetting()->frontColor());
  setTitle(pageTitle_);
  // Under a navigation controller the screen's own bar gives way to the controller's, and the web
  // view grows upwards into its place. With a bar 44 high, a web view at 64 and 396 high moves to
  // 20 and becomes 440 high, so its bottom edge stays at 460.
  if (navigationController()) {
    if (mCustomNavBar_ && webView_) {
      const double height = mCustomNavBar_->frame().size.height;
      mCustomNavBar_->removeFromSuperview();
      CGRect frame = webView_->frame();
      frame.origin.y -= height;
      frame.size.height += height;
      webView_->setFrame(frame);
    }
    setUpImageBackButton(*this);
    setUpImageRightButton(*this, kRefreshTitle);
  }
  // Comes last, so the placeholder page, title and buttons are in place before the first load.
  refresh(nullptr);
}

void WBQQLoginSignInViewController::viewDidAppear(bool animated) {
  DownloadViewController::viewDidAppear(animated);
  view()->setBackgroundColor(Settings::defaultSetting()->backgroundColor());
}

void WBQQLoginSignInViewController::showRefreshButton(bool shown) {
  if (refreshBtn_) refreshBtn_->setHidden(!shown);
}

// ---- Loading the authorisation page ----

void WBQQLoginSignInViewController::refresh(const ObjectPtr&) {
  cancelLoginRequest();
  // A new attempt drops a running code fetch, so page loads may hide the activity indicator again.
  needHide_ = true;
  const std::optional<std::string> address = authorizeRequestURL();
  std::optional<URL> url = address ? URL::parse(*address) : std::nullopt;
  // A missing id, redirect or web view, an unknown type or an unparsable address ends here, with
  // the refresh button shown for another try.
  if (!url || !webView_) {
    qlog("The web login has no authorisation page for type " + std::to_string(loginType_));
    showRefreshButton(true);
    return;
  }
  NSMutableURLRequest request(*url);
  request.setTimeoutInterval(60);
  request.setHTTPShouldHandleCookies(false);
  if (std::optional<std::string> agent = currentRequestUserAgentString()) {
    request.setValue(*agent, "User-Agent");
  }
  // The placeholder page or an earlier attempt may still be loading.
  if (webView_->isLoading()) webView_->stopLoading();
  webView_->loadRequest(request);
  // The button stays hidden until the page finishes or fails, or a code fetch ends.
  showRefreshButton(false);
  showMBActive();
}

// ---- The code answer ----

void WBQQLoginSignInViewController::cancelLoginRequest() {
  if (!loginRequest_) return;
  // The callbacks are removed along with the request, and the reset makes the identity checks in
  // loginRequestFinished and loginRequestFailed reject a late report.
  loginRequest_->clearDelegatesAndCancel();
  loginRequest_.reset();
}

void WBQQLoginSignInViewController::authorToURL(const URL& url) {
  cancelLoginRequest();
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(url);
  if (std::optional<std::string> referer = refURL()) request->addRequestHeader("Referer", *referer);
  request->addRequestHeader("Accept", kAccept);
  request->addRequestHeader("Accept-Encoding", "sdch");
  request->setAllowCompressedResponse(false);
  setRequestCurrentUserAgent(*request);
  // Stored before the start, because both callbacks ignore a request that is not the one in
  // loginRequest_.
  loginRequest_ = request;
  std::weak_ptr<WBQQLoginSignInViewController> weak = selfPtr();
  // The request holds these blocks, so a strong pointer to it inside them would keep it alive for
  // good.
  std::weak_ptr<HttpRequest> weakRequest = request;
  request->setCompletionBlock([weak, weakRequest](HttpRequest&) {
    auto self = weak.lock();
    auto finished = weakRequest.lock();
    if (self && finished) self->loginRequestFinished(finished);
  });
  request->setFailedBlock([weak, weakRequest](HttpRequest&) {
    auto self = weak.lock();
    auto failed = weakRequest.lock();
    if (self && failed) self->loginRequestFailed(failed);
  });
  request->startAsynchronous();
}

void WBQQLoginSignInViewController::loginRequestFinished(const std::shared_ptr<HttpRequest>& request) {
  // A request that was cancelled or replaced must not touch the state of the current one.
  if (request != loginRequest_) return;
  hideMBActive();
  needHide_ = true;
  showRefreshButton(true);
  // The delegate or backAction may release the screen, so it holds itself until the method ends.
  std::shared_ptr<WBQQLoginSignInViewController> keep = selfPtr();
  if (std::shared_ptr<WBQQLoginInViewControllerDelegate> delegate = sidelegate()) {
    std::optional<std::string> message;
    if (delegate->WBQQLoginInViewController(*this, request, &message)) {
      // Cleared before backAction, whose own cancel then finds nothing to do.
      loginRequest_.reset();
      backAction(nullptr);
      return;
    }
    // A refused answer leaves the screen open, with the refresh button already shown. Without a
    // delegate the request is dropped with no alert.
    showFailure(message);
  }
  loginRequest_.reset();
}

void WBQQLoginSignInViewController::loginRequestFailed(const std::shared_ptr<HttpRequest>& request) {
  if (request != loginRequest_) return;
  const std::optional<Error> error = request->error();
  qlog("The web login's answer could not be fetched: " +
       (error ? error->localizedDescription() : std::string("no error")));
  // Same clean-up as after a finished fetch, so the indicator does not stay up; the alert then
  // uses the fixed text, as no delegate was asked.
  hideMBActive();
  needHide_ = true;
  showRefreshButton(true);
  loginRequest_.reset();
  showFailure(std::nullopt);
}

void WBQQLoginSignInViewController::showFailure(const std::optional<std::string>& message) {
  const std::string text = message && !message->empty() ? *message : std::string(kFailedText);
  UIAlertView::create(std::string(kErrorTitle), text, {}, std::string(kConfirmTitle))->show();
}

void WBQQLoginSignInViewController::backAction(const ObjectPtr& sender) {
  // Cancelled before leaving, so that the answer can't reach the delegate once the user has gone
  // back.
  cancelLoginRequest();
  DownloadViewController::backAction(sender);
}

// ---- Web view ----

bool WBQQLoginSignInViewController::webView(UIWebView&, const NSMutableURLRequest& request,
                                           UIWebViewNavigationType) {
  const std::string address = request.URLValue().absoluteString();
  if (isCodeAnswer(address)) {
    authorToURL(request.URLValue());
    // Refusing the navigation can make the web view report an end or an error while the fetch
    // runs. With the flag off those reports leave the indicator up until the fetch ends and sets
    // it again.
    needHide_ = false;
    // Letting the web view load the address as well would send the code a second time.
    return false;
  }
  // Kept as the Referer for types 2 and 3. The code answer has already returned above, so it does
  // not replace the page that led to it.
  if (address != "about:blank" && utf16Length(address) >= 13) webLastRequestURLString_ = address;
  return true;
}

void WBQQLoginSignInViewController::webViewDidFinishLoad(UIWebView& web) {
  if (UIWindow* window = view()->window()) window->makeKeyAndVisible();
  // An empty or very short document title passes through loginTitle, so types 1 to 3 then show the
  // platform's name.
  setTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
  showRefreshButton(true);
  if (needHide_) hideMBActive();
}

void WBQQLoginSignInViewController::webView(UIWebView&, const Error& error) {
  // A cancelled load (the code answer refused) keeps the title.
  if (error.code != kNSURLErrorCancelled) {
    setTitle(Bundle::main().localizedString("WebView_FailedToLoad"));
  }
  // A failed load brings the button back too, so the user can try again.
  showRefreshButton(true);
  if (needHide_) hideMBActive();
}

}  // namespace qimu
