// The topic list engine's table: sections, rows, cells, heights and taps.
#include <algorithm>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "engine/app/ad_center_services.h"
#include "engine/app/native_ad_row_services.h"
#include "engine/app/settings.h"
#include "engine/model/bbs_topic.h"
#include "kit/standart_header.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/item_cell.h"
#include "screens/lists/pic_item_cell.h"
#include "screens/lists/topic_cell.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

namespace {

// The pinned-section headers' titles and colours (day, night).
constexpr char kPinnedTitle[] = "置顶主题";
constexpr char kOrdinaryTitle[] = "普通主题";
constexpr char kPinnedDayColor[] = "A54A00AA";
constexpr char kPinnedNightColor[] = "266273FF";
constexpr char kOrdinaryDayColor[] = "050940AA";
constexpr char kOrdinaryNightColor[] = "004084AA";

// The coloured view takes the place of the platform's own highlight. The style must be something
// other than None, or the selected background would not appear at all.
void giveSelectedBackground(UITableViewCell& cell) {
  cell.setSelectionStyle(UITableViewCellSelectionStyle::Blue);
  auto selected = std::make_shared<UIView>(cell.bounds());
  selected->setBackgroundColor(Settings::defaultSetting()->hightLightColor());
  cell.setSelectedBackgroundView(selected);
}

// The cell classes are told apart by cast, as each has its own updateBackground. A cell of another
// class, such as a blank one, is left as it is.
void themeCell(UITableViewCell& cell) {
  if (auto* themed = dynamic_cast<KWTableViewCell*>(&cell)) {
    themed->updateBackground();
  } else if (auto* more = dynamic_cast<MoreCell*>(&cell)) {
    more->updateBackground();
  } else if (auto* pictures = dynamic_cast<PicItemCell*>(&cell)) {
    pictures->updateBackground();
  }
}

}  // namespace

// ---- Counting ----

bool TopicViewController::moreMessage() {
  // A next-page link alone is not enough: without at least one data row the load-more row stays
  // away, so an empty list shows nothing to tap.
  return linkInfo_ && linkInfo_->nextPageLink && dataSourceNumberOfRows() > 0;
}

long TopicViewController::dataSourceNumberOfRows() {
  // In double mode a row can hold two items, so the rows are counted by the elements of cellArray_
  // and not by items. Otherwise the count comes from the list that mixes items with ad
  // placeholders.
  if (needDoubleCell() && cellArray_) return static_cast<long>(cellArray_->size());
  if (!items_) return 0;
  return static_cast<long>(itemsNativeDataSource_.size());
}

// With 20 data rows, a picture row and a next page the sum is 22: the picture is row 0, the data
// rows are 1 to 20 and the load-more row is 21. The cell and height methods rely on this layout.
long TopicViewController::numberOfRows() {
  return dataSourceNumberOfRows() + (needTopPicCell() ? 1 : 0) + (moreMessage() ? 1 : 0);
}

bool TopicViewController::needTopCell() { return hasTitleSwitchView() && showTopItem_; }

// The wish for a pinned section counts only if it has rows. Section numbers depend on this answer,
// so the table methods ask it before they read a section index.
bool TopicViewController::hasTopCell() {
  return needTopCell() && topItems_ && !topItems_->empty();
}

// With a picture row, table row 1 is data index 0. Row 0 then becomes -1, which displayedObjectAt
// answers with null.
long TopicViewController::dataIndexForRow(long row) { return needTopPicCell() ? row - 1 : row; }

// Both bounds are checked in both modes, so an index outside the data gives null. In the ordinary
// mode the result may be an AdNull, and callers must test for it before they treat it as an item.
ObjectPtr TopicViewController::displayedObjectAt(long dataIndex) {
  if (dataIndex < 0) return nullptr;
  if (needDoubleCell() && cellArray_) {
    if (static_cast<size_t>(dataIndex) >= cellArray_->size()) return nullptr;
    return (*cellArray_)[static_cast<size_t>(dataIndex)].object();
  }
  if (static_cast<size_t>(dataIndex) >= itemsNativeDataSource_.size()) return nullptr;
  return itemsNativeDataSource_[static_cast<size_t>(dataIndex)];
}

