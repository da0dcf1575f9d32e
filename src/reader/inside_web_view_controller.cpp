/*
 * Runs a browser screen with its own top bar and toolbar, and offers commands on the page's
 * address and on the selected text. loadView finds the views by their tags, viewDidLoad connects
 * the delegates and only then opens the first address. From there the web view's start, finish and
 * error calls drive the title, the back and forward items and the spinner. The spinner shows while
 * startCounts_ and endCounts_ differ, so each path that ends or restarts a load must keep the two
 * in step. The edit menu is shared between screens, so it is filled on appearing and emptied on
 * leaving.
 */
#include "reader/inside_web_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/net/kw_mutable_url_request.h"
#include "kit/nl_base_alert.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "reader/common_phrase_saver.h"
#include "reader/web_search_address.h"

namespace qimu {
namespace {

constexpr double kTopBarHeight = 44;
constexpr double kToolbarHeight = 44;

// The interface file: a screen-sized view holding the top bar (the title, a close button at
// the left), the web view between the bars, and the bottom toolbar (its items are set when
// the screen loads it).
std::vector<ObjectPtr> buildInsideWebInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  const double h = bounds.size.height;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto bar = std::make_shared<NavigationView>(CGRectMake(0, 0, w, kTopBarHeight));
  // The tags are the only link between the views built here and loadView, which looks each one up
  // by its tag and type.
  bar->setTag(InsideWebViewController::kTopBarTag);
  // The flexible bottom margin keeps this bar at the top when the root's height changes; the
  // toolbar's flexible top margin keeps that one at the bottom.
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  // The same 60 points are left free on both sides, so the text stays centred on the bar and clear
  // of the close button, which ends at 38.
  auto title = std::make_shared<UILabel>(CGRectMake(60, 0, w - 120, kTopBarHeight));
  title->setTag(InsideWebViewController::kTitleLabelTag);
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->addSubview(title);
  auto close = UIButton::buttonWithType(UIButtonType::Custom);
  close->setFrame(CGRectMake(6, 6, 32, 32));
  close->setTag(InsideWebViewController::kCloseButtonTag);
  close->setImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  bar->addSubview(close);
  root->addSubview(bar);

  // On a 320 x 480 screen the web view starts at 44 and is 392 high, so it ends at 436, where the
  // toolbar begins.
  auto web = KWWebView::initWithFrame(
      CGRectMake(0, kTopBarHeight, w, h - kTopBarHeight - kToolbarHeight));
  web->setTag(InsideWebViewController::kWebViewTag);
  web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(web);

  auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, h - kToolbarHeight, w, kToolbarHeight));
  toolbar->setTag(InsideWebViewController::kToolbarTag);
  toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                               UIViewAutoresizingFlexibleTopMargin);
  root->addSubview(toolbar);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> InsideWebViewController::interfaceFileObjects() {
  return buildInsideWebInterface();
}

InsideWebViewController::InsideWebViewController(std::string nibName)
    : KWProgressViewController(std::move(nibName)) {}

InsideWebViewController::~InsideWebViewController() {
  // Gives back the hold taken in viewDidLoad; the flag is false when none was taken.
  if (holdsUserAgent_) KWMutableURLRequest::releaseUserAgentOverwrite();
  // The delayed load error alert is queued under this pointer and must not stay in the run loop
  // once the object is gone.
  RunLoop::main().cancelPerforms(this);
  if (webView_) {
    // Both delegates are cleared before the load is stopped, so that the cancellation it reports
    // cannot call into a controller being destroyed.
    webView_->setDelegate({});
    webView_->setKwWebDelegate({});
    webView_->stopLoading();
  }
  // The sheet may still be on screen and held there after this controller has gone.
  if (addressSheet_) addressSheet_->setDelegate({});
}

std::shared_ptr<InsideWebViewController> InsideWebViewController::selfPtr() {
  return std::static_pointer_cast<InsideWebViewController>(shared_from_this());
}

