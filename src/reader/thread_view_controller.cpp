/*
 * Runs the thread page from the empty template to the finished posts. viewDidLoad queues the
 * template; once it has loaded, webViewDidFinishLoad queues starParse, which asks for the thread's
 * page through parsePage. The answer goes from requestFinished to readPage, where the parser fills
 * the reading state in initThreadData and generateHTML writes the three sections by script;
 * failures end in showLoadFailure instead. htmlType_ tells which document is in the web view and
 * so whether the template must be loaded first. loadingPage_, nextLinks_ and dueLoadingPage_ carry
 * the page number between these steps.
 */
#include "reader/thread_view_controller.h"

#include <algorithm>
#include <utility>

#include "common/app/uiviewcontroller_tracker.h"
#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "kit/nl_base_alert.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/string_encoding.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {
namespace {

// The scroll slider of a phone's page starts below the status bar and its margin.
constexpr double kSliderMeginTop = 68;

}  // namespace

ThreadViewController::ThreadViewController(std::string nibName)
    : KWProgressKeyViewController(std::move(nibName)) {}

// By now the controller's shared_ptr count is zero and shared_from_this would throw, so nothing
// called from here may use selfPtr or performStep. Queued steps are cancelled first.
ThreadViewController::~ThreadViewController() {
  RunLoop::main().cancelPerforms(this);
  releaseNativeAds();
  if (choosePageMenu_) {
    // The menu may be held elsewhere and outlive this controller, so its callback is dropped along
    // with the view.
    choosePageMenu_->setMenuBlock(nullptr);
    choosePageMenu_->removeFromSuperview();
  }
  stopObservingSettings();
  if (webView_) {
    // The delegates go before stopLoading, so that stopping a load doesn't report back to a
    // controller that is being destroyed.
    webView_->setDelegate({});
    webView_->setKwWebDelegate({});
    webView_->stopLoading();
  }
  autoRemoveObservers();
}

std::shared_ptr<ThreadViewController> ThreadViewController::selfPtr() {
  return std::static_pointer_cast<ThreadViewController>(shared_from_this());
}