long TopicViewController::numberOfSectionsInTableView(UITableView&) {
  // The platform asks for the number of sections at the start of a reload. Rebuilding the mixed
  // list here lets the row counts, heights and cells asked for afterwards agree with each other.
  resetItemsAdDataSource();
  return hasTopCell() ? 2 : 1;
}

long TopicViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
  // With pinned rows, section 0 is the pinned list and section 1 the ordinary one. Without them
  // the ordinary list is section 0.
  if (hasTopCell() && section == 0) return static_cast<long>(topItems_->size());
  return numberOfRows();
}

// ---- Cells ----

std::shared_ptr<MoreCell> TopicViewController::defaultMoreCell(UITableView& tableView) {
  // The cell comes from the reuse queue, then from the interface file, then from a plain object,
  // so the caller does not get null.
  auto cell = std::dynamic_pointer_cast<MoreCell>(tableView.dequeueReusableCellWithIdentifier("MoreCell"));
  if (!cell) {
    cell = Utility::loadNib<MoreCell>("MoreCell");
    if (!cell) cell = std::make_shared<MoreCell>();
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
  }
  configureCell(*cell);
  cell->updateBackground();
  // A reused cell may still show the state of its last use, so the indicator is set explicitly
  // both ways.
  if (loadingMore_) {
    cell->startLoad();
  } else {
    cell->stopLoad();
  }
  return cell;
}

UITableViewCellPtr TopicViewController::adCellForRow(UITableView& tableView, long adIndex) {
  UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(NativeAdRowServices::kClassName);
  if (NativeAdRowServices* row = NativeAdRowServices::rowOf(cell)) {
    auto center = AdCenterServices::defaultCenter();
    // A reused row takes the data for its new index. Without an ad centre it is given null, so it
    // does not keep the former row's ad.
    row->setDataInfo(center ? center->getNativeAdForIndex(adIndex) : nullptr);
  } else {
    cell = NativeAdRowServices::makeRow(
        CGRectMake(0, 0, tableView.bounds().size.width, NativeAdRowServices::CellHeight()), nullptr,
        adIndex);
  }
  // The row is looked up again because the cell may just have been replaced by makeRow.
  NativeAdRowServices* row = NativeAdRowServices::rowOf(cell);
  // The table must be given a cell for each row it asks about, so a failure ends in a blank one.
  if (!row) return std::make_shared<UITableViewCell>();
  row->willShow();
  return cell;
}

UITableViewCellPtr TopicViewController::itemCellForRow(UITableView& tableView, long dataIndex) {
  const std::string cellClass = itemCellClass();
  // One name serves as the reuse identifier and as the interface file, so the hook that returns
  // the cell class decides both.
  UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(cellClass);
  if (!cell) {
    cell = std::dynamic_pointer_cast<UITableViewCell>(Utility::loadNib(cellClass));
    if (!cell) {
      qlog("No cell of class " + cellClass);
      return std::make_shared<UITableViewCell>();
    }
    giveSelectedBackground(*cell);
  }
  ObjectPtr object = displayedObjectAt(dataIndex);
  if (auto* row = dynamic_cast<ItemCell*>(cell.get())) {
    // The stripes follow the data index and not the table row, so a picture row above does not
    // shift them: index 0 gives true and index 1 false.
    row->setRevert(dataIndex % 2 == 0);
    configureCell(*cell);
    // The item is set after the stripe and the subclass's configuration, so they are in place when
    // the cell takes its content. An object of another type arrives as null.
    row->setItem(std::dynamic_pointer_cast<BBSItem>(object));
  } else if (auto* board = dynamic_cast<TopicCell*>(cell.get())) {
    board->setRevert(dataIndex % 2 == 0);
    configureCell(*cell);
    board->setItem(std::dynamic_pointer_cast<BBSTopic>(object));
  } else {
    configureCell(*cell);
  }
  return cell;
}