std::string InsideWebViewController::pcUserAgent() const {
  return KWMutableURLRequest::PCUserAgent();
}

// ---- Views ----

void InsideWebViewController::loadView() {
  // The base class has to go first, as the view tree searched below exists only after it.
  KWProgressViewController::loadView();
  const UIViewPtr& root = view();
  webView_ = viewWithTag<KWWebView>(root, kWebViewTag);
  mNavigationView_ = viewWithTag<NavigationView>(root, kTopBarTag);
  mTopTitleLabel_ = viewWithTag<UILabel>(root, kTitleLabelTag);
  mNavToolBar_ = viewWithTag<UIToolbar>(root, kToolbarTag);
  if (!webView_) qlog("The browser's interface file has no web view");
  if (auto close = viewWithTag<UIButton>(root, kCloseButtonTag)) {
    // The button is owned by this screen's view, so its handler holds the screen weakly to avoid a
    // cycle.
    std::weak_ptr<InsideWebViewController> weak = selfPtr();
    close->addTarget(TargetAction(weak, "backAction:",
                                  [weak](const ObjectPtr& sender) {
                                    if (auto self = weak.lock()) self->backAction(sender);
                                  }),
                     UIControlEventTouchUpInside);
  }
  wireToolbar();
}

void InsideWebViewController::wireToolbar() {
  if (!mNavToolBar_) return;
  std::weak_ptr<InsideWebViewController> weak = selfPtr();
  using Action = void (InsideWebViewController::*)(const ObjectPtr&);
  // Pairs a member function with a weak reference to the screen, so one helper serves all the
  // commands and a press after the screen has gone does nothing.
  auto item = [&weak](UIBarButtonSystemItem system, const char* name, Action action) {
    return UIBarButtonItem::initWithBarButtonSystemItem(
        system, TargetAction(weak, name, [weak, action](const ObjectPtr& sender) {
          if (auto self = weak.lock()) ((*self).*action)(sender);
        }));
  };
  auto space = [] {
    return UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {});
  };
  mBarBtnBackItem_ = item(UIBarButtonSystemItem::Rewind, "prePage:", &InsideWebViewController::prePage);
  mBarBtnNextItem_ =
      item(UIBarButtonSystemItem::FastForward, "nextPage:", &InsideWebViewController::nextPage);
  // There is no history yet. Both items are set again whenever a load finishes or fails.
  mBarBtnBackItem_->setEnabled(false);
  mBarBtnNextItem_->setEnabled(false);
  mNavToolBar_->setItems({mBarBtnBackItem_, space(), mBarBtnNextItem_, space(),
                          item(UIBarButtonSystemItem::Refresh, "reflush:",
                               &InsideWebViewController::reflush),
                          space(),
                          item(UIBarButtonSystemItem::Action, "saveAction:",
                               &InsideWebViewController::saveAction)});
}

// ---- Life cycle ----