// Queues a step at most once per selector: asking again drops the waiting entry and starts its
// time anew. A second request for "hideNav" after 10 seconds thus runs 15 seconds from then, not
// after the 5 that were left. The selector is just the key for cancelling, while the method called
// is `step`, so both must name the same one at every call. The weak pointer lets the controller go
// while a step waits.
void ThreadViewController::performStep(double seconds, const char* selector,
                                       void (ThreadViewController::*step)()) {
  RunLoop::main().cancelPerforms(this, selector);
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  RunLoop::main().performAfter(seconds, this, selector, [weak, step] {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

void ThreadViewController::cancelStep(const char* selector) {
  RunLoop::main().cancelPerforms(this, selector);
}

// Without a web view, as after viewDidUnload, the statement is dropped and the answer is empty, so
// callers needn't check.
std::string ThreadViewController::evaluate(const std::string& statement) {
  return webView_ ? webView_->stringByEvaluatingJavaScriptFromString(statement) : std::string();
}

// ---- The thread ----

void ThreadViewController::setMBBSItem(BBSItemPtr item) {
  mBBSItem_ = std::move(item);
  // initThreadData fills mainPoster only while it is null. Clearing it lets the first page read
  // for this thread supply the starter's post anew. The item is shared, so its other holders see
  // the change.
  if (mBBSItem_) mBBSItem_->mainPoster = nullptr;
}

// ---- Hooks ----

std::string ThreadViewController::customFloorText(const std::shared_ptr<BBSPost>&) { return ""; }

bool ThreadViewController::canCustomReport() { return Utility::isInReview(); }

bool ThreadViewController::shouldOpenUrl(const std::string&) { return true; }

bool ThreadViewController::willGoToReportController(const std::shared_ptr<BBSPost>&) {
  return true;
}

std::optional<std::vector<HttpCookie>> ThreadViewController::requestUseCustomCookies() {
  return Settings::defaultSetting()->requestUseCustomCookies();
}

int ThreadViewController::getLineHeight() const {
  return ThreadPageComposer::lineHeight(Settings::defaultSetting()->fontType());
}

int ThreadViewController::getFontSize() const {
  return ThreadPageComposer::fontSize(Settings::defaultSetting()->fontType());
}

bool ThreadViewController::isLogin() const { return Settings::defaultSetting()->isLogined(); }

// Needs both the filter switched on and the name listed; a filled list with the switch off hides
// nobody. composer() hands this test to the page's composer for the replies.
bool ThreadViewController::isBackListOfAuthor(const OptString& userName) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  return settings->enableFilter() && settings->isFilterPoster(userName);
}

// ---- Life cycle ----

void ThreadViewController::viewDidLoad() {
  KWProgressKeyViewController::viewDidLoad();
  setTitle("栖木漫阅");
  isViewThere_ = true;
  if (webView_) {
    webView_->setKwWebDelegate(std::weak_ptr<KWWebDelegate>(selfPtr()));
    webView_->setDelegate(std::weak_ptr<UIWebViewDelegate>(selfPtr()));
  }
  installHoldGesture();
  if (!Utility::isiPad()) {
    setWantsFullScreenLayout(true);
    if (webView_) {
      webView_->setMSliderMeginTop(kSliderMeginTop);
      webView_->updateScrollBar();
    }
  }
  // loadTemplatePage refuses to run while a thread or an error page is marked as shown. A view
  // loaded again after viewDidUnload would otherwise keep the old mark and stay empty.
  htmlType_ = kThreadHtmlNothing;
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  // Waits for the next turn of the run loop, so the observers and the theme below are set up
  // before the template loads. It is queued directly because performStep takes methods that return
  // nothing, and loadTemplatePage returns a bool.
  RunLoop::main().performAfter(0, this, "loadTemplatePage", [weak] {
    if (auto self = weak.lock()) self->loadTemplatePage();
  });
  observeSettings();
  observeBanner();
  updateFromNightChanged();
  trackCategory(*this, trackName());
}

void ThreadViewController::viewWillAppear(bool animated) {
  isViewThere_ = true;
  // Tells an arrival from a return out of a controller this one pushed. It has to be read before
  // the flag is cleared below.
  const bool arrival = !isPushOtherViewController_;
  std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
  // The style and, further down, the navigation bar's state are remembered on arrival only. On a
  // return the bars already have this page's own settings, and saving those would lose what
  // viewWillDisappear has to restore.
  if (arrival) preStatusBarStyle_ = application->statusBarStyle();
  isPushOtherViewController_ = false;
  KWProgressKeyViewController::viewWillAppear(animated);
  if (Utility::isiPad()) return;
  setUpEmptyBackButton(*this);
  application->setStatusBarHidden(false, UIStatusBarAnimation::None);
  application->setStatusBarStyle(UIStatusBarStyle::LightContent);
  if (UINavigationController* navigation = navigationController()) {
    if (arrival) inNavBarHide_ = navigation->isNavigationBarHidden();
    if (!navigation->isNavigationBarHidden()) navigation->setNavigationBarHidden(true, false);
  }
}

void ThreadViewController::viewDidAppear(bool animated) {
  KWProgressKeyViewController::viewDidAppear(animated);
  addCustomWebViewMenu();
  initNativeAds();
}

void ThreadViewController::viewWillDisappear(bool animated) {
  KWProgressKeyViewController::viewWillDisappear(animated);
  removeCustomWebViewMenu();
  isViewThere_ = false;
  if (!Utility::isiPad()) {
    // These steps move the bars or answer a tap. One firing after the page has left would act on
    // the next controller's screen.
    cancelStep("hideNav");
    cancelStep("showNav");
    cancelStep("singleTap");
  }
  std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
  // When another controller is pushed on top, the ad and the navigation bar stay as they are,
  // since the reader will come back here.
  if (!isPushOtherViewController_) {
    hideAd();
    application->setStatusBarHidden(false, UIStatusBarAnimation::Fade);
    if (UINavigationController* navigation = navigationController()) {
      navigation->setNavigationBarHidden(inNavBarHide_, true);
    }
  }
  // The style is set on a push as well as on a final leave. Night mode has its own fixed style; by
  // day the one saved on arrival returns.
  if (Settings::defaultSetting()->night()) {
    application->setStatusBarStyle(UIStatusBarStyle::BlackOpaque, true);
  } else if (application->statusBarStyle() != preStatusBarStyle_) {
    application->setStatusBarStyle(preStatusBarStyle_, true);
  }
}

void ThreadViewController::viewDidDisappear(bool animated) {
  isViewThere_ = false;
  KWProgressKeyViewController::viewDidDisappear(animated);
}

// The page can be loaded again later, and viewDidLoad then installs the observers and delegates
// anew. The ad texts are emptied with the web view, so posts written afterwards carry no ad blocks
// until those texts are filled again.
void ThreadViewController::viewDidUnload() {
  stopObservingSettings();
  NotificationCenter::defaultCenter().removeObserver(this);
  KWProgressKeyViewController::viewDidUnload();
  if (webView_) {
    webView_->setDelegate({});
    webView_->setKwWebDelegate({});
  }
  webView_ = nullptr;
  whiteToolbar_ = nullptr;
  nativeAdsHtml_.clear();
  nativeAdsHtmlGdt_.clear();
}

void ThreadViewController::DidDissModalViewController(UIViewController&) {
  kwDismissModalViewControllerAnimated(true);
}

UIInterfaceOrientationMask ThreadViewController::supportedInterfaceOrientations() const {
  if (Utility::isiPad()) return UIInterfaceOrientationMaskAll;
  return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown;
}

bool ThreadViewController::lightStatusBar() const { return Settings::defaultSetting()->night(); }

void ThreadViewController::updateStatusBarFinished() {
  if (UIApplication::sharedApplication()->isStatusBarHidden()) {
    hideStatusBarBackgroundView();
  } else {
    showStatusBarBackgroundView();
  }
}

// ---- Web view ----

// A load starting changes nothing: the reader acts when its template has loaded.
void ThreadViewController::webViewDidStartLoad(UIWebView&) {}

void ThreadViewController::webViewDidFinishLoad(UIWebView& webView) {
  // Only the template's own load ends here; pictures of the posts load without a new page.
  if (htmlType_ != kThreadHtmlTemplate && htmlType_ != kThreadHtmlHelpTemplate) return;
  // templateLoading_ is raised by loadTemplatePage and lowered here, so one load starts the
  // reading once, even if the web view reports its end several times.
  if (webView.isLoading() || !templateLoading_) return;
  templateLoading_ = false;
  // Theme, brightness and font are applied while the web view is still transparent, so the page
  // doesn't appear first in other colours or sizes.
  updateFromTheme();
  updateFromBrightness();
  updateFromFontChanged();
  if (mBBSItem_) {
    loadingPage_ = 1;
    viewType_ = kThreadViewAllPosts;
    showToolbar_ = true;
    // The steps without delay run first, the request follows after 0.15 seconds, and the bar hides
    // after 15. All are queued, so this callback returns to the web view before any of them runs.
    performStep(0, "showActive", &ThreadViewController::showActive);
    performStep(0.15, "starParse", &ThreadViewController::starParse);
    performStep(0, "updateLinkbutton", &ThreadViewController::updateLinkbutton);
    performStep(15, "hideNav", &ThreadViewController::hideNav);
  } else {
    loadHelpPage();
  }
  // Undoes the alpha of 0 that loadTemplatePage set. The local pointer keeps the view alive
  // through the animation.
  std::shared_ptr<UIWebView> shown = webView_;
  UIView::animateWithDuration(0.25, [shown] {
    if (shown) shown->setAlpha(1);
  });
}

// ---- Template ----

bool ThreadViewController::loadTemplatePage() {
  if (htmlType_ != kThreadHtmlNothing && htmlType_ != kThreadHtmlHelpTemplate) return false;
  if (!webView_) return false;
  webView_->setAlpha(0);
  templateLoading_ = true;
  if (mBBSItem_) {
    // The kind of document and templateLoading_ are set before the load begins, because
    // webViewDidFinishLoad checks both. The thread's address serves as the base, so relative links
    // in the posts resolve against the site; the help page resolves them in the bundle.
    htmlType_ = kThreadHtmlTemplate;
    webView_->loadHTMLString(templateHtml(), URL::parse(mBBSItem_->urlString.value_or("")));
  } else {
    htmlType_ = kThreadHtmlHelpTemplate;
    webView_->loadHTMLString(templateHtml(),
                             URL::parse("file://" + Bundle::main().resourcePath() + "/"));
  }
  return true;
}

std::string ThreadViewController::templateHtml() {
  const std::string theme = Settings::defaultSetting()->night() ? "night" : "day";
  std::string header;
  if (mBBSItem_) {
    // Page numbers are signed in the item and unsigned in the header. Without the clamp to 0, a -1
    // would turn into 18446744073709551615.
    header = headerHtml(mBBSItem_->title, mBBSItem_->mAccessNumber(), mBBSItem_->mReplyNumber(),
                        static_cast<uint64_t>(std::max(mBBSItem_->mLastPageIndex, 0)),
                        static_cast<uint64_t>(std::max(mBBSItem_->mTotalPages, 0)),
                        viewType_ > 0, true);
  } else {
    header = headerHtml(std::nullopt, 0, 0, 0, 0, viewType_ > 0, true);
  }
  // If the resources can't be read, the reader still gets a document with the three sections, so
  // the later section updates have a place to go.
  Result<std::string> html = composer().templateHtml(theme, header);
  if (html) return std::move(*html);
  qlog("The thread page's template cannot be read: " + html.error().localizedDescription());
  return ThreadPageComposer::bareTemplateHtml(theme, header);
}

std::string ThreadViewController::templateCss() {
  Result<std::string> css = composer().templateCss();
  if (css) return std::move(*css);
  qlog("The thread page's style and script cannot be read: " +
       css.error().localizedDescription());
  return "";
}

// ---- First page ----

void ThreadViewController::starParse() {
  viewType_ = kThreadViewAllPosts;
  if (!mBBSItem_ || !mBBSItem_->urlString) {
    hideActive();
    return;
  }
  // The template shows the thread's title over an empty page already: its loading header is
  // written, as a turn's, only when the page is late, so a page that comes sooner is the
  // template's one next document.
  OptString last = mBBSItem_->getHistoryUrl();
  // A thread read before resumes at its history address. Its page number is at least 1, because an
  // item without a stored page holds 0 and generateLoadingHtmlSoon treats 0 as nothing due.
  if (last) {
    loadingPage_ = std::max(mBBSItem_->mLastPageIndex, 1);
    generateLoadingHtmlSoon(loadingPage_);
    if (!parsePage(last)) hideActive();
  } else {
    loadingPage_ = 1;
    // The loading header is made due before the request. parsePage can fail at once, and
    // showLoadFailure then writes the due header above the error.
    generateLoadingHtmlSoon(1);
    if (!parsePage(mBBSItem_->urlString)) hideActive();
  }
}

// Answers whether there was an address to work with, not whether a page came: a request that
// couldn't be made is shown as an error here and still answers true.
bool ThreadViewController::parsePage(const std::optional<std::string>& url) {
  if (!url) {
    hideActive();
    loadStatus_ = kThreadLoadFailed;
    return false;
  }
  currentURL_ = url;
  loadStatus_ = kThreadLoadRequested;
  // When the template has to load first, no request is sent from here. The end of that load queues
  // starParse, which takes the address from the thread item and not from `url`.
  if (!loadTemplatePage()) {
    if (!startURLRequest(requestURLFormat(*url))) {
      // An address no request can be made of fails like a request that failed.
      qlog("requestFailed:" + *url + ", no request can be made of the address");
      contentParser_ = nullptr;
      successLoad_ = false;
      hideActive();
      loadErrorPage();
      // Set after the error page is written, so that the status changes last, as in the other
      // failures.
      loadStatus_ = kThreadLoadFailed;
    }
  }
  return true;
}

// ---- Response ----

void ThreadViewController::requestStarted(HttpRequest&) { loadStatus_ = kThreadLoadStarted; }

void ThreadViewController::requestFinished(HttpRequest& request) {
  // A quick second page turn can replace the request while the first is still under way. Its
  // answer is told apart by the object's address, not by its URL.
  if (mURLRequest().get() != &request) {
    // Not the page asked for last: nothing of it is shown.
    hideActive();
    loadStatus_ = kThreadLoadFailed;
    return;
  }
  const std::string address = request.url().absoluteString();
  // Kept unescaped for the parser and the history. If the escapes don't form valid UTF-8, the
  // address stays as it was received.
  currentURL_ = replacePercentEscapes(address, kCFStringEncodingUTF8).value_or(address);
  if (const int status = request.responseStatusCode(); status >= 400) {
    // The site's error page is no thread page: reported like a failed request, but for a
    // page the site does not have, which is said as such (the network is not at fault).
    contentParser_ = nullptr;
    successLoad_ = false;
    qlog("requestFinished:" + address + ", the site answered " + std::to_string(status));
    hideActive();
    // A 404 gets the "page does not exist" text; others, such as 403 or 500, get the general error
    // page.
    if (status == 404) {
      loadNotFoundPage();
    } else {
      loadErrorPage();
    }
    loadStatus_ = kThreadLoadFailed;
    return;
  }
  // Holds the data for the length of readPage, which takes a plain pointer. An empty answer
  // arrives there as null and is treated as an unreadable page.
  SharedData body = NeedResponseData(request);
  readPage(body.get());
}

// Takes the page's bytes in GBK. On failure postList_ and nextLinks_ keep the values of the page
// read before, since only initThreadData replaces them.
bool ThreadViewController::readPage(const Data* body) {
  // The page read before goes first: its document's memory, freed, serves the new one (it is
  // let go whether this page can be read or not).
  contentParser_ = nullptr;
  std::shared_ptr<BBSContentParser> parser =
      ClassRegistry::shared().createAs<BBSContentParser>(parserClass());
  // Three cases share this branch: no parser of that class, no data, and data the parser rejects.
  // Just the last can supply a reason for the log.
  if (!parser || !body || !parser->initWithGBKData(*body)) {
    // A page no parser can read is reported like a failed request.
    contentParser_ = nullptr;
    successLoad_ = false;
    std::optional<Error> reason = parser ? parser->parseError() : std::nullopt;
    qlog("requestFinished:" + currentURL_.value_or("") + ", the page cannot be read" +
         (reason ? " (" + reason->localizedDescription() + ")" : std::string()));
    hideActive();
    loadErrorPage();
    loadStatus_ = kThreadLoadFailed;
    return false;
  }
  // The parser needs the thread and the address before it is asked for links and posts in
  // initThreadData. willEndParser runs between reading and rendering, so what it changes in the
  // reading state still reaches the page.
  parser->setMItem(mBBSItem_);
  parser->setMHtmlUrl(currentURL_);
  contentParser_ = parser;
  successLoad_ = true;
  initParser(parser);
  initThreadData();
  willEndParser(parser);
  generateHTML();
  loadStatus_ = kThreadLoadDone;
  return true;
}

void ThreadViewController::requestFailed(HttpRequest& request) {
  contentParser_ = nullptr;
  successLoad_ = false;
  std::optional<Error> error = request.error();
  qlog("requestFailed:" + request.url().absoluteString() + ", " +
       (error ? error->localizedDescription() : std::string("(no error)")));
  hideActive();
  loadErrorPage();
  loadStatus_ = kThreadLoadFailed;
}

void ThreadViewController::setProgress(float fraction) {
  if (!indicatorLabel_) return;
  // The percentage is cut, not rounded: 0.456 on page 3 shows "下载第3页45%...".
  indicatorLabel_->setText("下载第" + std::to_string(loadingPage_) + "页" +
                           std::to_string(static_cast<int>(fraction * 100)) + "%...");
}

// ---- Reading state ----

void ThreadViewController::initThreadData() {
  if (!contentParser_ || !mBBSItem_) return;
  BBSItem& item = *mBBSItem_;
  nextLinks_ = contentParser_->getLinkInfo();
  postList_ = contentParser_->getAllPost().value_or(std::vector<std::shared_ptr<BBSPost>>{});

  // Both counts go in with the item's present values and may be overwritten by the parser. A 0
  // counts as unknown and is not stored, so a page without counts doesn't wipe those already
  // known.
  uint64_t access = item.mAccessNumber();
  uint64_t reply = item.mReplyNumber();
  OptString title = contentParser_->getPostsTitleAndPostsReplyInfo(&access, &reply);
  if (title && !item.title) item.title = title;
  if (access != 0) item.setMAccessNumber(access);
  if (reply != 0) item.setMReplyNumber(reply);

  poster_ = contentParser_->getOwner();
  if (poster_) {
    // Keeps the earlier name when this page's starter has none. Later pages may lack the starter's
    // post, and the only-author view still needs the name to compare with.
    if (poster_->rpUserName) posterName_ = poster_->rpUserName;
    // Author, date and user id just fill gaps; what the item already holds stays.
    if (!item.author || item.author->empty()) item.author = posterName_;
    if (!item.updateDateString) item.updateDateString = poster_->rpDateString;
    if (!item.authorid || item.authorid->empty()) item.authorid = poster_->rpUserID;
    if (!item.mainPoster) item.mainPoster = poster_;
  }
  if (!posterName_ || posterName_->empty()) posterName_ = item.author;

  // A page with neither a starter nor posts isn't recorded: the history, the favourites and the
  // page number keep their last good state.
  if (!poster_ && postList_.empty()) {
    updateLinkbutton();
    return;
  }
  // The page number the site reports replaces the one asked for. If page 9 was requested and the
  // answer says it is page 7, reading goes on from 7.
  if (nextLinks_) loadingPage_ = nextLinks_->currentPage;
  // The site's only-author pages are not where the thread was left: reopening it shows all
  // posts, so they are not written back. The starter's posts filtered here are read from the
  // thread's own pages, which are.
  if (viewType_ != kThreadViewSiteOnlyAuthor) {
    item.mLastAccessURL = currentURL_;
    // Without link information the address is still stored, but the page number and the total keep
    // their old values.
    if (nextLinks_) {
      item.mLastPageIndex = loadingPage_;
      item.mTotalPages = nextLinks_->totalPage;
    }
    Favories::defaultFavories()->updateFavor(mBBSItem_);
    History::defaultHistory()->addHistory(mBBSItem_);
  }
  updateLinkbutton();
}

// ---- Rendering ----

ThreadPageComposer ThreadViewController::composer() {
  ThreadPageHooks hooks;
  hooks.enableAuthorButton = enableAuthorButton();
  hooks.canCustomReply = canCustomReply();
  hooks.canCustomReport = canCustomReport();
  hooks.commonCss = commonCss();
  hooks.customCss = customCss();
  hooks.customScript = customScript();
  hooks.isPad = Utility::isiPad();
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  hooks.isBlackListed = [weak](const OptString& name) {
    auto self = weak.lock();
    // If the controller is gone, nobody counts as black-listed and the replies stay visible.
    return self && self->isBackListOfAuthor(name);
  };
  return ThreadPageComposer(std::move(hooks));
}

void ThreadViewController::generateHTML() {
  // Comes first so that a loading header still waiting can't overwrite the finished page. The
  // answer is true when that header was still due, which means that nothing has scrolled the page
  // up yet. When the posts are merely written again, it is false and the reading position stays.
  const bool turned = cancelDueLoadingHtml();
  if (!mBBSItem_) return;
  htmlType_ = kThreadHtmlThread;
  filterCounts_ = 0;
  // Without link information the page counts as the last one: page 3 is shown as 3 of 3.
  const int64_t current = nextLinks_ ? nextLinks_->currentPage : loadingPage_;
  const int64_t total = nextLinks_ ? nextLinks_->totalPage : loadingPage_;
  updateHeaderSection(mBBSItem_->title, mBBSItem_->mAccessNumber(), mBBSItem_->mReplyNumber(),
                      static_cast<uint64_t>(std::max<int64_t>(current, 0)),
                      static_cast<uint64_t>(std::max<int64_t>(total, 0)), viewType_ > 0, true);
  updatePostSection(posterName_, poster_, postList_, viewType_ > 0, current);
  updateFooterSection(current, total);
  // A page shown in place of the one before (or of the template) opens at its top, where the
  // loading header would have put it.
  if (turned) scrollPageToTop();
  hideActive();
  if (enableShowAuthor() && !Settings::defaultSetting()->showTip1()) {
    performStep(5, "showTip1", &ThreadViewController::showTip1);
  }
  // updatePostSection has just set this count, so the tip speaks of this page's hidden replies
  // alone.
  if (filterCounts_ > 0) {
    NLBaseAlert::ShowTipMessage("过滤" + std::to_string(filterCounts_) + "楼消息！");
  }
}

void ThreadViewController::generateLoadingHtml(int64_t page) {
  const OptString title = mBBSItem_ ? mBBSItem_->title : std::nullopt;
  const uint64_t access = mBBSItem_ ? mBBSItem_->mAccessNumber() : 0;
  const uint64_t reply = mBBSItem_ ? mBBSItem_->mReplyNumber() : 0;
  int64_t total = nextLinks_ ? nextLinks_->totalPage : page;
  // The last known total can be behind the page asked for: with a total of 4 and page 5, the
  // header shows 5 of 5.
  if (total < page) total = page;
  updateHeaderSection(title, access, reply, static_cast<uint64_t>(std::max<int64_t>(page, 0)),
                      static_cast<uint64_t>(std::max<int64_t>(total, 0)), viewType_ > 0, true);
  updateSection(kThreadPagePostSection, "");
  updateSection(kThreadPageFooterSection, "");
}

void ThreadViewController::generateLoadingHtmlSoon(int64_t page) {
  // A number above 0 is the mark that a header is due. A page of 0 or less would start the timer,
  // but generateDueLoadingHtml would then write nothing.
  dueLoadingPage_ = page;
  performStep(kLoadingPageDelay, "generateDueLoadingHtml",
              &ThreadViewController::generateDueLoadingHtml);
}

void ThreadViewController::generateDueLoadingHtml() {
  // Copied first, because cancelDueLoadingHtml sets the field to 0. With nothing due this does
  // nothing, so showLoadFailure may call it without asking.
  const int64_t page = dueLoadingPage_;
  if (!cancelDueLoadingHtml()) return;
  generateLoadingHtml(page);
  scrollPageToTop();
}

// Stops the timer and clears the mark together. With page 3 due the first call answers true, and a
// second one right after it false.
bool ThreadViewController::cancelDueLoadingHtml() {
  cancelStep("generateDueLoadingHtml");
  return std::exchange(dueLoadingPage_, 0) > 0;
}

void ThreadViewController::scrollPageToTop() {
  if (webView_) webView_->scrollView().setContentOffset(CGPointZero);
}

void ThreadViewController::loadHelpPage() {
  // Keeps the page open for a thread: loadTemplatePage accepts this state and replaces the help
  // with the thread's template.
  htmlType_ = kThreadHtmlHelpTemplate;
  Result<std::string> page = ThreadPageComposer::bundlePage("Help");
  if (!page) qlog("The help page cannot be read: " + page.error().localizedDescription());
  evaluate("setSection('titlewrap','');");
  // Goes in without escapeSectionText, as bundlePage has already replaced single quotation marks
  // and removed line breaks. An unreadable page leaves the section empty.
  evaluate("setSection('postwrap','" + page.value_or("") + "');");
  evaluate("setSection('footerwrap','');");
}

void ThreadViewController::loadErrorPage() {
  Result<std::string> page = ThreadPageComposer::bundlePage("Error");
  if (!page) qlog("The error page cannot be read: " + page.error().localizedDescription());
  showLoadFailure(page.value_or(""));
}

void ThreadViewController::loadNotFoundPage() {
  showLoadFailure(ThreadPageComposer::kNotFoundHtml);
}

// `html` is put between single quotation marks as it is, so it must contain neither those nor line
// breaks. The page from bundlePage and kNotFoundHtml both keep to this.
void ThreadViewController::showLoadFailure(const std::string& html) {
  // An open's or a turn's failed page keeps its loading header over the error.
  generateDueLoadingHtml();
  // In this state loadTemplatePage answers false, so a retry through parsePage sends its request
  // at once and reuses the document already in the web view.
  htmlType_ = kThreadHtmlError;
  performStep(0, "hideActive", &ThreadViewController::hideActive);
  evaluate("setSection('postwrap','" + html + "');");
  evaluate("setSection('footerwrap','');");
}

// ---- Composers ----

std::string ThreadViewController::headerHtml(const OptString& title, uint64_t access,
                                             uint64_t reply, uint64_t currentPage,
                                             uint64_t totalPage, bool onlyAuthor,
                                             bool showOption) {
  return composer().headerHtml(title, access, reply, currentPage, totalPage, onlyAuthor,
                               showOption);
}

void ThreadViewController::updateHeaderSection(const OptString& title, uint64_t access,
                                               uint64_t reply, uint64_t currentPage,
                                               uint64_t totalPage, bool onlyAuthor,
                                               bool showOption) {
  updateSection(kThreadPageHeaderSection, headerHtml(title, access, reply, currentPage, totalPage,
                                                     onlyAuthor, showOption));
  // The header's new HTML replaces the old button, so the size for the current font has to be
  // applied again each time, after the section is written.
  if (enableAuthorButton()) updateAuthorButton();
}

void ThreadViewController::updatePostSection(
    const OptString& starterName, const std::shared_ptr<BBSPost>& firstPost,
    const std::optional<std::vector<std::shared_ptr<BBSPost>>>& replies, bool onlyAuthor,
    int64_t page) {
  ThreadPagePosts posts = composer().postSectionHtml(starterName, firstPost, replies, onlyAuthor,
                                                     page, nativeAdsHtml_, nativeAdsHtmlGdt_);
  updateFromImgChanged();
  updateSection(kThreadPagePostSection, posts.html);
  // Kept for generateHTML, which shows the tip once the whole page stands.
  filterCounts_ = posts.filterCounts;
}

void ThreadViewController::updateFooterSection(int64_t currentPage, int64_t totalPage) {
  updateSection(kThreadPageFooterSection, composer().footerHtml(currentPage, totalPage));
}

// For texts that still need escaping: sectionStatement makes them fit for the script literal. The
// help and error pages bypass this and call setSection themselves.
void ThreadViewController::updateSection(int section, const std::string& html) {
  evaluate(ThreadPageComposer::sectionStatement(section, html));
}

void ThreadViewController::updateAuthorButton() {
  // A font type other than 0, 1 or 2 gives no statement, and the button keeps the size from the
  // style sheet.
  if (auto statement =
          ThreadPageComposer::authorButtonStatement(Settings::defaultSetting()->fontType())) {
    evaluate(*statement);
  }
}

}  // namespace qimu
