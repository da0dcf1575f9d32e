/*
 * Shows a reply form in a web view and recognises success by address. viewDidLoad converts the
 * stored HttpRequest and loads it; when the web view asks whether to start a request, a URL
 * matching urlVerifyReg_ shows the success message, dismisses the screen and stops that load. The
 * custom style sheet is injected at the start and finish of a load, the custom script only at the
 * finish. loadView looks the subviews up by tag and any of them may be null, so later code tests
 * before use.
 */
#include "screens/account/reply_web_view_controller.h"

#include "common/text/icu_regex.h"
#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"

namespace qimu {
namespace {

constexpr double kWebReplyBarHeight = 44;
constexpr double kWebReplyStatusBarOffset = 20;

std::vector<ObjectPtr> buildWebReplyInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto nav = std::make_shared<NavigationView>(CGRectMake(0, 0, w, kWebReplyBarHeight));
  nav->setTag(ReplyWebViewController::kNavTag);
  nav->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  // The label leaves 60 points free on both sides, which keeps the title centred and clear of the
  // back button ending at 38. On a 320 point wide screen it is 200 wide.
  auto title = std::make_shared<UILabel>(CGRectMake(60, 0, w - 120, kWebReplyBarHeight));
  title->setTag(ReplyWebViewController::kTitleTag);
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  nav->addSubview(title);
  auto back = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(6, 6, 32, 32));
  back->setTag(ReplyWebViewController::kBackTag);
  back->setBackgroundImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  nav->addSubview(back);
  root->addSubview(nav);
  // The web view takes what the bar leaves: on a 320 by 568 screen it starts at 44 and is 524
  // high.
  auto web = std::make_shared<UIWebView>(
      CGRectMake(0, kWebReplyBarHeight, w, bounds.size.height - kWebReplyBarHeight));
  web->setTag(ReplyWebViewController::kWebViewTag);
  web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(web);
  return {root};
}

// The form's request as the web view loads it.
NSMutableURLRequest webRequestOf(HttpRequest& request) {
  NSMutableURLRequest web(request.url());
  web.setHTTPMethod(request.requestMethod());
  for (const auto& [name, value] : request.requestHeaders()) web.setValue(value.stringValue(), name);
  // An absent or empty body is not set at all, and then no Content-Type is added either.
  if (auto body = request.postBody(); body && !body->empty()) {
    web.setHTTPBody(*body);
    // Runs after the headers are copied, so a Content-Type given among them wins over the
    // request's own.
    if (!web.valueForHTTPHeaderField("Content-Type")) {
      web.setValue(request.postContentType(), "Content-Type");
    }
  }
  web.setTimeoutInterval(request.timeOutSeconds());
  return web;
}

}  // namespace

std::vector<ObjectPtr> ReplyWebViewController::interfaceFileObjects() {
  return buildWebReplyInterface();
}