void InsideWebViewController::viewDidLoad() {
  startCounts_ = 0;
  endCounts_ = 0;
  if (autoUserAgent_) mPCUserAgent_ = true;
  // The destructor releases one hold only, so a second viewDidLoad must not take another.
  if (mPCUserAgent_ && !holdsUserAgent_) {
    KWMutableURLRequest::holdUserAgentOverwrite();
    holdsUserAgent_ = true;
  }
  std::shared_ptr<InsideWebViewController> self = selfPtr();
  if (webView_) {
    // Shares ownership with self but points at the web view delegate part of this object, which
    // must already be owned by a shared_ptr.
    webView_->setDelegate(std::shared_ptr<UIWebViewDelegate>(self, static_cast<UIWebViewDelegate*>(this)));
  }
  KWProgressViewController::viewDidLoad();

  setTitle(std::string(kTitle));
  if (mTopTitleLabel_) mTopTitleLabel_->setText(std::string(kTitle));
  std::weak_ptr<InsideWebViewController> weak = self;
  // The three commands share one handler body. Each handler keeps its own copy of the name and
  // compares it when it runs, so a new command needs an entry in this list, a comparison below and
  // an item in customWebViewMenuItems.
  for (const char* action : {kCopyAction, kFavorAction, kSearchAction}) {
    const std::string name = action;
    addActionHandler(name, [weak, name](const ObjectPtr& sender) {
      auto me = weak.lock();
      if (!me) return;
      if (name == kCopyAction) me->customMenuCopy(sender);
      if (name == kFavorAction) me->customMenuFavorToPosterList(sender);
      if (name == kSearchAction) me->customMenuBaiDuTextSearch(sender);
    });
  }
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (webView_) {
    webView_->setKwWebDelegate(std::shared_ptr<KWWebDelegate>(self, static_cast<KWWebDelegate*>(this)));
    webView_->setMSliderMeginTop(kSliderMargin);
    webView_->setMSliderMeginBottom(kSliderMargin);
    webView_->setMPullUpText(std::string(kPullUpText));
    webView_->setMPullDownText(std::string(kPullDownText));
  }
  view()->setBackgroundColor(settings->backgroundColor());
  if (mTopTitleLabel_) mTopTitleLabel_->setTextColor(settings->frontColor());
  if (webView_) webView_->updateScrollBar();

  // Comes last, so that the delegates and the counters are ready when the first load reports its
  // start. Without an address the screen stays blank until gotoURL is called.
  if (url_) gotoURL(*url_);
}

void InsideWebViewController::viewWillAppear(bool animated) {
  KWProgressViewController::viewWillAppear(animated);
  // The bar is hidden below, so the hidden test lets the rest run once. Without it, each return to
  // this screen would hand the bar's height to the web view again.
  if (!navigationController() || !mNavigationView_ || mNavigationView_->isHidden()) return;
  // The navigation bar stands in for the screen's own top bar.
  const double barHeight = mNavigationView_->frame().size.height;
  mNavigationView_->setHidden(true);
  if (webView_) resetView(webView_, -barHeight, barHeight);
  setUpImageBackButton(*this);
}

void InsideWebViewController::viewDidAppear(bool animated) {
  KWProgressViewController::viewDidAppear(animated);
  // Done only once the screen has appeared: the screen being left has its will-disappear call
  // before that, and may clear the shared menu there.
  addCustomWebViewMenu();
}

void InsideWebViewController::viewWillDisappear(bool animated) {
  KWProgressViewController::viewWillDisappear(animated);
  removeCustomWebViewMenu();
  // Asks for the view only if it is loaded, so that leaving does not build one.
  if (UIViewPtr root = viewIfLoaded()) {
    if (UIWindow* window = root->window()) window->makeKeyWindow();
  }
  // A load may still be running at this point, and its own end would turn the indicator off only
  // later.
  hideApplicationNetworkStatus();
}

// ---- Controller chain ----

bool InsideWebViewController::lightStatusBar() const { return Settings::defaultSetting()->night(); }

std::optional<UIColor> InsideWebViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

void InsideWebViewController::handleStatusBackgroundViewAtViewDidLoad() {
  KWProgressViewController::handleStatusBackgroundViewAtViewDidLoad();
  // Lets updateStatusBarFinished act; until then there is no background view to show or hide.
  madeStatusBarBackground_ = true;
}

void InsideWebViewController::handleCustomTopViewAtViewDidLoad() {
  if (mNavigationView_) resetView(mNavigationView_, kStatusBarOffset, 0);
  if (webView_) resetView(webView_, kStatusBarOffset, -kStatusBarOffset);
}

void InsideWebViewController::updateStatusBarFinished() {
  // A status bar change can arrive before the view has loaded, and is then ignored.
  if (!madeStatusBarBackground_) return;
  if (UIApplication::sharedApplication()->isStatusBarHidden()) {
    hideStatusBarBackgroundView();
  } else {
    showStatusBarBackgroundView();
  }
}

