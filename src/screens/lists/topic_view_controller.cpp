// The topic list engine: loading, paging, merging, the list cache and the native-ad rows.
#include "screens/lists/topic_view_controller.h"

#include <algorithm>

#include "common/text/nsstring_filter.h"
#include "engine/app/ad_center_services.h"
#include "engine/app/native_ad_row_services.h"
#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/http_request.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_table_view.h"
#include "screens/lists/list_rows_parser.h"

namespace qimu {

namespace {

// The list screens' interface file: a table over the whole view.
std::vector<ObjectPtr> buildTopicListInterface() {
  // Both views start at the screen's size, and their flexible masks let them follow the real size
  // once the root is placed in a container.
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto table = std::make_shared<UITableView>(bounds);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  root->addSubview(table);
  return {root};
}

// The two heads differ, so the rows and the sub-board dictionary of one list land in separate
// user-defaults entries even though both keys are built on the same text.
constexpr char kItemsCacheFormatHead[] = "_topic_cache_key_";
constexpr char kSubTopicCacheFormatHead[] = "_sub_topic_cache_key_";

// Only logs. An archive that can't be written or read costs the list its cache, never its loading.
void logArchiveFailure(const std::string& key, const std::string& reason) {
  qlog("NSException :" + key + ", " + reason);
}

}  // namespace

std::vector<ObjectPtr> TopicViewController::interfaceFileObjects() {
  return buildTopicListInterface();
}

TopicViewController::TopicViewController(std::string nibName)
    : PullRefreshTableViewController(std::move(nibName)) {}

TopicViewController::~TopicViewController() {
  clearNativeAd();
  // Delayed calls are registered under this object's address. Their weak pointers would already do
  // nothing, and cancelling also removes the entries from the run loop.
  RunLoop::main().cancelPerforms(this);
  if (popSwitchView_) popSwitchView_->dismiss(false);
}

// Null while no shared pointer owns the screen, as in its constructor and destructor. Blocks built
// from that null pointer simply do nothing when they run.
std::shared_ptr<TopicViewController> TopicViewController::topicSelf() {
  return std::dynamic_pointer_cast<TopicViewController>(weak_from_this().lock());
}

std::optional<std::vector<HttpCookie>> TopicViewController::requestUseCustomCookies() {
  return Settings::defaultSetting()->requestUseCustomCookies();
}

OptString TopicViewController::cacheTopicKey() { return title(); }

// ---- Loading ----

void TopicViewController::viewDidLoad_Loading() {
  // An engaged items_ marks a list whose first load was already started, so a view that loads
  // again shows the rows it has and asks for nothing.
  if (items_) {
    if (tableView()) tableView()->reloadData();
    return;
  }
  expandTop_ = true;
  items_.emplace();
  topItems_.emplace();
  startUserReflushEvent();
  scheduleStartLoading(0.01);
}

// The block holds the screen weakly, so a pending start doesn't keep a closed screen alive.
void TopicViewController::scheduleStartLoading(double delay) {
  std::weak_ptr<TopicViewController> weak = topicSelf();
  RunLoop::main().performAfter(delay, this, "startLoading", [weak] {
    if (auto screen = weak.lock()) screen->startLoading();
  });
}

void TopicViewController::refresh() {
  // parserFroData tells the parser this number, so it must be back at 1 before the first page
  // arrives.
  loadingPage_ = 1;
  removeErrorPage();
  if (loadingMore_) stopLoading();
  // Without this, parseNext could still follow the next-page link of the rows about to be
  // replaced.
  linkInfo_ = nullptr;
  std::weak_ptr<TopicViewController> weak = topicSelf();
  RunLoop::main().performAfter(0, this, "parseTopic", [weak] {
    if (auto screen = weak.lock()) screen->parseTopic();
  });
}

void TopicViewController::parseTopic() {
  if (!topicURL_) {
    // With no URL, or when the request can't start, no response will come to end the loading
    // state, so it is ended here.
    stopLoading();
    return;
  }
  mRequestFlag_ = kFirstPageRequest;
  if (!startURLRequest(requestURLFormat(*topicURL_))) stopLoading();
}

void TopicViewController::loadMoreMessage(const ObjectPtr&) {
  // Drops a tap while a refresh runs or another next-page call is pending. The flag set below
  // covers the gap until parseNext runs.
  if (loadingMore_ || isLoading()) return;
  loadingMore_ = true;
  qlog("loading more...");
  std::weak_ptr<TopicViewController> weak = topicSelf();
  RunLoop::main().performAfter(0, this, "parseNext", [weak] {
    if (auto screen = weak.lock()) screen->parseNext();
  });
}

// Follows the next-page link the last parsed page left in linkInfo_. Without a link nothing is
// requested, and the closing lines just return the list to idle.
void TopicViewController::parseNext() {
  if (linkInfo_ && linkInfo_->nextPageLink) {
    const unsigned previous = mRequestFlag_;
    mRequestFlag_ = kNextPageRequest;
    std::optional<URL> url = requestURLFormat(*linkInfo_->nextPageLink);
    if (url) {
      startUserReflushEvent();
      if (!startURLRequest(url)) stopLoading();
    } else {
      // No request was started, so the kind goes back to that of the last real one and
      // isReflushRequest and isNextPageRequest keep describing it.
      mRequestFlag_ = previous;
    }
  }
  stopLoading();
  loadingMore_ = false;
}

void TopicViewController::loadStop() {
  // Only a refresh updates the time of the last refresh; a further page arrives outside the
  // loading state and leaves it alone.
  if (isLoading()) {
    stopLoading();
    updateLastRefresh();
  }
  loadingMore_ = false;
  updateListView();
}

// Null when the registry can't make a BBSTopicParser of that class or the parser refuses the
// bytes. handleParsedPage accepts null and treats it as a page without rows.
std::shared_ptr<BBSTopicParser> TopicViewController::parserFroData(const Data& data) {
  auto parser = ClassRegistry::shared().createAs<BBSTopicParser>(parserClass());
  if (!parser || !parser->initWithGBKData(data)) return nullptr;
  parser->setCurrentPage(loadingPage_);
  return parser;
}

// A linear scan using isEqual, so separately parsed copies of one thread can match. A null item
// never counts as present.
bool TopicViewController::isExistItem(const ObjectPtr& item,
                                      const std::vector<ObjectPtr>& list) const {
  if (!item) return false;
  return std::any_of(list.begin(), list.end(),
                     [&](const ObjectPtr& listed) { return listed && item->isEqual(*listed); });
}

void TopicViewController::requestFinished(HttpRequest& request) {
  // Compares request identity, so the late answer to a replaced request is dropped before it can
  // touch rows, links or flags.
  if (&request != mURLRequest().get()) return;
  std::shared_ptr<BBSTopicParser> parser;
  if (SharedData body = NeedResponseData(request)) parser = parserFroData(*body);
  if (parser) {
    // The page address and the subclass's settings must be in place before handleParsedPage asks
    // the parser for rows.
    parser->setMHtmlUrl(request.url().absoluteString());
    initParser(*parser);
  }
  handleParsedPage(parser.get());
}

void TopicViewController::handleParsedPage(BBSTopicParser* parser) {
  if (!items_) items_.emplace();
  if (!topItems_) topItems_.emplace();
  // The loading state decides between replacing and appending: a refresh empties the lists first,
  // a next page adds to them. Pictures are therefore taken from a refresh only.
  if (isLoading()) {
    bbsPicItems_.clear();
    items_->clear();
    topItems_->clear();
    willReloadItems();
    updateListView();
    if (parser) {
      if (auto pictures = parser->getAllPicItems()) {
        bbsPicItems_.insert(bbsPicItems_.end(), pictures->begin(), pictures->end());
      }
    }
  }
  // Replaced on every page. A null parser clears the link, which also ends paging until a later
  // page supplies one.
  linkInfo_ = parser ? parser->getLinkInfo() : nullptr;
  std::vector<ObjectPtr> arrived;
  if (parser) {
    // List parsers can return rows that aren't threads, so they are asked through getAllRows;
    // other parsers give their thread items.
    if (auto* rows = dynamic_cast<ListRowsParser*>(parser)) {
      if (auto all = rows->getAllRows()) arrived = std::move(*all);
    } else if (auto all = parser->getAllItems()) {
      arrived.assign(all->begin(), all->end());
    }
  }
  for (const ObjectPtr& item : arrived) {
    if (!item) continue;
    auto thread = std::dynamic_pointer_cast<BBSItem>(item);
    // Rows that aren't threads count as ordinary. Duplicates are sought only in the target list,
    // which already includes rows added earlier from this same page.
    std::vector<ObjectPtr>& target = thread && thread->isTopItem() ? *topItems_ : *items_;
    if (isFilterSameItem() && isExistItem(item, target)) continue;
    target.push_back(item);
  }
  if (parser) {
    doSupTopicParse(*parser);
    doCustomParse(*parser);
  }
  if (!items_->empty()) {
    if (parser && arrived.empty()) showStatusBarMessage(Value(kNoUpdateMessage));
    // The pairs must be rebuilt whenever items_ grows, because a former last row standing alone
    // may now get a partner.
    setupDoubleItem();
  } else {
    showStatusBarMessage(Value(kNoUpdateMessage));
    loadCacheTopic();
  }
  // Counts pages that brought rows, even if the filter dropped them all. After a first page with
  // rows the number is 2, which the next parser is told; an empty page leaves it unchanged.
  if (!arrived.empty()) ++loadingPage_;
  // Must come before loadStop: the cache is saved only in the loading state, which loadStop ends.
  downloadPaserDataState(!arrived.empty());
  loadStop();
}

void TopicViewController::requestFailed(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  if (isLoading()) stopLoading();
  loadingMore_ = false;
  // Rows already shown survive a failed load; the cache steps in only when there are none.
  if (!items_ || items_->empty()) loadCacheTopic();
  downloadPaserDataState(false);
  updateListView();
  loadErrorPage();
}

void TopicViewController::downloadPaserDataState(bool success) {
  // The loading state limits this save to a refresh, so further pages don't rewrite the cache.
  if (success && isLoading()) saveCacheTopic();
}

void TopicViewController::finishLoadMore(MoreCell* cell) {
  loadingMore_ = false;
  if (cell) cell->stopLoad();
}

void TopicViewController::removeMessageFromItems(const ObjectPtr& item) {
  if (!items_ || !item) return;
  // Matches the very same object, not an equal one, so the caller must pass the pointer taken from
  // the list.
  auto found = std::find_if(items_->begin(), items_->end(),
                            [&](const ObjectPtr& listed) { return listed == item; });
  if (found == items_->end()) return;
  items_->erase(found);
  if (tableView()) tableView()->reloadData();
  saveCacheTopic();
}

// The optionals stay engaged, so viewDidLoad_Loading still sees a started list.
void TopicViewController::cleanContents() {
  if (items_) items_->clear();
  if (topItems_) topItems_->clear();
  if (cellArray_) cellArray_->clear();
  bbsPicItems_.clear();
  itemsNativeDataSource_.clear();
}

void TopicViewController::updateListView() {
  // Dropping the pending reload first merges repeated calls: a refresh asks when it clears the
  // rows and again in loadStop, yet the table reloads once.
  RunLoop::main().cancelPerforms(this, "reloadData");
  std::weak_ptr<TopicViewController> weak = topicSelf();
  RunLoop::main().performAfter(0, this, "reloadData", [weak] {
    auto screen = weak.lock();
    if (screen && screen->tableView()) screen->tableView()->reloadData();
  });
}

// Walks the rows in order. A wide thread W followed by A, B and C gives W, [A, B], [C]; an odd
// last row stands alone in its array.
void TopicViewController::setupDoubleItem() {
  if (!needDoubleCell()) {
    cellArray_.reset();
    return;
  }
  cellArray_.emplace();
  const std::vector<ObjectPtr>& list = items_ ? *items_ : std::vector<ObjectPtr>{};
  for (size_t i = 0; i < list.size(); ++i) {
    auto thread = std::dynamic_pointer_cast<BBSItem>(list[i]);
    // A thread with no description, no date and an unknown reply count takes a whole row.
    if (thread && !thread->otherDes && !thread->postDateString &&
        thread->mReplyNumber() == kBBSItemUnknownReplyNumber) {
      cellArray_->push_back(Value(list[i]));
      continue;
    }
    Array pair{Value(list[i])};
    if (i + 1 < list.size()) pair.push_back(Value(list[++i]));
    cellArray_->push_back(Value(std::move(pair)));
  }
}

// ---- Sub-boards ----

void TopicViewController::doSupTopicParse(BBSTopicParser& parser) {
  // A filled dictionary is kept, so the channels stay in place while pages of a chosen sub-board
  // load.
  if (subTopicDict_ && subTopicDict_->count() > 0) {
    loadSection();
    return;
  }
  auto dict = std::make_shared<OrderedDictionary>();
  if (auto subs = parser.getTopicSubItem()) {
    for (const Value& entry : *subs) {
      const Dictionary* fields = entry.dictionary();
      if (!fields) continue;
      const std::string* name = fields->get("name").string();
      if (!name) continue;
      dict->setObject(fields->get("link"), *name);
    }
  }
  subTopicDict_ = dict;
  loadSection();
}

Array TopicViewController::getSectionArray() {
  Array names;
  if (!subTopicDict_) return names;
  // The order matters: didSelecteChannel uses the index of a name in this array to look up its
  // link in the same dictionary.
  for (const std::string& key : subTopicDict_->allKeys()) names.push_back(Value(key));
  return names;
}

void TopicViewController::didSelecteChannel(ChannelView&, long index) {
  if (!subTopicDict_ || index < 0 || static_cast<size_t>(index) >= subTopicDict_->count()) return;
  const Value& link = subTopicDict_->objectAtIndex(static_cast<size_t>(index));
  // An entry whose link isn't text leaves the current URL, and that list is loaded again.
  if (const std::string* text = link.string()) topicURL_ = *text;
  linkInfo_ = nullptr;
  cleanContents();
  if (tableView()) tableView()->reloadData();
  scheduleStartLoading(0.01);
}

// ---- Cache ----

OptString TopicViewController::inter_cacheTopicKey() {
  OptString key = cacheTopicKey();
  if (key && !key->empty()) return key;
  return topicURL_;
}

std::string TopicViewController::itemsCacheKey() {
  return kItemsCacheFormatHead + inter_cacheTopicKey().value_or("") + "_";
}

std::string TopicViewController::topicURLDigest() {
  return topicURL_ ? MD5String(*topicURL_) : std::string();
}

// The URL's digest is part of the key, so each address has its own sub-board entry even under one
// title.
std::string TopicViewController::subTopicCacheKey() {
  return kSubTopicCacheFormatHead + inter_cacheTopicKey().value_or("") + "_" + topicURLDigest();
}

void TopicViewController::saveCacheTopic() {
  // An empty list is never written, so it can't replace rows cached earlier.
  if (!needCacheTopic() || !inter_cacheTopicKey() || !items_ || items_->empty()) return;
  UserDefaults& defaults = UserDefaults::standard();
  Array list(items_->begin(), items_->end());
  if (Result<Data> data = archivedDataWithRootObject(Value(std::move(list)))) {
    defaults.setObject(Value(*data), itemsCacheKey());
  } else {
    logArchiveFailure(itemsCacheKey(), data.error().localizedDescription());
  }
  if (subTopicDict_) {
    if (std::optional<Data> data = subTopicDict_->archivedData()) {
      defaults.setObject(Value(*data), subTopicCacheKey());
    }
  } else {
    // Without a dictionary the old entry is removed, or loadCacheTopic would bring back outdated
    // sub-boards.
    defaults.removeObjectForKey(subTopicCacheKey());
  }
  defaults.synchronize();
}

void TopicViewController::loadCacheTopic() {
  if (!needCacheTopic() || !inter_cacheTopicKey()) return;
  UserDefaults& defaults = UserDefaults::standard();
  // Sub-boards are restored on their own, so the channels can appear even if the row archive is
  // missing or unreadable.
  if (std::optional<Data> data = defaults.dataForKey(subTopicCacheKey())) {
    if (auto dict = OrderedDictionary::OrderedDictionaryForUnarchivedData(*data)) {
      subTopicDict_ = dict;
      loadSection();
    } else {
      logArchiveFailure(subTopicCacheKey(), "not an ordered dictionary");
    }
  }
  std::optional<Data> data = defaults.dataForKey(itemsCacheKey());
  if (!data) return;
  Result<Value> root = unarchiveObjectWithData(*data);
  if (!root) {
    logArchiveFailure(itemsCacheKey(), root.error().localizedDescription());
    return;
  }
  const Array* list = root->array();
  if (!list) {
    logArchiveFailure(itemsCacheKey(), "not an array");
    return;
  }
  std::vector<ObjectPtr> cached;
  for (const Value& entry : *list) {
    if (ObjectPtr object = entry.object()) cached.push_back(std::move(object));
  }
  // Assigned only after the whole archive was read; the early returns above leave the present rows
  // untouched. Pinned threads aren't in the archive.
  items_ = std::move(cached);
  // The cached threads in the list's own layout: two-column lists pair them again.
  setupDoubleItem();
  if (tableView()) tableView()->reloadData();
}

// ---- Native-ad rows ----

void TopicViewController::initNavtivAd() {
  if (!isRequestTopCellAd()) return;
  if (auto center = AdCenterServices::defaultCenter()) center->loadNativeAds();
}

void TopicViewController::reloadNativeAd() { initNavtivAd(); }

bool TopicViewController::enableTopCellAd() {
  if (!isRequestTopCellAd() || !items_ || items_->empty()) return false;
  auto center = AdCenterServices::defaultCenter();
  return center && center->nativeAdReady();
}

// Twice the rows that fit on screen, but at least 15. A height of 700 holds 10 rows and gives 20;
// 480 holds 6.86, doubled and cut to 13, so 15 applies. The result is never zero, so adCellCount
// can divide by it.
long TopicViewController::adCellSetoff() {
  double larger = 0;
  if (UIViewPtr root = viewIfLoaded()) larger = std::max(larger, root->bounds().size.height / kRowHeight);
  if (tableView()) {
    larger = std::max(larger, tableView()->bounds().size.height / kRowHeight);
    larger = std::max(larger, static_cast<double>(tableView()->visibleCells().size()));
  }
  return std::max(kMinimumAdSpacing, static_cast<long>(larger * 2));
}

long TopicViewController::adCellCount() {
  const long count = items_ ? static_cast<long>(items_->size()) : 0;
  return std::max(1L, count / adCellSetoff());
}

// Works on a copy, so placeholders never enter items_ or the cache. With 45 rows and a spacing of
// 20 the count is 2, and ads go in at 0, 20 and 40. Positions include the ads already inserted,
// which leaves 19 rows between two ads.
void TopicViewController::resetItemsAdDataSource() {
  if (!items_) {
    itemsNativeDataSource_.clear();
    return;
  }
  itemsNativeDataSource_ = *items_;
  if (!enableTopCellAd() || !enableItemsShowAd()) return;
  const long spacing = adCellSetoff();
  const long count = adCellCount();
  for (long k = 0; k <= count; ++k) {
    const long position = k * spacing;
    // A position equal to the size is allowed and appends. With 5 rows, the ad at 0 makes 6
    // entries and position 20 is skipped.
    if (position > static_cast<long>(itemsNativeDataSource_.size())) continue;
    itemsNativeDataSource_.insert(itemsNativeDataSource_.begin() + position, AdNull::AdNULL(k));
  }
}

void TopicViewController::natvieAdsNotification(const Notification& notification) {
  if (!enableTopCellAd() || !isViewLoaded()) return;
  auto center = AdCenterServices::defaultCenter();
  // A notification without an object always reloads the table; one with an object does so only if
  // the centre reports its native ads as loaded.
  if (!notification.object.isNil() && (!center || !center->isLoadNativeAds())) return;
  if (tableView()) tableView()->reloadData();
}

void TopicViewController::addObservers() {
  PullRefreshTableViewController::addObservers();
  std::weak_ptr<TopicViewController> weak = topicSelf();
  // The token is kept because removeObservers needs it to end this registration.
  nativeAdsObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, kAdGetNativeAdsLoadFinishedNotification, nullptr,
      [weak](const Notification& notification) {
        if (auto screen = weak.lock()) screen->natvieAdsNotification(notification);
      });
}

void TopicViewController::removeObservers() {
  PullRefreshTableViewController::removeObservers();
  NotificationCenter::defaultCenter().removeObserver(nativeAdsObserver_);
  nativeAdsObserver_ = ObserverToken();
}

}  // namespace qimu