UITableViewCellPtr TopicViewController::doubleCellForRow(UITableView& tableView, long dataIndex) {
  // An index outside the array gives a blank cell, which also covers the -1 that comes from a
  // picture row.
  if (dataIndex < 0 || !cellArray_ || static_cast<size_t>(dataIndex) >= cellArray_->size()) {
    return std::make_shared<UITableViewCell>();
  }
  const Value& element = (*cellArray_)[static_cast<size_t>(dataIndex)];
  // An array element is a pair shown side by side in one cell. An element that is a single object
  // gets the big cell further down.
  if (const Array* pair = element.array()) {
    auto cell = std::dynamic_pointer_cast<DoubleItemCell>(
        tableView.dequeueReusableCellWithIdentifier("DoubleItemCell"));
    if (!cell) {
      cell = Utility::loadNib<DoubleItemCell>("DoubleItemCell");
      if (!cell) return std::make_shared<UITableViewCell>();
      cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
      // The delegate is given once, when the cell is made. A tap on either half then comes back
      // through onDoubleItemClick.
      cell->setDoubleItemDelegate(std::weak_ptr<DoubleItemCellDelegate>(topicSelf()));
    }
    // Both halves are set each time, so a reused cell does not keep an item of its former row. A
    // pair with one element fills the left half and clears the right.
    cell->setLeftItem(pair->empty() ? nullptr : (*pair)[0].objectAs<BBSItem>());
    cell->setRightItem(pair->size() > 1 ? (*pair)[1].objectAs<BBSItem>() : nullptr);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<BigItemCell>(
      tableView.dequeueReusableCellWithIdentifier("BigItemCell"));
  if (!cell) {
    cell = Utility::loadNib<BigItemCell>("BigItemCell");
    if (!cell) return std::make_shared<UITableViewCell>();
    giveSelectedBackground(*cell);
  }
  cell->setItem(element.objectAs<BBSItem>());
  return cell;
}

UITableViewCellPtr TopicViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  UITableViewCellPtr cell;
  // The order of these tests matters. Pinned rows go first, because their row numbers overlap
  // those of the ordinary section; then come the load-more row, the picture row and last the data
  // rows.
  if (hasTopCell() && indexPath.section() == 0) {
    const std::string cellClass = itemCellClass();
    cell = tableView.dequeueReusableCellWithIdentifier(cellClass);
    if (!cell) {
      cell = std::dynamic_pointer_cast<UITableViewCell>(Utility::loadNib(cellClass));
      if (!cell) cell = std::make_shared<UITableViewCell>();
      cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    }
    configureCell(*cell);
    // The pinned list may have changed since the table last counted it, so the row is checked and
    // a missing item becomes null.
    ObjectPtr object = static_cast<size_t>(indexPath.row()) < topItems_->size()
                           ? (*topItems_)[static_cast<size_t>(indexPath.row())]
                           : nullptr;
    if (auto* row = dynamic_cast<ItemCell*>(cell.get())) {
      row->setItem(std::dynamic_pointer_cast<BBSItem>(object));
    }
  } else if (moreMessage() && indexPath.row() == numberOfRows() - 1) {
    cell = defaultMoreCell(tableView);
  } else if (needTopPicCell() && indexPath.row() == 0) {
    const std::string cellClass = topPicCellClass();
    auto pictures = std::dynamic_pointer_cast<PicItemCell>(tableView.dequeueReusableCellWithIdentifier(cellClass));
    if (!pictures) {
      pictures = Utility::loadNib<PicItemCell>(cellClass);
      if (!pictures) pictures = std::make_shared<PicItemCell>();
      pictures->setSelectionStyle(UITableViewCellSelectionStyle::None);
      pictures->initCell();
    }
    // The cell is filled again only when its items differ, so a picture row that scrolls back into
    // view is not rebuilt. The array goes in first, then the configuration, and updateCell runs on
    // both.
    if (pictures->bbsItemArray() != bbsPicItems_) {
      pictures->setBbsItemArray(bbsPicItems_);
      configurePicCell(*pictures);
      pictures->updateCell();
    }
    cell = pictures;
  } else {
    const long dataIndex = dataIndexForRow(indexPath.row());
    if (needDoubleCell() && cellArray_) {
      cell = doubleCellForRow(tableView, dataIndex);
    } else if (auto placeholder = std::dynamic_pointer_cast<AdNull>(displayedObjectAt(dataIndex))) {
      // The placeholder's own index chooses the ad, so the choice does not depend on how far rows
      // above have shifted it. This return also skips the theming below.
      return adCellForRow(tableView, placeholder->index());
    } else {
      cell = itemCellForRow(tableView, dataIndex);
    }
  }
  // By here each branch has produced a cell, if need be a blank one, so the pointer can be
  // dereferenced.
  themeCell(*cell);
  return cell;
}