CGRect InsideWebViewController::MBFrame() {
  // Asking for the frame must not load the view, so a screen without one answers an empty
  // rectangle.
  UIViewPtr root = viewIfLoaded();
  return root ? root->bounds() : CGRectZero;
}

// ---- Browsing ----

bool InsideWebViewController::gotoURL(const std::string& address) {
  std::optional<URL> parsed = URL::parse(address);
  // False means that nothing was requested, because the address does not parse or there is no web
  // view. True means only that the load was asked for: its failure comes later through the web
  // view's error call.
  if (!parsed || !webView_) return false;
  KWMutableURLRequest request(*parsed);
  if (mPCUserAgent_) request.setValue(pcUserAgent(), "User-Agent");
  if (!mDefaultCookies_.empty()) {
    std::string cookies;
    // Cookies a=1 and b=2 are sent as "a=1; b=2". With no cookies the header is not set at all.
    for (const HttpCookie& cookie : mDefaultCookies_) {
      if (!cookies.empty()) cookies += "; ";
      cookies += cookie.name() + "=" + cookie.value();
    }
    request.setValue(cookies, "Cookie");
  }
  // Goes with each address opened through here, so a text search and a repeated first load carry
  // it too.
  if (urlRef_) request.setValue(*urlRef_, "Referer");
  webView_->loadRequest(request);
  return true;
}

void InsideWebViewController::prePage(const ObjectPtr&) {
  // Asked again at the press, since the item's enabled state dates from the last load that ended.
  if (webView_ && webView_->canGoBack()) webView_->goBack();
}

void InsideWebViewController::nextPage(const ObjectPtr&) {
  if (webView_ && webView_->canGoForward()) webView_->goForward();
}

void InsideWebViewController::reflush(const ObjectPtr&) {
  if (!webView_) return;
  if (webView_->isLoading()) {
    // The stopped load still reports its cancellation, after the count starts again.
    webView_->stopLoading();
    // The error call uses this up instead of adding to endCounts_. Otherwise the late cancellation
    // would leave 0 starts against 1 end, the spinner would show, and the reload's start would
    // make it 1 and 1 and hide it during the load.
    cancelledEndsToSkip_ = 1;
  }
  // Starting both from zero drops any difference left by earlier loads. The update below hides the
  // spinner until the next load reports its start.
  startCounts_ = 0;
  endCounts_ = 0;
  updateLoadingIndicator();
  if (!webView_->request()) {
    // The first page never came: there is nothing to reload, so it is asked for again.
    if (url_) gotoURL(*url_);
    return;
  }
  webView_->reload();
}

// ---- Loading indicator ----

void InsideWebViewController::updateLoadingIndicator() {
  // One page can report several loads, for instance one per frame: after 2 starts and 1 end the
  // spinner stays, and at 2 and 2 it goes.
  if (startCounts_ != endCounts_) {
    showMBActive();
  } else {
    hideMBActive();
  }
}

void InsideWebViewController::showMBActive() {
  UIViewPtr root = viewIfLoaded();
  if (!root) return;
  // Made at the first load and then kept: hiding takes it out of the view, but the next load uses
  // the same object.
  if (!mActivityView_) {
    mActivityView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    mActivityView_->setHidesWhenStopped(true);
    mActivityView_->setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
  }
  const CGRect bounds = root->bounds();
  // Centred anew at each call, because the root's bounds may have changed since the last one, for
  // example after a rotation.
  mActivityView_->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
  if (mActivityView_->superview() != root.get()) root->addSubview(mActivityView_);
  // Other subviews may have been added since, and would cover a spinner that is already in place.
  root->bringSubviewToFront(mActivityView_.get());
  mActivityView_->setHidden(false);
  mActivityView_->startAnimating();
}

void InsideWebViewController::hideMBActive() {
  if (!mActivityView_) return;
  mActivityView_->setHidden(true);
  mActivityView_->stopAnimating();
  mActivityView_->removeFromSuperview();
}

// ---- Web view ----

