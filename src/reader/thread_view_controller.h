#pragma once
// ThreadViewController: the screen on which one thread is read. Given a thread item before it
// is shown (setMBBSItem), it loads the thread page's template into its web view, asks the item
// where the thread was left (getHistoryUrl), fetches that page through the page-request base
// (the site's headers, cookies and cache rules), parses it with the parser class its
// parserClass hook names, writes the reading state back into the item, the favourites and the
// history, and renders the header, the posts and the footer into the page's sections.
//
// Paging: next, previous, first, last and any page, a refresh of the page shown; view types:
// all posts, the starter's posts filtered here, or the site's own only-author pages. The
// loading cover, the bottom bar and the status bar follow the page; the theme, the font size
// and the scroll slider follow the settings by key-value observation. Without an item the
// reader shows the bundle's help page.
//
// The hooks below are the reader's own answers; a site's reader subclass overrides those that
// differ. Main thread only; steps are chained by delayed calls on the main run loop, all of
// them cancelled when the reader goes away.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/gdt_native_ad_extended_services.h"
#include "engine/app/im_native_extended_services.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_post.h"
#include "kit/kw_progress_key_view_controller.h"
#include "kit/kw_web_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/web/ui_web_view.h"
#include "reader/reply_text_thread_protocal.h"
#include "reader/thread_page_composer.h"
// The menus, the tool panel, the page menu and forwarding.
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/ui/ui_menu_controller.h"
#include "reader/choose_page_view_controller.h"
#include "reader/menu_view.h"
#include "reader/thread_tool_bar.h"
#include "reader/wb_share_item.h"