// ---- Heights and headers ----

std::optional<double> TopicViewController::tableViewHeightForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  // These tests follow the same order as those in tableViewCellForRowAtIndexPath. A change to one
  // needs the same change in the other, or a row gets the height of another kind of cell.
  if (hasTopCell() && indexPath.section() == 0) return topCellHeight();
  if (moreMessage() && indexPath.row() == numberOfRows() - 1) return moreCellHeight();
  if (needTopPicCell() && indexPath.row() == 0) return topPicCellHeight();
  // The elements of double mode are not ad placeholders, so the ad height is considered only
  // outside it.
  if (!(needDoubleCell() && cellArray_) &&
      std::dynamic_pointer_cast<AdNull>(displayedObjectAt(dataIndexForRow(indexPath.row())))) {
    return NativeAdRowServices::CellHeight();
  }
  return normalCellHeight(indexPath, tableView.bounds().size.width);
}

// Both sections get a header while the pinned section shows. Otherwise the height is zero, which
// goes with the null view returned below.
std::optional<double> TopicViewController::tableViewHeightForHeaderInSection(UITableView&, long) {
  return hasTopCell() ? std::optional<double>(kPinnedHeaderHeight) : std::optional<double>(0.0);
}

UIViewPtr TopicViewController::tableViewViewForHeaderInSection(UITableView&, long section) {
  if (!hasTopCell()) return nullptr;
  const bool night = Settings::defaultSetting()->night();
  auto header = std::make_shared<StandartHeader>(
      CGRectMake(0, 0, kPinnedHeaderWidth, kPinnedHeaderHeight));
  if (section == 0) {
    header->setTitle(std::string(kPinnedTitle));
    header->setColor(kw_colorWithString(night ? kPinnedNightColor : kPinnedDayColor));
  } else {
    header->setTitle(std::string(kOrdinaryTitle));
    header->setColor(kw_colorWithString(night ? kOrdinaryNightColor : kOrdinaryDayColor));
  }
  header->setTitleColor(UIColor::whiteColor());
  return header;
}

// ---- Taps ----

void TopicViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // From here the class of the visible cell decides what the tap does, not the row number. A row
  // that is no longer on screen has no cell, and its tap is dropped.
  UITableViewCellPtr cell = tableView.cellForRowAtIndexPath(indexPath);
  if (!cell) return;
  if (auto more = std::dynamic_pointer_cast<MoreCell>(cell)) {
    more->startLoad();
    std::weak_ptr<TopicViewController> weak = topicSelf();
    // The load waits for the next turn of the run loop, which lets the indicator started above be
    // drawn first. The weak pointer makes the call do nothing if the screen has gone by then.
    RunLoop::main().performAfter(0, this, "loadMoreMessage", [weak] {
      if (auto screen = weak.lock()) screen->loadMoreMessage(nullptr);
    });
  } else if (auto pictures = std::dynamic_pointer_cast<PicItemCell>(cell)) {
    // One row holds several pictures, so the page now showing tells which item to open. The index
    // is checked, as the list may be empty or have changed.
    const long index = pictures->currentPageIndex();
    if (index >= 0 && static_cast<size_t>(index) < bbsPicItems_.size()) {
      willPresendThreadWithItem(bbsPicItems_[static_cast<size_t>(index)]);
    }
  } else if (auto row = std::dynamic_pointer_cast<ItemCell>(cell)) {
    willPresendThreadWithItem(row->item());
    refreshPresendItemCell(*row);
  } else if (std::dynamic_pointer_cast<TopicCell>(cell)) {
    // The object for this cell is found by its position. Pinned rows index topItems_ directly,
    // while others go through the data index, so with a picture row table row 3 opens element 2.
    // An ad placeholder counts as no object.
    ObjectPtr object;
    if (hasTopCell() && indexPath.section() == 0) {
      if (static_cast<size_t>(indexPath.row()) < topItems_->size()) {
        object = (*topItems_)[static_cast<size_t>(indexPath.row())];
      }
    } else {
      object = displayedObjectAt(dataIndexForRow(indexPath.row()));
      if (std::dynamic_pointer_cast<AdNull>(object)) object = nullptr;
    }
    if (!object) return;
    willPresendThreadWithItem(object);
    refreshPresendItemCell(*cell);
  } else if (NativeAdRowServices::rowOf(cell)) {
    // The ad row handles its own tap.
  } else {
    qlog("should not come here!!!!");
  }
}

