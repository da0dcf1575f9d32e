#pragma once
// InsideWebViewController: the application's small web browser. It opens one address, the
// first request optionally carrying a referrer, a set of cookies (one "Cookie" header) and the
// desktop browser's User-Agent, and then lets the user go back and forward, reload, copy the
// address, open it in the system browser, and use a selection menu (copy, keep as a common
// phrase, search the web for the selected text).
//
// Built from the interface file "InsideWebViewController": its own top bar with the title and
// a close button, the web view, and the bottom toolbar (back, forward, reload, the address
// sheet). Callers set the address and the options before the screen is shown, then present
// it modally or push it (the top bar then gives way to the navigation bar).
//
// With the desktop agent chosen the screen holds the process-wide User-Agent forcing
// (KWMutableURLRequest) from loading its view until it goes away, so the page's own loads in
// the web view present the desktop agent too; holds are counted, so browsers open at once
// do not take the agent from one another.
//
// Loading indicator: the loads the web view starts (a page with frames starts several) and
// ends are counted; a spinner is up while some are open. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kw_progress_view_controller.h"
#include "kit/kw_web_view.h"
#include "kit/navigation_view.h"
#include "platform/net/http_cookie.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_menu_controller.h"
#include "platform/ui/ui_toolbar.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

class InsideWebViewController : public KWProgressViewController,
                                public UIWebViewDelegate,
                                public UIActionSheetDelegate,
                                public KWWebDelegate {
 public:
  static constexpr char kInterfaceFile[] = "InsideWebViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // The tags of the interface file's views.
  enum : long {
    kTopBarTag = 41101,
    kTitleLabelTag,
    kCloseButtonTag,
    kWebViewTag,
    kToolbarTag,
  };
  // The toolbar's items, left to right (flexible spaces between them).
  enum ToolbarItem : size_t { kBackItem = 0, kNextItem = 2, kReloadItem = 4, kSheetItem = 6 };

  static constexpr char kTitle[] = "丘禾阅读";
  static constexpr char kPullUpText[] = "松开重新下载...";
  static constexpr char kPullDownText[] = "下拉重新下载...";
  static constexpr double kSliderMargin = 10;
  static constexpr double kStatusBarOffset = 20;
  // A failed load is reported this long after it failed (a cancelled one never).
  static constexpr double kErrorAlertDelay = 0.3;
  // The address sheet.
  static constexpr char kCopyLinkTitle[] = "复制链接";
  static constexpr char kOpenInSafariTitle[] = "在Safari打开";
  static constexpr char kCancelTitle[] = "取消";
  // The selection menu.
  static constexpr char kCopyTitle[] = "拷贝";
  static constexpr char kFavorTitle[] = "收藏";
  static constexpr char kSearchTitle[] = "搜索";
  static constexpr char kCopyAction[] = "customMenuCopy:";
  static constexpr char kFavorAction[] = "customMenuFavorToPosterList:";
  static constexpr char kSearchAction[] = "customMenuBaiDuTextSearch:";
  static constexpr char kCopiedText[] = "拷贝到剪切板成功！";

  // `initWithNibName:bundle:` with the screen's interface file; autoUserAgent is YES.
  InsideWebViewController() : InsideWebViewController(kInterfaceFile) {}
  explicit InsideWebViewController(std::string nibName);
  ~InsideWebViewController() override;

  std::string className() const override { return "InsideWebViewController"; }

  // ---- Set before the screen is shown ----
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  // The first request's "Referer".
  const std::optional<std::string>& urlRef() const { return urlRef_; }
  void setUrlRef(std::optional<std::string> ref) { urlRef_ = std::move(ref); }
  // The first request's cookies, in order, sent as one "Cookie" header.
  const std::vector<HttpCookie>& mDefaultCookies() const { return mDefaultCookies_; }
  void setMDefaultCookies(std::vector<HttpCookie> cookies) { mDefaultCookies_ = std::move(cookies); }
  // The desktop browser's User-Agent for the first request and the page's own loads.
  bool mPCUserAgent() const { return mPCUserAgent_; }
  void setMPCUserAgent(bool on) { mPCUserAgent_ = on; }
  // When YES as the view loads, mPCUserAgent is turned on.
  bool autoUserAgent() const { return autoUserAgent_; }
  void setAutoUserAgent(bool on) { autoUserAgent_ = on; }

  // The desktop browser's User-Agent.
  std::string pcUserAgent() const;

  // ---- Browsing ----
  // Loads the address with the first request's headers (User-Agent, Cookie, Referer); NO,
  // loading nothing, when no request can be made for it.
  bool gotoURL(const std::string& address);
  void prePage(const ObjectPtr& sender);
  void nextPage(const ObjectPtr& sender);
  // Stops a load in progress, starts counting again from 0 and reloads (the first address
  // again, with its headers, while no page has come yet).
  void reflush(const ObjectPtr& sender);
  // The address sheet: copy the address, open it in the system browser.
  void saveAction(const ObjectPtr& sender);

  // ---- Selection menu ----
  bool haveCustomWebViewMenu() const { return true; }
  bool isWordSearch() const { return true; }
  std::vector<UIMenuItem> customWebViewMenuItems() const;
  void addCustomWebViewMenu();
  void removeCustomWebViewMenu();
  void customMenuCopy(const ObjectPtr& sender);
  void customMenuFavorToPosterList(const ObjectPtr& sender);
  void customMenuBaiDuTextSearch(const ObjectPtr& sender);
  // The web view's own editing commands are refused; the menu's items are this screen's.
  bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override;

  // ---- Loading indicator ----
  uint32_t startCounts() const { return startCounts_; }
  uint32_t endCounts() const { return endCounts_; }
  // The spinner while loads are open; none, stopped and out of the view, when all ended.
  void updateLoadingIndicator();
  // The spinner (made on first use), centred on the view and in front; hidden and removed.
  void showMBActive() override;
  void hideMBActive() override;
  CGRect MBFrame() override;

  // ---- Controller chain ----
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override;
  void handleStatusBackgroundViewAtViewDidLoad() override;
  void handleCustomTopViewAtViewDidLoad() override;
  void updateStatusBarFinished() override;

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Web view ----
  using UIWebViewDelegate::webView;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override;
  void webViewDidStartLoad(UIWebView& webView) override;
  void webViewDidFinishLoad(UIWebView& webView) override;
  void webView(UIWebView& webView, const Error& error) override;

  // ---- Address sheet ----
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;

  // ---- Views (null before the view is loaded) ----
  const std::shared_ptr<KWWebView>& webView() const { return webView_; }
  const std::shared_ptr<NavigationView>& mNavigationView() const { return mNavigationView_; }
  const std::shared_ptr<UILabel>& mTopTitleLabel() const { return mTopTitleLabel_; }
  const std::shared_ptr<UIBarButtonItem>& mBarBtnBackItem() const { return mBarBtnBackItem_; }
  const std::shared_ptr<UIBarButtonItem>& mBarBtnNextItem() const { return mBarBtnNextItem_; }
  const std::shared_ptr<UIToolbar>& mNavToolBar() const { return mNavToolBar_; }
  const std::shared_ptr<UIActivityIndicatorView>& mActivityView() const { return mActivityView_; }
  // The address sheet while it is up.
  const std::shared_ptr<UIActionSheet>& addressSheet() const { return addressSheet_; }

 private:
  std::shared_ptr<InsideWebViewController> selfPtr();
  // The address of the page shown: its request's main-document address.
  std::optional<URL> currentAddress() const;
  std::string selectedText() const;
  void wireToolbar();

  std::optional<std::string> url_;
  std::optional<std::string> urlRef_;
  std::vector<HttpCookie> mDefaultCookies_;
  bool mPCUserAgent_ = false;
  bool autoUserAgent_ = true;
  uint32_t startCounts_ = 0;
  uint32_t endCounts_ = 0;
  // A reload stopped a load whose cancellation is still to be reported: that end belongs to
  // the loads counted before the reload and is not counted again.
  uint32_t cancelledEndsToSkip_ = 0;
  // This screen holds the desktop User-Agent forcing.
  bool holdsUserAgent_ = false;
  bool madeStatusBarBackground_ = false;

  std::shared_ptr<KWWebView> webView_;
  std::shared_ptr<NavigationView> mNavigationView_;
  std::shared_ptr<UILabel> mTopTitleLabel_;
  std::shared_ptr<UIBarButtonItem> mBarBtnBackItem_;
  std::shared_ptr<UIBarButtonItem> mBarBtnNextItem_;
  std::shared_ptr<UIToolbar> mNavToolBar_;
  std::shared_ptr<UIActivityIndicatorView> mActivityView_;
  std::shared_ptr<UIActionSheet> addressSheet_;
};

}  // namespace qimu