namespace qimu {

class BBSComWordManager;
class BBSContentParser;
class InsideWebViewController;
class UINavigationController;
class YRPhoto;

// What the web view holds (htmlType).
enum ThreadHtmlType : int32_t {
  kThreadHtmlNothing = 0,
  kThreadHtmlTemplate = 1,      // the template, with the thread's address as base
  kThreadHtmlHelpTemplate = 2,  // the template without a thread (the help page)
  kThreadHtmlError = 3,         // the error page in the post section
  kThreadHtmlThread = 4,        // a rendered thread page
};

// The state of the last page load (loadStatus).
enum ThreadLoadStatus : uint8_t {
  kThreadLoadRequested = 0,
  kThreadLoadStarted = 1,
  kThreadLoadDone = 2,
  kThreadLoadFailed = 3,
};

// The view types (viewType).
enum ThreadViewType : int32_t {
  kThreadViewAllPosts = 0,
  kThreadViewStarterFiltered = 1,  // the starter's posts, filtered on the device
  kThreadViewSiteOnlyAuthor = 2,   // the site's own only-author pages
};

class ThreadViewController : public KWProgressKeyViewController,
                             public UIWebViewDelegate,
                             public KWWebDelegate,
                             public UIAlertViewDelegate,
                             public UIActionSheetDelegate,
                             public SKStoreProductViewControllerDelegate,
                             public ReplyTextThreadProtocal,
                             public ReportThreadProtocol,
                             public MFMailComposeViewControllerDelegate,
                             public MFMessageComposeViewControllerDelegate,
                             public SelectLinkDelegate {
 public:
  // The reader's interface file.
  static constexpr char kInterfaceFile[] = "ThreadViewController";
  // How long a page turn shows the page it leaves (an open, the thread's template) before the
  // loading header of the page it goes to (seconds).
  static constexpr double kLoadingPageDelay = 0.15;
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // The tags of the interface file's views.
  enum : long {
    kWebViewTag = 4101,
    kToolbarTag = 4102,
    kExitButtonTag = 4110,
    kFirstButtonTag,
    kPrevButtonTag,
    kPageButtonTag,
    kNextButtonTag,
    kLastButtonTag,
    kShareButtonTag,
  };

  ThreadViewController() : ThreadViewController(kInterfaceFile) {}
  explicit ThreadViewController(std::string nibName);
  ~ThreadViewController() override;

  std::string className() const override { return "ThreadViewController"; }

  // ---- The thread ----
  const BBSItemPtr& mBBSItem() const { return mBBSItem_; }
  // Keeps the item and clears its mainPoster.
  void setMBBSItem(BBSItemPtr item);

  // ---- Hooks ----
  virtual std::string parserClass() { return "BBSContentParser"; }
  virtual std::string authorClass() { return "BBSAuthor"; }
  virtual std::string commonCss() { return ""; }
  virtual std::string customCss() { return ""; }
  virtual std::string customScript() { return ""; }
  virtual std::string customFloorText(const std::shared_ptr<BBSPost>& post);
  virtual bool canCustomReply() { return true; }
  virtual bool canCustomReport();
  virtual bool enableAuthorButton() { return true; }
  virtual bool enableShowAuthor() { return true; }
  virtual bool enableWebAd() { return true; }
  virtual bool isSuppertPostThread() { return true; }
  virtual bool haveWebReply() { return false; }
  virtual bool haveCustomWebViewMenu() { return true; }
  virtual bool isWeiBoShare() { return true; }
  virtual bool isWordSearch() { return true; }
  virtual bool isHaveGotoLocalWebBrowser() { return true; }
  virtual bool isHaveGotoSetting() { return true; }
  virtual bool insideWebViewUserPCUserAgent() { return true; }
  virtual bool shouldOpenUrl(const std::string& url);
  virtual bool shuldShowAd() { return true; }
  virtual bool photoViewShowTitle() { return false; }
  virtual bool willGoToReportController(const std::shared_ptr<BBSPost>& post);
  virtual std::optional<std::string> getOriginalUrl() { return currentURL_; }
  virtual std::string trackName() { return "看帖"; }
  virtual std::string logoImage() { return "kw_logo.png"; }
  // Told to subclasses: the view type is about to change, a parser was made, parsing ended.
  virtual void willChangeViewType(int32_t index) { (void)index; }
  virtual void initParser(const std::shared_ptr<BBSContentParser>& parser) { (void)parser; }
  virtual void willEndParser(const std::shared_ptr<BBSContentParser>& parser) { (void)parser; }
  // The first-use tip after rendering; the reader's own shows nothing.
  virtual void showTip1() {}
  virtual bool haveTip1() { return true; }

  // Page requests: "Accept-Encoding" "sdch", the login session's cookies.
  bool isSetRequestAcceptEncodingSDCH() override { return true; }
  bool requestReadsPage() override { return true; }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() override;
  bool needMonitorKeyBoard() override { return true; }

  // Settings' font type 0, 1, 2 as line heights 20, 24, 30 and sizes 15, 17, 20 pixels (25
  // and 17 for any other value).
  int getLineHeight() const;
  int getFontSize() const;
  bool isLogin() const;
  // On the black list, and the black list is on.
  virtual bool isBackListOfAuthor(const OptString& userName);

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void DidDissModalViewController(UIViewController& controller) override;
  // A tablet turns to every orientation, a phone only to portrait either way up.
  bool shouldAutorotate() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

  // ---- Status bar ----
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override { return UIColor::clearColor(); }
  void updateStatusBarFinished() override;

  // ---- Web view ----
  using UIWebViewDelegate::webView;
  void webViewDidStartLoad(UIWebView& webView) override;
  void webViewDidFinishLoad(UIWebView& webView) override;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override;

  // ---- The page and its request ----
  // Loads the template (only while the web view holds nothing or the help page); YES when it
  // did.
  bool loadTemplatePage();
  // Opens the thread at the page the item was left on (or page 1).
  void starParse();
  // Requests the page at the address; NO without an address.
  bool parsePage(const std::optional<std::string>& url);
  void requestStarted(HttpRequest& request) override;
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;
  // The bytes of the page asked for (at currentURL): parsed, written back and rendered; the
  // error page when no parser can read them. YES when the page was rendered.
  bool readPage(const Data* body);
  void setProgress(float fraction) override;
  // The parser's page into the reader's state, the item, the favourites and the history.
  void initThreadData();
  // Renders header, posts and footer of the parsed page.
  void generateHTML();
  // The header of page n while it loads; posts and footer emptied.
  void generateLoadingHtml(int64_t page);
  // The loading header of an open's or a turn's page, written only when the page is not shown
  // within kLoadingPageDelay: a page that comes sooner takes the place of the one shown (the
  // template, or the page turned from) with no loading document between them (the browser
  // showing the web view is sent one document for the page, not two). Either way the page
  // opens at its top.
  void generateLoadingHtmlSoon(int64_t page);
  // Writes the loading header still due (nothing when none is) and puts the page at its top.
  void generateDueLoadingHtml();
  // Drops the loading header still due; answers whether one was (the page now written in its
  // place is a turn's).
  bool cancelDueLoadingHtml();
  // The web view's page back at its top, as a new page opens.
  void scrollPageToTop();
  void loadHelpPage();
  void loadErrorPage();
  // The page the site answers 404 for: the not-found text in place of the posts.
  void loadNotFoundPage();

  // ---- Composers ----
  std::string templateHtml();
  std::string templateCss();
  std::string headerHtml(const OptString& title, uint64_t access, uint64_t reply,
                         uint64_t currentPage, uint64_t totalPage, bool onlyAuthor,
                         bool showOption);
  void updateHeaderSection(const OptString& title, uint64_t access, uint64_t reply,
                           uint64_t currentPage, uint64_t totalPage, bool onlyAuthor,
                           bool showOption);
  void updatePostSection(const OptString& starterName, const std::shared_ptr<BBSPost>& firstPost,
                         const std::optional<std::vector<std::shared_ptr<BBSPost>>>& replies,
                         bool onlyAuthor, int64_t page);
  void updateFooterSection(int64_t currentPage, int64_t totalPage);
  void updateSection(int section, const std::string& html);
  void updateAuthorButton();
  // Called while the posts are written; the page has nothing that depends on pictures.
  void updateFromImgChanged() {}
  // YES for page 1 only.
  bool isShowOwnerAtCurrentPage(int64_t page) const { return page == 1; }

  // ---- Paging ----
  // Loads page n; NO for the page shown, a page before 1 or after the last, while a request
  // runs, or when the links cannot reach it.
  bool goToPage(int64_t page);
  void nextPage(const ObjectPtr& sender);
  void prevPage(const ObjectPtr& sender);
  void firstPage(const ObjectPtr& sender);
  void endPage(const ObjectPtr& sender);
  void refreshCurrentPage();
  void forceToEndPage();
  void close(const ObjectPtr& sender);
  // The 1.0 s page curl (up going forward) and the 0.75 s push of the swipes.
  void curlAnimation(bool forward);
  void moveAnimation(bool forward);
  void reSetLoadPage() { loadingPage_ = 1; }

  // ---- View types ----
  // The header's only-author button: all posts <-> the starter's.
  void swithAuthor();
  void viewChangedToIndex(int32_t index);
  // A segmented control's choice (0 all posts, 1 the starter's); the reader shows none itself.
  void viewChanged(const ObjectPtr& sender);

  // ---- Bars, cover ----
  void updateLinkbutton();
  void showActive();
  void hideActive();
  void showNav();
  void hideNav();
  void singleTap();
  void cancelSingleTap();
  // The bottom bar's pop-ups cover the page (the bar takes no touches).
  bool isShowingAnyPopView() const;

  // ---- Theme ----
  void updateFromNightChanged();
  void updateFromTheme();
  void updateFromBrightness();
  void updateFromFontChanged();
  void updateFromFastScroll();
  void updateToolbar();

  // ---- Ads: the ad centre's banner while the bars are hidden, the page's native-ad blocks ----
  // "__AD_GET_FINISH_NOTIFICATION__": a banner was placed; shown at once while the bars are
  // hidden.
  void didAdShow(const Notification& notification);
  // Takes the banner's container out of the view it is in.
  void hideAd();
  // The banner's container bottom-centred in the reader's view (a tablet's also keeps to the
  // bottom as the view resizes).
  void ipadAdCenter(const UIViewPtr& container);
  void iphoneAdCenter(const UIViewPtr& container);
  // On every appearance: asks the ad centre once for the second network's native-ad object of
  // the page and starts its updates.
  void initNativeAds();
  // "__AD_GET_NATIVE_ADS_LOADFINISHED_NOTIFICATION__" from one of the reader's own native-ad
  // objects, for the thread page (type 1).
  void natvieAdsNotification(const Notification& notification);
  // The first loaded ad of the second network into the "nativead_gdt" slot, kept for the next
  // rendering; the first network's ad into the "nativead" slot.
  void updateGDTWebAd();
  void updateWebAd();
  // A tap on an ad block ("http://clickads_gdt", "http://clickads").
  void clickGDTWebNativeAd();
  void clickWebNativeAd();
  void addObservers() override;
  void removeObservers() override;
  const std::shared_ptr<GDTNativeAdExtendedServices>& nativeGDTAds() const { return nativeGDTAds_; }
  const std::shared_ptr<IMNativeExtendedServices>& nativeAds() const { return nativeAds_; }
  // The first network's object (the reader makes none itself).
  void setNativeAds(std::shared_ptr<IMNativeExtendedServices> ads) { nativeAds_ = std::move(ads); }

  // ---- State (read by tests and subclasses) ----
  int32_t htmlType() const { return htmlType_; }
  uint8_t loadStatus() const { return loadStatus_; }
  int32_t viewType() const { return viewType_; }
  int32_t loadingPage() const { return loadingPage_; }
  const std::shared_ptr<BBSLink>& nextLinks() const { return nextLinks_; }
  const OptString& posterName() const { return posterName_; }
  const std::optional<std::string>& currentURL() const { return currentURL_; }
  const std::shared_ptr<BBSPost>& poster() const { return poster_; }
  const std::vector<std::shared_ptr<BBSPost>>& postList() const { return postList_; }
  bool successLoad() const { return successLoad_; }
  const std::shared_ptr<BBSContentParser>& contentParser() const { return contentParser_; }
  int32_t filterCounts() const { return filterCounts_; }
  bool showToolbar() const { return showToolbar_; }
  bool isViewThere() const { return isViewThere_; }
  bool isPushOtherViewController() const { return isPushOtherViewController_; }
  const std::shared_ptr<KWWebView>& webView() const { return webView_; }
  const UIViewPtr& whiteToolbar() const { return whiteToolbar_; }
  const UIViewPtr& coverView() const { return coverView_; }
  const std::shared_ptr<UILabel>& indicatorLabel() const { return indicatorLabel_; }
  // The bottom bar's buttons by tag (null before the view is loaded).
  std::shared_ptr<UIButton> toolbarButton(long tag) const;
  const std::string& nativeAdsHtml() const { return nativeAdsHtml_; }
  const std::string& nativeAdsHtmlGdt() const { return nativeAdsHtmlGdt_; }

  // ---- Command links, gestures and hand-offs ----
  // The page's links and windows come to webView(...) above, which answers NO to almost all
  // of them and runs the command they name; the gestures come from the web view. Screens of
  // other parts are created by class name (reader_hand_off_screens.h).
  static constexpr long kLinkAlertTag = 98713;
  static constexpr long kPictureSheetTag = 98712;

  // Hooks of replies, reports and the screens the reader opens.
  // The editor's first text for a quoted post (nothing: the stored draft).
  virtual std::optional<std::string> doCustomReply(const std::shared_ptr<BBSPost>& post);
  // The report link: the report editor for the post (on the next turn).
  virtual void doCustomReport(const std::shared_ptr<BBSPost>& post);
  virtual void willGoToReplyController() {}
  // After the item was added to (removed from) the local favourites: a message, YES.
  virtual bool customFavoryThread(const BBSItemPtr& item);
  virtual bool removeFavoryThread(const BBSItemPtr& item);
  // The site's web-form reply (none by default).
  virtual std::shared_ptr<HttpRequest> getReplyRequest(const std::optional<std::string>& text);
  virtual std::optional<std::string> getReplyJavascript(const std::optional<std::string>& text);
  virtual std::optional<std::string> getReplyCustomCss() { return std::nullopt; }
  virtual std::optional<std::string> getUrlVerifyReg() { return std::nullopt; }
  virtual std::string replyViewControllerClass() { return "ReplyTextViewController"; }
  // A reply the site took: the thread's last page is not what was read of it, so the
  // response cache lets go of the thread's pages under every address they were read by (the
  // next refresh, and the thread opened again, ask the site).
  void ReplyPostFinish(Object& editor) override;
  virtual UIViewControllerPtr replyViewController();
  virtual std::string reportViewControllerClass() { return "ReportThreadViewController"; }
  virtual UIViewControllerPtr reportViewController();
  virtual std::string loginViewControllerClass() { return "AddUserViewController"; }
  virtual UIViewControllerPtr loginViewController();
  virtual std::optional<std::string> settingViewControllerClass() { return std::nullopt; }
  virtual UIViewControllerPtr setViewController();
  // The wrapper of presented settings and login screens.
  virtual std::shared_ptr<UINavigationController> customNavigationController(
      UIViewControllerPtr root);

  // The page's gestures.
  void singleTapOnWeb(KWWebView& webView, CGPoint location) override;
  void doubleTapOnWeb(KWWebView& webView, CGPoint location) override;
  void singleTapAndHoldOnWeb(KWWebView& webView, CGPoint location) override;
  void leftSwipeOnWeb(KWWebView& webView) override;
  void rightSwipeOnWeb(KWWebView& webView) override;
  void pullFromTop(KWWebView& webView) override;
  // Text is selected on the page.
  bool isWorkingOnMenu();

  // Answers of the link alert and the picture sheet.
  void alertView(UIAlertView& alertView, long buttonIndex) override;
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;

  // Presenting a screen marks the next appearance as a return (and shows the status bar on
  // phones first).
  void presentViewController(UIViewControllerPtr controller, bool animated,
                             Completion completion = {}) override;
  void presentModalViewController(UIViewControllerPtr controller, bool animated);

  // Hand-offs.
  void showAuthor(const std::string& url);
  void presentInnerThread(const std::string& url);
  void presentPhotoBrowserWithCurrentImage(const std::string& address);
  void delayPresentPhotoBrowserWithCurrentImage();
  // The page's pictures (smilies and addresses not of the web left out, each once); nothing
  // when there is none.
  std::optional<std::vector<std::shared_ptr<YRPhoto>>> generatePothos();
  void webWillRequestURL(const std::string& url);
  void webWillRequestURL(const std::string& url, bool forceUseCooke);
  void webWillRequestURL(const std::string& url, const std::optional<std::string>& ref,
                         bool forceUseCooke, bool userAgentPC);
  void presentInnerWebViewController(UIViewControllerPtr controller, bool animated);
  void gotoLocalWebBrowser();
  void gotoDownloadVlet();
  void productViewControllerDidFinish(SKStoreProductViewController& controller) override;
  // The post a reply or report link names (the first post, then the replies), or null.
  std::shared_ptr<BBSPost> getPostFromPara(const std::string& url);
  void private_doCustomReply(const std::string& url);
  void private_gotoReplyViewController(const std::optional<std::string>& text);
  void gotoReplyViewController(const std::optional<std::string>& text);
  void gotoWebReplyViewController(const std::optional<std::string>& text);
  void presentReplyViewController(UIViewControllerPtr controller, bool animated);
  void private_doCustomReport(const std::string& url);
  void gotoReportViewController(const std::shared_ptr<BBSPost>& post);
  void presentReportViewController(UIViewControllerPtr controller, bool animated);
  void gotoLoginViewController();
  void gotoSettingViewController(const ObjectPtr& sender);
  void presentSetViewController(UIViewControllerPtr controller, bool animated);
  // "http://msg:" links: no message is sent from the page.
  void doCustomInsideSendMessage(const std::string& url) { (void)url; }

  // Text operations (nothing in the reader calls them).
  // Nothing gives ""; else percent-escaped in GB 18030 (nothing when it cannot be).
  static std::optional<std::string> AddPercentString(const std::optional<std::string>& text);
  static std::string objectAtdictionary(const std::optional<Dictionary>& dictionary,
                                        const std::string& key);
  static std::optional<std::string> objectAddPercentAtdictionary(
      const std::optional<Dictionary>& dictionary, const std::string& key);
  // Percent-escaped in UTF-8 with the reserved characters escaped too.
  static std::optional<std::string> urlEncodeValue(const std::string& text);

  // State of the links and gestures.
  const std::shared_ptr<BBSPost>& mReplyPost() const { return mReplyPost_; }
  void setMReplyPost(std::shared_ptr<BBSPost> post) { mReplyPost_ = std::move(post); }
  const std::optional<std::string>& openURL() const { return openURL_; }
  const std::optional<std::string>& shouldPushImageURL() const { return shouldPushImageURL_; }
  const std::optional<std::string>& saveImageURL() const { return saveImageURL_; }
  CGPoint touchOnWeb() const { return touchOnWeb_; }

  // ---- Menus, tool panel, page menu, share sheet and forwarding ----
  // The tool handler's answers: the panel slides out, stays open, or goes at once.
  enum ToolAnswer : int { kToolSlideOut = 0, kToolStay = 1, kToolRemove = 2 };
  // The mail and message signature line.
  static constexpr char kMailSignature[] = "\r\n[发自iPhone客户端 • 栖木漫阅]";

  // The edit menu over selected text, installed while the reader is shown.
  std::vector<UIMenuItem> customWebViewMenuItems();
  void addCustomWebViewMenu();
  void removeCustomWebViewMenu();
  bool respondsToAction(std::string_view action) const override;
  bool performAction(std::string_view action, const ObjectPtr& sender) override;
  bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override;
  void customMenuCopy(const ObjectPtr& sender);
  void customMenuFavorToPosterList(const ObjectPtr& sender);
  void customMenuWeiboShare(const ObjectPtr& sender);
  void customMenuBaiDuTextSearch(const ObjectPtr& sender);
  // The user's common phrases (Documents "BBSCustomComwords.plist"); null when unavailable.
  std::shared_ptr<BBSComWordManager> bbsCustomWordManager();

  // The tool panel (the bottom bar's menu button).
  void sharePage(const ObjectPtr& sender);
  // Carries out a tool option; answers what becomes of the panel.
  int handleToolEx(ThreadToolBar& panel, long option);
  // The bottom bar and the web view take touches, or not while a pop-up covers them.
  void enableUserInteraction(bool enabled);
  // The panel while it is shown.
  const std::shared_ptr<ThreadToolBar>& toolPanel() const { return toolPanel_; }

  // The page menu (the bottom bar's page button).
  void choosePage(const ObjectPtr& sender);
  void showChoosePageMenu(bool animated);
  void hideChoosePageMenu(bool animated);
  const std::shared_ptr<MenuView>& choosePageMenu() const { return choosePageMenu_; }
  double pageMenuOffset() const { return pageMenuOffset_; }
  bool isPreShowPageMenu() const { return isPreShowPageMenu_; }
  void knWillShowFramKeyboard() override;
  void knWillChangeFramKeyboard() override;
  void knWillHideFramKeyboard() override;
  void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                 double duration) override;
  void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) override;
  // A page link chosen from a page list: index 0 is page 1.
  void didLinkSelected(long index) override;

  // The share sheet (tag 98711).
  std::vector<std::string> shareSheetTitles();
  long shareSheetTag() const { return 98711; }
  void handleShareSheetItem(UIActionSheet& sheet, const std::string& title);
  // An answer of the share sheet: the chosen title to handleShareSheetItem.
  void shareSheetClickedButtonAtIndex(UIActionSheet& sheet, long buttonIndex);

  // Forwarding by mail and message, sharing to the microblog.
  void gotoForwardEmail(const OptString& title, const OptString& body, bool isHTML);
  void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                             const std::optional<Error>& error) override;
  void gotoForwardIMessage(const OptString& text);
  void messageComposeViewController(MFMessageComposeViewController& controller,
                                    MessageComposeResult result) override;
  void postThreadToWeibo();
  // The item, or the last share item when there is none.
  void postShareItemToWeibo(const std::shared_ptr<WBShareItem>& item);
  const std::shared_ptr<WBShareItem>& mThreadShareItem() const { return mThreadShareItem_; }

  // Kept for subclasses; nothing in the reader asks them.
  void showTopTollbar() {}
  void hideTopTollbar() {}
  virtual bool needSegControl() { return true; }
  virtual std::optional<UIImage> getNavigationBarImage() { return std::nullopt; }
  // The outcome of a reply: the editor tells the user itself, the reader does nothing.
  virtual void replyResult(const ObjectPtr& result) { (void)result; }
  virtual std::optional<UIColor> replyViewControlNavigationColor() { return std::nullopt; }

 protected:
  // Runs a step of the reader after `seconds`, cancelling a pending call of the same step.
  void performStep(double seconds, const char* selector, void (ThreadViewController::*step)());
  void cancelStep(const char* selector);
  std::shared_ptr<ThreadViewController> selfPtr();
  ThreadPageComposer composer();
  // Evaluates a statement in the page (nothing without a web view).
  std::string evaluate(const std::string& statement);

 private:
  void buildCoverView();
  void observeSettings();
  void stopObservingSettings();
  void settingChanged(const std::string& key);
  // The header of a page that is loading, the cover, then the request of `url`.
  void loadPageLink(const std::string& url);
  // A failed load's text (HTML) in place of the posts.
  void showLoadFailure(const std::string& html);

  int32_t htmlType_ = kThreadHtmlNothing;
  BBSItemPtr mBBSItem_;
  std::shared_ptr<UIImageView> logoView_;
  std::shared_ptr<UIActivityIndicatorView> activeView_;
  std::shared_ptr<UILabel> indicatorLabel_;
  std::shared_ptr<BBSLink> nextLinks_;
  int32_t loadingPage_ = 1;
  // The page whose loading header is due (0: none).
  int64_t dueLoadingPage_ = 0;
  OptString posterName_;
  UIViewPtr coverView_;
  std::optional<std::string> currentURL_;
  int32_t viewType_ = kThreadViewAllPosts;
  std::shared_ptr<BBSPost> poster_;
  std::vector<std::shared_ptr<BBSPost>> postList_;
  bool successLoad_ = false;
  std::shared_ptr<BBSContentParser> contentParser_;
  uint8_t loadStatus_ = kThreadLoadRequested;
  bool isViewThere_ = false;
  bool isPushOtherViewController_ = false;
  bool showToolbar_ = false;
  bool inNavBarHide_ = false;
  std::shared_ptr<KWWebView> webView_;
  UIViewPtr whiteToolbar_;
  UIStatusBarStyle preStatusBarStyle_ = UIStatusBarStyle::Default;
  int32_t filterCounts_ = 0;
  std::string nativeAdsHtml_;
  std::string nativeAdsHtmlGdt_;
  bool observingSettings_ = false;
  // The template's load is under way (its end opens the thread).
  bool templateLoading_ = false;

  // ---- Ads ----
  // The ad centre's banner container (null without a centre or a container).
  static UIViewPtr bannerContainer();
  // Hiding the bars: the banner rises from the bottom edge in place of the bottom bar when
  // one is loaded; NO (nothing done) otherwise.
  bool liftBannerInPlaceOfBar();
  void observeBanner();
  // The native-ad objects let go: controller and delegate cleared, updates stopped.
  void releaseNativeAds();
  std::shared_ptr<IMNativeExtendedServices> nativeAds_;
  std::shared_ptr<GDTNativeAdExtendedServices> nativeGDTAds_;

  // ---- Command links, gestures and hand-offs ----
  // The link alert for an address of the page (resolved against the thread's).
  void showLinkAlert(const std::string& url);
  // The page parser (or a bare one of parserClass) takes the address for a smiley.
  bool isEmotionPhoto(const std::string& address);
  // The in-app browser for the address, set up (null when its class is not known).
  std::shared_ptr<InsideWebViewController> makeInsideWebBrowser(
      const std::string& url, const std::optional<std::string>& ref,
      std::optional<std::vector<HttpCookie>> cookies, bool pcUserAgent);
  // On systems before 7: a hold recogniser on the page, reporting to the web view.
  void installHoldGesture();
  // Pushes `screen` when the reader is in a navigation stack; NO when it is not.
  bool pushOtherViewController(const UIViewControllerPtr& screen);
  std::optional<std::string> saveImageURL_;
  std::optional<std::string> openURL_;
  std::optional<std::string> shouldPushImageURL_;
  CGPoint touchOnWeb_{};
  std::shared_ptr<BBSPost> mReplyPost_;

  // The menus: the tool panel and the page menu while shown, the page menu's lift for the
  // keyboard, the page menu open when a rotation began, the last share item.
  std::shared_ptr<ThreadToolBar> toolPanel_;
  std::shared_ptr<MenuView> choosePageMenu_;
  double pageMenuOffset_ = 0;
  bool isPreShowPageMenu_ = false;
  std::shared_ptr<WBShareItem> mThreadShareItem_;
};

}  // namespace qimu