void TopicViewController::onDoubleItemClick(const BBSItemPtr& item, DoubleItemCell& cell) {
  // A pair with a single item has an empty half, and a tap there brings no item.
  if (!item) return;
  willPresendThreadWithItem(item);
  // The cell holds two items, so it is told which one was visited.
  cell.setVisit(item);
}

void TopicViewController::refreshPresendItemCell(UITableViewCell& cell) {
  if (auto* row = dynamic_cast<ItemCell*>(&cell)) row->setReaded();
}

void TopicViewController::attachCellButton(UIButton& button) {
  std::weak_ptr<TopicViewController> weak = topicSelf();
  // A reused cell can bring its button here again. Without removing the earlier target, one tap
  // would run the action once for each time it was attached. The selector text must be the same in
  // both calls for the removal to match.
  button.removeTarget(this, "checkTableViewCellButtonTapped:event:", UIControlEventAllEvents);
  button.addTarget(TargetAction(std::weak_ptr<Object>(topicSelf()), "checkTableViewCellButtonTapped:event:",
                                [weak](const ObjectPtr& sender) {
                                  if (auto screen = weak.lock()) {
                                    // No event is passed on, so the row is found from the button's
                                    // own position.
                                    screen->checkTableViewCellButtonTapped(sender, nullptr);
                                  }
                                }),
                   UIControlEventTouchUpInside);
}

void TopicViewController::checkTableViewCellButtonTapped(const ObjectPtr& sender, UIEvent* event) {
  std::shared_ptr<UITableView> table = tableView();
  if (!table) return;
  // The touch point is used when the event has one. Otherwise the sender's centre stands for it:
  // bounds of 40 by 30 at the origin give (20, 15), which is then converted to the table's
  // coordinates.
  std::optional<CGPoint> point;
  if (event && !event->allTouches().empty() && event->allTouches().front()) {
    point = event->allTouches().front()->locationInView(table.get());
  } else if (auto view = std::dynamic_pointer_cast<UIView>(sender)) {
    const CGRect bounds = view->bounds();
    point = view->convertPointToView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)),
                                     table.get());
  }
  if (!point) return;
  // A point that falls on no row is ignored.
  if (std::optional<NSIndexPath> indexPath = table->indexPathForRowAtPoint(*point)) {
    tableViewAccessoryButtonTappedForRowWithIndexPath(*table, *indexPath);
  }
}

// ---- Opening a row ----

std::string TopicViewController::ThreadViewControllerClass() {
  // The phone class is preferred when it has been registered; otherwise the general name is used.
  // Both are loaded with the same interface file.
  return ClassRegistry::shared().isRegistered("ThreadViewController_iPhone")
             ? "ThreadViewController_iPhone"
             : "ThreadViewController";
}

UIViewControllerPtr TopicViewController::getThreadViewController() {
  return viewControllerNamed(ThreadViewControllerClass(), ThreadViewController::kInterfaceFile);
}

UINavigationController* TopicViewController::getNavigationController() {
  // Pushing on the navigation controller around the tabs puts the reader over the whole tab bar
  // screen. The screen's own controller is used when there are no tabs or they are not inside one.
  if (UITabBarController* tabs = tabBarController()) {
    if (UINavigationController* navigation = tabs->navigationController()) return navigation;
  }
  return navigationController();
}

// The result is true only once the reader has been pushed. A null object, one that is no BBSItem,
// a reader that cannot be made or a missing navigation controller all give false and leave the
// display unchanged.
bool TopicViewController::willPresendThreadWithItem(const ObjectPtr& item) {
  auto thread = std::dynamic_pointer_cast<BBSItem>(item);
  if (!thread) return false;
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(getThreadViewController());
  UINavigationController* navigation = getNavigationController();
  if (!reader || !navigation) return false;
  // The item must be set before the push, so that the reader already has it when it appears.
  reader->setMBBSItem(thread);
  navigation->pushViewController(reader, true);
  return true;
}

}  // namespace qimu