bool InsideWebViewController::webView(UIWebView&, const NSMutableURLRequest&,
                                      UIWebViewNavigationType) {
  // Lets every request go ahead, whatever its address or kind.
  return true;
}

void InsideWebViewController::webViewDidStartLoad(UIWebView&) {
  // Answered by one step of endCounts_ in the finish or the error call, except for a load that
  // reflush stopped.
  ++startCounts_;
  showApplicationNetworkStatus();
  updateLoadingIndicator();
}

void InsideWebViewController::webViewDidFinishLoad(UIWebView& webView) {
  ++endCounts_;
  hideApplicationNetworkStatus();
  // The load may have changed the history, so both items are asked for again here.
  if (mBarBtnBackItem_) mBarBtnBackItem_->setEnabled(webView.canGoBack());
  if (mBarBtnNextItem_) mBarBtnNextItem_->setEnabled(webView.canGoForward());
  updateLoadingIndicator();
  if (!webView_) return;
  const std::string title = webView_->getCurrentHtmlDocumentTitle();
  // A page without a title keeps the title shown before it.
  if (title.empty()) return;
  setTitle(title);
  if (mTopTitleLabel_) mTopTitleLabel_->setText(title);
}

void InsideWebViewController::webView(UIWebView& webView, const Error& error) {
  const bool cancelled = error.code == kNSURLErrorCancelled;
  // Only the cancellation that reflush caused is skipped, as its start was wiped with the
  // counters. Another one, such as a link followed during a load, ends a start that was counted: 2
  // starts need 2 ends, and the cancelled load supplies one of them.
  if (cancelled && cancelledEndsToSkip_ > 0) {
    --cancelledEndsToSkip_;
  } else {
    ++endCounts_;
  }
  hideApplicationNetworkStatus();
  if (mBarBtnBackItem_) mBarBtnBackItem_->setEnabled(webView.canGoBack());
  if (mBarBtnNextItem_) mBarBtnNextItem_->setEnabled(webView.canGoForward());
  updateLoadingIndicator();
  // A cancelled load is no failure to tell the user about, but the indicators above still had to
  // be brought up to date.
  if (cancelled) return;
  const std::string message = error.localizedDescription();
  // The handler keeps a copy of the text, because the error is only borrowed for this call.
  // Queuing it under this pointer lets the destructor drop it.
  RunLoop::main().performAfter(kErrorAlertDelay, this, "showLoadError",
                               [message] { NLBaseAlert::SystemAlert(message); });
}

// ---- Address sheet ----

std::optional<URL> InsideWebViewController::currentAddress() const {
  if (!webView_) return std::nullopt;
  std::optional<NSMutableURLRequest> request = webView_->request();
  // Before the first request, or with an empty main address, there is nothing to copy or open, and
  // the sheet's commands do nothing.
  if (!request || request->mainDocumentURL().isEmpty()) return std::nullopt;
  return request->mainDocumentURL();
}

void InsideWebViewController::saveAction(const ObjectPtr&) {
  // Kept as a weak pointer, so an open sheet does not keep the screen alive.
  std::weak_ptr<UIActionSheetDelegate> delegate =
      std::shared_ptr<UIActionSheetDelegate>(selfPtr(), static_cast<UIActionSheetDelegate*>(this));
  // The member keeps the sheet so that the destructor can detach it; the answer to the sheet lets
  // it go.
  addressSheet_ = UIActionSheet::create(std::string(), delegate, std::string(kCancelTitle),
                                        std::nullopt,
                                        {std::string(kCopyLinkTitle), std::string(kOpenInSafariTitle)});
  addressSheet_->setActionSheetStyle(Settings::defaultSetting()->night()
                                         ? UIActionSheetStyle::BlackTranslucent
                                         : UIActionSheetStyle::Default);
  addressSheet_->showInView(webView_);
}

