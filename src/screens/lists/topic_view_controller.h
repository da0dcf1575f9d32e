#pragma once
// TopicViewController: the one engine behind every paged list of the forum (a board's
// topics, an area's boards, the union ranking and a union's threads, a member's threads, the
// hot list, search results). It fetches the first page of `topicURL`, hands the bytes to the
// parser class its hook names, shows the rows in its table, loads further pages when the
// load-more row is tapped, merges and filters what arrives, keeps the first page in a cache in
// the user defaults (a fallback when a load fails or yields nothing), mixes native-ad rows in,
// and opens the thread reader for a tapped row. List screens are subclasses that override
// only the hooks that differ; the engine alone is never shown with its default hooks.
//
// States: idle; refreshing (the base's loading state, mRequestFlag 1, pull header open);
// next page asked (loadingMore set until parseNext runs); next page loading (mRequestFlag 2);
// back to idle in loadStop or requestFailed. A response for a request that is no longer the
// current one is ignored, so a late page never lands in a switched list.
//
// Main thread. Steps are chained by delayed calls (0 s and 0.01 s), all cancelled when the
// screen goes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/collections/ordered_dictionary.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/parse/bbs_topic_parser.h"
#include "kit/navigtion_title_button.h"
#include "kit/pull_refresh_table_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/popover_menu_view.h"
#include "platform/ui/ui_button.h"
#include "screens/lists/double_item_cell.h"

namespace qimu {

class PicItemCell;
class UIBarButtonItem;
class UINavigationController;
class UINavigationItem;

class TopicViewController : public PullRefreshTableViewController, public DoubleItemCellDelegate {
 public:
  static constexpr char kInterfaceFile[] = "TopicViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // Rows: ordinary, minimum, pinned and load-more rows; the picture row.
  static constexpr double kRowHeight = 70;
  static constexpr double kPicRowHeight = 180;
  static constexpr double kPinnedHeaderHeight = 22;
  static constexpr double kPinnedHeaderWidth = 320;
  static constexpr double kBarButtonSide = 40;
  // Ad rows: at least this many rows apart.
  static constexpr long kMinimumAdSpacing = 15;
  // Message of a page that gave no rows.
  static constexpr char kNoUpdateMessage[] = "无更新数据";
  // Kinds of the running request (mRequestFlag).
  static constexpr unsigned kFirstPageRequest = 1;
  static constexpr unsigned kNextPageRequest = 2;

  // Bare (the class registry's); the interface file comes with initWithNibName.
  TopicViewController() = default;
  explicit TopicViewController(std::string nibName);
  ~TopicViewController() override;
  std::string className() const override { return "TopicViewController"; }

  // ---- Hooks ----
  virtual std::string parserClass() { return "BBSTopicParser"; }
  bool isSetRequestAcceptEncodingSDCH() override { return true; }
  bool requestReadsPage() override { return true; }
  // The login centre's cookies (the settings' answer).
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() override;
  virtual bool needCacheTopic() { return false; }
  // The screen's title.
  virtual OptString cacheTopicKey();
  virtual bool isFilterSameItem() { return false; }
  virtual void initParser(BBSTopicParser& parser) { (void)parser; }
  virtual void willReloadItems() {}
  virtual void doSupTopicParse(BBSTopicParser& parser);
  virtual void doCustomParse(BBSTopicParser& parser) { (void)parser; }
  // Saves the cache after a successful refresh.
  virtual void downloadPaserDataState(bool success);
  virtual std::string itemCellClass() { return "ItemCell"; }
  virtual void configureCell(UITableViewCell& cell) { (void)cell; }
  virtual bool needDoubleCell() { return false; }
  virtual bool needTopPicCell() { return !bbsPicItems_.empty(); }
  virtual std::string topPicCellClass() { return "PicItemCell"; }
  virtual void configurePicCell(PicItemCell& cell) { (void)cell; }
  virtual double normalCellHeight(const NSIndexPath& indexPath) {
    (void)indexPath;
    return kRowHeight;
  }
  virtual double normalCellHeight(const NSIndexPath& indexPath, double width) {
    (void)width;
    return normalCellHeight(indexPath);
  }
  virtual double normalMinCellHeight() { return kRowHeight; }
  virtual double topCellHeight() { return kRowHeight; }
  virtual double moreCellHeight() { return kRowHeight; }
  virtual double topPicCellHeight() { return kPicRowHeight; }
  virtual bool hasTitleSwitchView() { return false; }
  virtual void initTopicList() {}
  // The selected title of the title menu, else the screen's title.
  virtual OptString navTitleViewText();
  virtual bool hasWeather() { return false; }
  virtual bool needAddImagBackButton() { return true; }
  virtual bool hasPostThread() { return false; }
  virtual ObjectPtr postThreadObject() { return nullptr; }
  virtual bool haveFavorBtn() { return false; }
  virtual bool isFavor() { return false; }
  virtual void favorChanged(const ObjectPtr& sender) { (void)sender; }
  virtual bool isRequestTopCellAd() { return true; }
  virtual bool enableItemsShowAd() { return true; }
  virtual void clearNativeAd() {}
  // "ThreadViewController_iPhone" when that class exists, else "ThreadViewController".
  virtual std::string ThreadViewControllerClass();
  // A reader of that class from the interface file "ThreadViewController".
  virtual UIViewControllerPtr getThreadViewController();
  // The tab bar controller's navigation controller when the screen sits in a tab, else the
  // screen's own.
  virtual UINavigationController* getNavigationController();
  // Hands the item to a new reader and pushes it; NO when either is missing.
  virtual bool willPresendThreadWithItem(const ObjectPtr& item);
  // `tableView:accessoryButtonTappedForRowWithIndexPath:`, reached through
  // checkTableViewCellButtonTapped: nothing in the engine.
  void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override {
    (void)tableView;
    (void)indexPath;
  }
  // The cookies list responses set are not kept.
  void responseRequestCookies(const std::vector<HttpCookie>& cookies) override { (void)cookies; }

