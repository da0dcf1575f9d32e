#include "screens/settings/help_view_controller.h"

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"

namespace qimu {
namespace {

constexpr std::string_view kColourMark = "%@";

std::vector<ObjectPtr> buildHelpInterface() {
  auto root = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> HelpViewController::interfaceFileObjects() {
  return buildHelpInterface();
}

HelpViewController::~HelpViewController() {
  if (webView_) webView_->setDelegate(std::weak_ptr<UIWebViewDelegate>());
}

std::string HelpViewController::fillColourMarks(std::string_view page, std::string_view first,
                                                std::string_view second) {
  std::string out;
  out.reserve(page.size() + first.size() + second.size());
  const std::string_view fills[] = {first, second};
  size_t filled = 0;
  size_t from = 0;
  while (filled < 2) {
    const size_t at = page.find(kColourMark, from);
    if (at == std::string_view::npos) break;
    out.append(page.substr(from, at - from));
    out.append(fills[filled++]);
    from = at + kColourMark.size();
  }
  out.append(page.substr(from));
  return out;
}

std::string HelpViewController::helpPage(bool night) {
  std::optional<std::string> path = Bundle::main().pathForResource("Help", "html");
  if (!path) return "";
  Result<Data> bytes = FileManager::defaultManager().contentsAtPath(*path);
  if (!bytes) return "";
  const std::string page(bytes->begin(), bytes->end());
  return night ? fillColourMarks(page, kNightBackground, kNightText)
               : fillColourMarks(page, kDayBackground, kDayText);
}

std::string HelpViewController::helpTitle() {
  return "使用帮助 版本(" +
         Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue() + ")";
}

void HelpViewController::updateFromTheme() {
  if (!webView_) return;
  auto settings = Settings::defaultSetting();
  webView_->setBackgroundColor(settings->backgroundColor2());
  const std::string text = htmlHexString(settings->frontColor()).value_or("");
  const std::string background = htmlHexString(settings->backgroundColor2()).value_or("");
  webView_->stringByEvaluatingJavaScriptFromString(
      "document.body.style.color = \"" + text + "\";document.body.style.background = \"" +
      background + "\";document.body.className=\"" + settings->threadCssModel() + "\";");
}

bool HelpViewController::webView(UIWebView&, const NSMutableURLRequest& request,
                                 UIWebViewNavigationType navigationType) {
  if (navigationType != UIWebViewNavigationType::LinkClicked) return true;
  UIApplication::sharedApplication()->openURL(request.URLValue());
  return false;
}

void HelpViewController::webViewDidFinishLoad(UIWebView&) {
  // The theme script of viewDidLoad runs before the page exists; the loaded page gets it too.
  updateFromTheme();
}

void HelpViewController::viewDidLoad() {
  BaseModalViewController::viewDidLoad();
  auto settings = Settings::defaultSetting();
  const UIViewPtr& root = view();
  webView_ = KWWebView::initWithFrame(root->bounds());
  webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  webView_->setDelegate(std::weak_ptr<UIWebViewDelegate>(
      std::static_pointer_cast<HelpViewController>(shared_from_this())));
  root->setBackgroundColor(settings->backgroundColor2());
  webView_->setBackgroundColor(settings->backgroundColor2());
  setTitle(helpTitle());
  webView_->loadHTMLString(helpPage(settings->night()),
                           URL::parse("file://" + Bundle::main().resourcePath() + "/"));
  root->addSubview(webView_);
  updateFromTheme();
}

void HelpViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  setUpImageBackButton(*this);
}

}  // namespace qimu