void InsideWebViewController::actionSheet(UIActionSheet& sheet, long buttonIndex) {
  const std::optional<std::string> title = sheet.buttonTitleAtIndex(buttonIndex);
  if (&sheet == addressSheet_.get()) addressSheet_.reset();
  if (!title || buttonIndex == sheet.cancelButtonIndex()) return;
  // Read when the button is pressed, not when the sheet opens, so a page that has moved on
  // meanwhile gives its new address.
  std::optional<URL> address = currentAddress();
  if (!address) return;
  // Buttons are told apart by title rather than by index, so their order in saveAction can change
  // freely.
  if (*title == kCopyLinkTitle) {
    UIPasteboard::generalPasteboard().setString(address->absoluteString());
  } else if (*title == kOpenInSafariTitle) {
    UIApplication::sharedApplication()->openURL(*address);
  }
}

// ---- Selection menu ----

std::vector<UIMenuItem> InsideWebViewController::customWebViewMenuItems() const {
  // The action names must be those registered in viewDidLoad, since that is where each item finds
  // its handler.
  return {UIMenuItem(kCopyTitle, kCopyAction), UIMenuItem(kFavorTitle, kFavorAction),
          UIMenuItem(kSearchTitle, kSearchAction)};
}

void InsideWebViewController::addCustomWebViewMenu() {
  if (!Utility::IOSVersion32Late()) return;
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  // Sets the whole list, so custom items left by another screen are replaced and not added to.
  menu->setMenuItems(customWebViewMenuItems());
  menu->update();
}

void InsideWebViewController::removeCustomWebViewMenu() {
  if (!Utility::IOSVersion32Late()) return;
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  // Left in place, the items would show in the next screen's menu while their handlers belong to
  // this one.
  menu->setMenuItems({});
  menu->update();
}

bool InsideWebViewController::canPerformAction(std::string_view action,
                                               const ObjectPtr& sender) const {
  // The system's own editing commands are refused, which leaves copying to the custom item. Other
  // actions, the custom ones among them, are decided by the base class.
  if (action == "copy:" || action == "cut:" || action == "paste:" || action == "select:" ||
      action == "selectAll:" || action == "delete:") {
    return false;
  }
  return KWProgressViewController::canPerformAction(action, sender);
}

std::string InsideWebViewController::selectedText() const {
  if (!webView_) return {};
  // No web view and no selection both give "", so callers need to test only for empty text.
  return webView_->getCurrentHtmlSelectedString().value_or("");
}

void InsideWebViewController::customMenuCopy(const ObjectPtr&) {
  const std::string text = selectedText();
  if (text.empty()) return;
  UIPasteboard::generalPasteboard().setString(text);
  NLBaseAlert::ShowTipMessage(kCopiedText);
}

void InsideWebViewController::customMenuFavorToPosterList(const ObjectPtr&) {
  // The text comes as a plain string, so a missing selection arrives as "" and ends as
  // NothingSelected, without a tip.
  switch (CommonPhraseSaver::saveSelection(selectedText())) {
    case CommonPhraseSaver::Outcome::Saved:
      NLBaseAlert::ShowTipMessage(CommonPhraseSaver::kSavedText);
      break;
    case CommonPhraseSaver::Outcome::SaveFailed:
      NLBaseAlert::ShowTipMessage(CommonPhraseSaver::kSaveFailedText);
      break;
    case CommonPhraseSaver::Outcome::NothingSelected:
    case CommonPhraseSaver::Outcome::NoStore:
      break;
  }
}

void InsideWebViewController::customMenuBaiDuTextSearch(const ObjectPtr&) {
  const std::string word = WebSearchAddress::searchWord(selectedText());
  // The word can be empty even when some text is selected, if searchWord leaves nothing of it.
  if (word.empty()) return;
  std::optional<URL> address = WebSearchAddress::addressForWord(word);
  // The results open in this same web view, under the rules of gotoURL. The alert here covers only
  // an address that could not be built or requested; a failed load is reported by the web view's
  // error call.
  if (!address || !gotoURL(address->absoluteString())) {
    NLBaseAlert::SystemAlert(std::string(WebSearchAddress::kCannotSearchText));
  }
}

}  // namespace qimu