  // ---- Loading ----
  void refresh() override;
  void parseTopic();
  // Asks for the next page (the argument is ignored).
  void loadMoreMessage(const ObjectPtr& sender);
  void parseNext();
  void loadStop();
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;
  // A new parser of parserClass over the bytes, told the page it reads; null when none.
  std::shared_ptr<BBSTopicParser> parserFroData(const Data& data);
  bool isReflushRequest() const { return mRequestFlag_ == kFirstPageRequest; }
  bool isNextPageRequest() const { return mRequestFlag_ == kNextPageRequest; }
  void finishLoadMore(MoreCell* cell);
  void removeMessageFromItems(const ObjectPtr& item);
  // Empties the rows (the displayed list is emptied, not dropped).
  void cleanContents();
  // One table reload on the next turn of the run loop, however often asked.
  void updateListView();
  void setupDoubleItem();
  bool isExistItem(const ObjectPtr& item, const std::vector<ObjectPtr>& list) const;

  // ---- Cache ----
  void saveCacheTopic();
  void loadCacheTopic();
  // The key text: cacheTopicKey when not empty, else topicURL; nothing without both.
  OptString inter_cacheTopicKey();
  std::string itemsCacheKey();
  std::string subTopicCacheKey();

  // ---- Table ----
  bool moreMessage();
  long dataSourceNumberOfRows();
  long numberOfRows();
  bool needTopCell();
  bool hasTopCell();
  // The row's index among the displayed rows (the picture row takes row 0).
  long dataIndexForRow(long row);
  long numberOfSectionsInTableView(UITableView& tableView) override;
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(UITableView& tableView,
                                                          long section) override;
  UIViewPtr tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  void onDoubleItemClick(const BBSItemPtr& item, DoubleItemCell& cell) override;
  void refreshPresendItemCell(UITableViewCell& cell);
  std::shared_ptr<MoreCell> defaultMoreCell(UITableView& tableView);
  // The action cells attach to their buttons: the row under the touch gets
  // tableView:accessoryButtonTappedForRowWithIndexPath:.
  void checkTableViewCellButtonTapped(const ObjectPtr& sender, UIEvent* event);
  // Attaches checkTableViewCellButtonTapped to a button (touch up inside).
  void attachCellButton(UIButton& button);

  // ---- Native-ad rows ----
  void initNavtivAd();
  void reloadNativeAd();
  bool enableTopCellAd();
  long adCellSetoff();
  long adCellCount();
  void resetItemsAdDataSource();
  void natvieAdsNotification(const Notification& notification);

  // ---- Navigation bar ----
  void viewDidLoad() override;
  void viewDidLoad_Loading();
  void viewWillAppear(bool animated) override;
  void kw_viewWillAppear(bool animated) override;
  // The navigation item the bar shows for this screen: the tab bar controller's when the
  // screen sits in a tab, else its own.
  std::shared_ptr<UINavigationItem> currentNavigationItem();
  virtual void addRightFavorItem();
  virtual void updateFavorButtonState();
  void postThread(const ObjectPtr& sender);
  std::shared_ptr<UIBarButtonItem> getWeatherItem();
  void gotoWeatherController(const ObjectPtr& sender);
  void DidDissModalViewController(UIViewController& controller) override;