ReplyWebViewController::~ReplyWebViewController() {
  if (webView_) {
    // The delegate is detached before loading stops, so that stopping cannot report to a
    // controller being destroyed.
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

std::string ReplyWebViewController::successMsg() const {
  // The default stands in only for an unset message; one set to an empty string is returned as it
  // is.
  return successMsgString_.value_or(kDefaultSuccessText);
}

// Builds a script that adds the style sheet to the page as a style element. The text ends up
// inside a single-quoted JavaScript literal, so characters that would end or break the literal are
// escaped: it's becomes it\'s, and a line break becomes the two characters \n. Other bytes pass
// through unchanged, which keeps UTF-8 text intact.
std::string ReplyWebViewController::appendCssStatement(std::string_view css) {
  std::string escaped;
  escaped.reserve(css.size() + 16);
  for (size_t i = 0; i < css.size(); ++i) {
    const char c = css[i];
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\'': escaped += "\\'"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '<':
        // "</style>" or "</script>" in the text must not end an enclosing script element.
        escaped += (i + 1 < css.size() && css[i + 1] == '/') ? "\\x3C" : "<";
        break;
      default:
        // U+2028 and U+2029 count as line ends in older JavaScript and would break the literal. In
        // UTF-8 they are E2 80 A8 and E2 80 A9; the size test keeps the look-ahead inside the text
        // when it ends early.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < css.size() &&
            static_cast<unsigned char>(css[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(css[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(css[i + 2]) == 0xA9)) {
          escaped += static_cast<unsigned char>(css[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // Skips the two trailing bytes; the loop's own step accounts for the first.
          i += 2;
        } else {
          escaped += c;
        }
    }
  }
  return "var css = document.createElement('style');css.type = 'text/css';css.innerHTML = '" +
         escaped + "';document.body.appendChild(css);";
}

void ReplyWebViewController::appendCss() {
  // An unset style sheet injects nothing, so the page keeps its own look.
  if (!webView_ || !customCss_) return;
  webView_->stringByEvaluatingJavaScriptFromString(appendCssStatement(*customCss_));
}

// Runs the site's script as given; whether a keyboard appears depends on that script focusing a
// field.
void ReplyWebViewController::showKeyBoard() {
  if (webView_ && customJavascript_) {
    webView_->stringByEvaluatingJavaScriptFromString(*customJavascript_);
  }
}

// ---- Controller chain ----

bool ReplyWebViewController::lightStatusBar() const {
  return Settings::defaultSetting()->night();
}

std::optional<UIColor> ReplyWebViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

void ReplyWebViewController::handleCustomTopViewAtViewDidLoad() {
  // Both views move down by the same offset to clear the status bar; the web view is also given
  // its negative, to make up for the shift in its height.
  if (nav_) resetView(nav_, kWebReplyStatusBarOffset, 0);
  if (webView_) resetView(webView_, kWebReplyStatusBarOffset, -kWebReplyStatusBarOffset);
}

void ReplyWebViewController::updateStatusBarFinished() {
  if (isHideStatusBar()) {
    hideStatusBarBackgroundView();
  } else {
    showStatusBarBackgroundView();
  }
}

void ReplyWebViewController::loadView() {
  KWProgressViewController::loadView();
  const UIViewPtr& root = view();
  webView_ = viewWithTag<UIWebView>(root, kWebViewTag);
  nav_ = viewWithTag<NavigationView>(root, kNavTag);
  labTitle_ = viewWithTag<UILabel>(root, kTitleTag);
  btnBack_ = viewWithTag<UIButton>(root, kBackTag);
  if (!webView_) qlog("The web reply's interface file has no web view");
  if (webView_) {
    webView_->setDelegate(std::weak_ptr<UIWebViewDelegate>(
        std::static_pointer_cast<ReplyWebViewController>(shared_from_this())));
  }
  if (btnBack_) {
    // The button belongs to the controller's view, so a strong capture would be a cycle. A tap
    // after the controller is gone does nothing.
    std::weak_ptr<Object> weak = weak_from_this();
    btnBack_->addTarget(TargetAction(weak, "backAction:",
                                     [weak](const ObjectPtr& sender) {
                                       if (auto self = std::static_pointer_cast<
                                               ReplyWebViewController>(weak.lock())) {
                                         self->backAction(sender);
                                       }
                                     }),
                        UIControlEventTouchUpInside);
  }
}

void ReplyWebViewController::viewDidLoad() {
  KWProgressViewController::viewDidLoad();
  if (webView_) {
    // Lets a script's focus call bring up the keyboard without a tap, which showKeyBoard depends
    // on. It is set before the load begins.
    webView_->setKeyboardDisplayRequiresUserAction(false);
    if (replyRequest_) webView_->loadRequest(webRequestOf(*replyRequest_));
  }
  if (labTitle_) labTitle_->setTextColor(Settings::defaultSetting()->frontColor());
}

void ReplyWebViewController::kw_viewDidLoad() {
  KWProgressViewController::kw_viewDidLoad();
  // Without a title string the label keeps the text it already has.
  if (labTitle_ && topTitleString_) labTitle_->setText(topTitleString_);
}

// ---- Web view ----

bool ReplyWebViewController::webView(UIWebView&, const NSMutableURLRequest& request,
                                     UIWebViewNavigationType) {
  // Returning true lets the load go on. With no pattern, or one that does not compile, every
  // request is let through and the screen never closes by itself.
  if (!urlVerifyReg_) return true;
  const std::optional<IcuRegex> pattern = IcuRegex::compile(*urlVerifyReg_);
  if (!pattern) {
    qlog("The web reply's success pattern cannot be read: " + *urlVerifyReg_);
    return true;
  }
  // The pattern is tested against the absolute URL. A match means the reply went through, so the
  // page behind that address is not loaded: false cancels it while the screen is dismissed.
  if (!pattern->isFound(request.URLValue().absoluteString())) return true;
  showStatusBarMessage(Value(successMsg()));
  kwDismissModalViewControllerAnimated(true);
  return false;
}

void ReplyWebViewController::webViewDidStartLoad(UIWebView&) {
  appendCss();
}

void ReplyWebViewController::webViewDidFinishLoad(UIWebView&) {
  // A load start comes before the new page is there: the style sheet goes into the page
  // that has loaded as well, before the site's script runs.
  appendCss();
  showKeyBoard();
}

}  // namespace qimu