  // ---- Title menu and pinned section ----
  void switchTopicAction(const ObjectPtr& sender);
  void popoverViewDidSelectItemAtIndex(long index);
  void dismissPopView(bool animated);
  void revertTitleSection(const ObjectPtr& sender);
  void switchTopTile();
  void headerTap(const ObjectPtr& header);

  // ---- Channels ----
  Array getSectionArray() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;

  void updateBackground() override;
  void addObservers() override;
  void removeObservers() override;

  // ---- Fields ----
  const OptString& topicURL() const { return topicURL_; }
  void setTopicURL(OptString url) { topicURL_ = std::move(url); }
  const std::shared_ptr<BBSLink>& linkInfo() const { return linkInfo_; }
  void setLinkInfo(std::shared_ptr<BBSLink> link) { linkInfo_ = std::move(link); }
  // Nullopt before the first load starts.
  std::optional<std::vector<ObjectPtr>>& items() { return items_; }
  std::optional<std::vector<ObjectPtr>>& topItems() { return topItems_; }
  std::vector<std::shared_ptr<BBSPicItem>>& bbsPicItems() { return bbsPicItems_; }
  const std::vector<ObjectPtr>& itemsNativeDataSource() const { return itemsNativeDataSource_; }
  // Two-column rows: one item (a wide row) or an array of one or two.
  const std::optional<std::vector<Value>>& cellArray() const { return cellArray_; }
  bool loadingMore() const { return loadingMore_; }
  int loadingPage() const { return loadingPage_; }
  void setLoadingPage(int page) { loadingPage_ = page; }
  unsigned mRequestFlag() const { return mRequestFlag_; }
  bool showTopItem() const { return showTopItem_; }
  bool expandTop() const { return expandTop_; }
  const std::shared_ptr<OrderedDictionary>& subTopicDict() const { return subTopicDict_; }
  void setSubTopicDict(std::shared_ptr<OrderedDictionary> dict) { subTopicDict_ = std::move(dict); }
  OrderedDictionary& mTopicListDict() { return mTopicListDict_; }
  long mTopicSelectedIndex() const { return mTopicSelectedIndex_; }
  const std::shared_ptr<NavigtionTitleButton>& mNavTopicSwitchBtn() const {
    return mNavTopicSwitchBtn_;
  }
  bool showTopicSwitch() const { return showTopicSwitch_; }
  const std::shared_ptr<PopoverMenuView>& popSwitchView() const { return popSwitchView_; }
  const std::shared_ptr<UIBarButtonItem>& mWeatherTitleItem() const { return mWeatherTitleItem_; }
  const std::shared_ptr<UIButton>& favorButton() const { return favorButton_; }
  const std::shared_ptr<UIButton>& writeButton() const { return writeButton_; }

 protected:
  std::shared_ptr<TopicViewController> topicSelf();
  // The object shown in a row of the ordinary section (the pinned section's in section 0 when
  // shown): an item, an ad placeholder or a two-column element; null out of range.
  ObjectPtr displayedObjectAt(long dataIndex);
  void scheduleStartLoading(double delay);
  // The first page's URL for the cache key's digest.
  std::string topicURLDigest();
  // The picture row's background, after the theme changed or the row came back.
  void updatePicCellBackgroud();

 private:
  void handleParsedPage(BBSTopicParser* parser);
  UITableViewCellPtr itemCellForRow(UITableView& tableView, long dataIndex);
  UITableViewCellPtr adCellForRow(UITableView& tableView, long adIndex);
  UITableViewCellPtr doubleCellForRow(UITableView& tableView, long dataIndex);

  OptString topicURL_;
  std::shared_ptr<BBSLink> linkInfo_;
  std::optional<std::vector<ObjectPtr>> items_;
  std::optional<std::vector<ObjectPtr>> topItems_;
  std::vector<std::shared_ptr<BBSPicItem>> bbsPicItems_;
  std::vector<ObjectPtr> itemsNativeDataSource_;
  std::optional<std::vector<Value>> cellArray_;
  bool loadingMore_ = false;
  int loadingPage_ = 0;
  unsigned mRequestFlag_ = 0;
  bool showTopItem_ = false;
  bool expandTop_ = false;
  std::shared_ptr<OrderedDictionary> subTopicDict_;
  OrderedDictionary mTopicListDict_;
  long mTopicSelectedIndex_ = 0;
  std::shared_ptr<NavigtionTitleButton> mNavTopicSwitchBtn_;
  bool showTopicSwitch_ = false;
  std::shared_ptr<PopoverMenuView> popSwitchView_;
  std::shared_ptr<UIBarButtonItem> mWeatherTitleItem_;
  std::shared_ptr<UIButton> favorButton_;
  std::shared_ptr<UIButton> writeButton_;
  ObserverToken nativeAdsObserver_;
};

}  // namespace qimu
