/*
 * Lists boards in three channels: the whole tree in collapsible groups, the favourites, and the
 * user's unions. The channel and the tree live in Settings, the unions in hotArray_, and the table
 * methods read the channel afresh to choose their source. A load runs from refresh through
 * doReloadTopic or doReloadHot to requestFinished, which parses and stores the boards, marks the
 * favourites and leaves loadStop to a later turn of the main loop. Taps and board rows go through
 * boardAt, which turns an index path into a board.
 */
#include "screens/lists/list_view_controller.h"

#include <algorithm>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/parse/bbs_index_parser.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/lists/category_view_controller.h"
#include "engine/app/favourite_boards.h"
#include "screens/lists/topic_cell.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

std::shared_ptr<ListViewController> ListViewController::listSelf() {
  // Null when no shared pointer owns the screen. Callbacks take a weak pointer made from this, so
  // they do not keep a closed screen alive.
  return std::dynamic_pointer_cast<ListViewController>(weak_from_this().lock());
}

long ListViewController::filterOption() const { return Settings::defaultSetting()->filterOption(); }

std::optional<BBSAreaList> ListViewController::areas() const {
  // The groups inside are pointers, and updateFavorList and headerTap change favour and collapse
  // through them in place.
  return Settings::defaultSetting()->bbsArray();
}

// ---- Channels ----

long ListViewController::defaultTopSectionSelectedIndex() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const long channels = static_cast<long>(topSectionScrollViewItems().size());
  // A stored index is valid only below the number of channels offered now: with two channels, a
  // stored 2 becomes 0, and the correction is written back to the settings.
  if (settings->filterOption() < 0 || settings->filterOption() >= channels) {
    settings->setFilterOption(0);
  }
  return settings->filterOption();
}

void ListViewController::didSelecteChannel(ChannelView&, long index) {
  // Stored first, because refresh and the table methods take the channel from the settings and not
  // from an argument.
  Settings::defaultSetting()->setFilterOption(static_cast<int32_t>(index));
  if (!hotArray_.empty()) {
    updateHotList();
  } else {
    startLoading();
  }
}

// ---- Favourite flags ----

void ListViewController::updateFavorList() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const BBSTopicList& favourites = settings->favorTopics();
  std::optional<BBSAreaList> groups = areas();
  if (!groups) return;
  for (const BBSAreaPtr& group : *groups) {
    if (!group || !group->list) continue;
    for (const BBSTopicPtr& board : *group->list) {
      if (!board) continue;
      // Compared with isEqual and not by pointer, since a freshly parsed board is a different
      // object from the saved favourite. The flag is assigned either way, so a board that left the
      // favourites loses its mark too.
      board->favor = std::any_of(favourites.begin(), favourites.end(), [&](const BBSTopicPtr& f) {
        return f && board->isEqual(*f);
      });
    }
  }
}

void ListViewController::updateHotList() {
  const BBSTopicList& favourites = Settings::defaultSetting()->favorTopics();
  // The unions are kept outside the settings' tree, so updateFavorList does not reach them and
  // they need this pass of their own.
  for (const BBSTopicPtr& board : hotArray_) {
    if (!board) continue;
    board->favor = std::any_of(favourites.begin(), favourites.end(), [&](const BBSTopicPtr& f) {
      return f && board->isEqual(*f);
    });
  }
}

bool ListViewController::setFavorTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area) {
  return Settings::defaultSetting()->setFavorTopic(topic, area);
}

bool ListViewController::activeRowButtonObject(const ObjectPtr& object, const BBSAreaPtr& area,
                                               bool* needReload) {
  auto board = std::dynamic_pointer_cast<BBSTopic>(object);
  if (!board) return false;
  bool removed = false;
  toggleFavouriteBoard(board, area, &removed);
  // Written only when the mark came off; after a board is marked the caller's value stays as it
  // was, so the caller must initialise it.
  if (!board->favor && needReload) *needReload = removed;
  return true;
}

// ---- Loading ----

void ListViewController::viewDidLoad() {
  setContentSizeForViewInPopover(CGSizeMake(320, 660));
  firstLoadArea_ = true;
  firstLoadHot_ = true;
  // A stored channel that is not offered (the unions after logging out) falls back to all
  // boards before the first load, which then builds the tree.
  defaultTopSectionSelectedIndex();
  BBSPullRefreshTableViewController::viewDidLoad();
  std::optional<BBSAreaList> groups = areas();
  // The favourites and a stored tree can be shown at once. The unions are held in this screen's
  // memory, so a new screen has to fetch them.
  if (!groups || groups->empty() || filterOption() == kUserUnions) startLoading();
}

void ListViewController::refresh() {
  switch (filterOption()) {
    case kAllBoards: {
      std::optional<BBSAreaList> groups = areas();
      // The flag is read and then cleared before the test, so just the first refresh can be
      // answered from the stored tree. With a tree present and needReloadTopic false, the first
      // call merely ends the loading state; the second goes to doReloadTopic.
      const bool first = firstLoadArea_;
      firstLoadArea_ = false;
      if (first && groups && !groups->empty() && !needReloadTopic()) {
        stopLoading();
      } else {
        doReloadTopic();
      }
      break;
    }
    case kFavouriteBoards:
      // The favourites come from the settings, so there is nothing to fetch; the loading state
      // still has to be ended.
      stopLoading();
      break;
    case kUserUnions:
      // Once filled, the unions are not fetched again by this screen; a failed or empty answer
      // leaves the array empty, and the next refresh tries again.
      if (!hotArray_.empty()) {
        stopLoading();
      } else {
        doReloadHot();
      }
      break;
    default:
      break;
  }
}

void ListViewController::doReloadTopic() {
  if (std::optional<std::string> address = indexPageURL()) {
    // When the request starts, the method returns with the loading state still on; loadStop or
    // requestFailed ends it later. If it cannot start, no callback will come, so the state is
    // ended here.
    if (startURLRequest(URL::parse(*address))) return;
    stopLoading();
    return;
  }
  // Without an index address the parser is asked for its areas directly, with no page given to it.
  auto parser = ClassRegistry::shared().createAs<BBSIndexParser>(parserClass());
  if (parser) {
    if (auto all = parser->getAllAreas()) Settings::defaultSetting()->setBbsArray(std::move(*all));
  }
  // Must follow setBbsArray: the new tree holds new board objects whose favourite flags have yet
  // to be set.
  updateFavorList();
  stopLoading();
  if (tableView()) tableView()->reloadData();
}

void ListViewController::doReloadHot() {
  if (std::optional<std::string> address = hotPageURL()) {
    if (startURLRequest(URL::parse(*address))) return;
  }
  stopLoading();
}

void ListViewController::requestFinished(HttpRequest& request) {
  // An answer from a request this screen no longer holds is ignored.
  if (&request != mURLRequest().get()) return;
  const bool hot = filterOption() == kUserUnions;
  auto parser = ClassRegistry::shared().createAs<BBSIndexParser>(hot ? hotParserClass() : parserClass());
  SharedData body = NeedResponseData(request);
  if (parser && body && parser->initWithGBKData(*body)) {
    parser->setMHtmlUrl(indexPageURL());
    std::optional<BBSIndexParser::AreaList> all = parser->getAllAreas();
    // A page that yields no groups leaves the previous list in place instead of emptying the
    // screen.
    if (all && !all->empty()) {
      std::shared_ptr<Settings> settings = Settings::defaultSetting();
      if (hot) {
        hotArray_.clear();
        for (const BBSAreaPtr& group : *all) {
          // The unions are shown without headers, so the groups are joined in page order: groups
          // of 3 and 2 boards become rows 0 to 4.
          if (group && group->list) hotArray_.insert(hotArray_.end(), group->list->begin(), group->list->end());
        }
        updateHotList();
      } else {
        settings->setBbsArray(std::move(*all));
        updateFavorList();
      }
      settings->saveSetting();
    }
  }
  std::weak_ptr<ListViewController> weak = listSelf();
  // Put off to the main loop so the request is not released inside its own callback. If the screen
  // has gone by then, the weak pointer gives null and nothing runs.
  dispatchMain([weak] {
    if (auto screen = weak.lock()) {
      screen->loadStop();
      screen->releaseRequest();
    }
  });
}

void ListViewController::requestFailed(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  // Calls stopLoading directly and not loadStop, so a failed load does not count as the last
  // refresh.
  stopLoading();
  if (tableView()) tableView()->reloadData();
  std::weak_ptr<ListViewController> weak = listSelf();
  dispatchMain([weak] {
    if (auto screen = weak.lock()) screen->releaseRequest();
  });
  loadErrorPage();
}

void ListViewController::loadStop() {
  // The refresh time changes only if a load was still running; the table is reloaded in either
  // case.
  if (isLoading()) {
    stopLoading();
    updateLastRefresh();
  }
  if (tableView()) tableView()->reloadData();
}

void ListViewController::did_viewWillAppear() {
  BBSPullRefreshTableViewController::did_viewWillAppear();
  // Marks can be changed on other screens while this one is covered, so both lists are matched
  // against the favourites again before it is shown.
  updateFavorList();
  updateHotList();
}

// ---- Table ----

long ListViewController::numberOfSectionsInTableView(UITableView&) {
  // Groups become sections only in the full tree. The favourites, the unions and the list of group
  // names are flat and use section 0.
  if (filterOption() != kAllBoards || showAreaOnly()) return 1;
  std::optional<BBSAreaList> groups = areas();
  return groups ? static_cast<long>(groups->size()) : 0;
}

long ListViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
  switch (filterOption()) {
    case kAllBoards: {
      std::optional<BBSAreaList> groups = areas();
      if (!groups) return 0;
      if (showAreaOnly()) return static_cast<long>(groups->size());
      if (section < 0 || static_cast<size_t>(section) >= groups->size()) return 0;
      const BBSAreaPtr& group = (*groups)[static_cast<size_t>(section)];
      // A collapsed group reports no rows, and headerTap relies on this when it deletes or inserts
      // the group's rows.
      if (!group || group->collapse || !group->list) return 0;
      return static_cast<long>(group->list->size());
    }
    case kFavouriteBoards:
      return static_cast<long>(Settings::defaultSetting()->favorTopics().size());
    case kUserUnions:
      return static_cast<long>(hotArray_.size());
    default:
      return 0;
  }
}

BBSTopicPtr ListViewController::boardAt(const NSIndexPath& indexPath, BBSAreaPtr* group) {
  // Clamped before the cast, since a negative row would wrap to a huge unsigned number; the next
  // line then rejects negative rows.
  const auto row = static_cast<size_t>(std::max(0L, indexPath.row()));
  if (indexPath.row() < 0) return nullptr;
  switch (filterOption()) {
    case kAllBoards: {
      std::optional<BBSAreaList> groups = areas();
      if (!groups || indexPath.section() < 0 ||
          static_cast<size_t>(indexPath.section()) >= groups->size()) {
        return nullptr;
      }
      const BBSAreaPtr& found = (*groups)[static_cast<size_t>(indexPath.section())];
      // Set only in this channel, and even when the row turns out to be out of range. In the other
      // channels the caller's pointer keeps its value, so callers start with null.
      if (group) *group = found;
      if (!found || !found->list || row >= found->list->size()) return nullptr;
      return (*found->list)[row];
    }
    case kFavouriteBoards: {
      const BBSTopicList& favourites = Settings::defaultSetting()->favorTopics();
      return row < favourites.size() ? favourites[row] : nullptr;
    }
    case kUserUnions:
      return row < hotArray_.size() ? hotArray_[row] : nullptr;
    default:
      return nullptr;
  }
}

void ListViewController::configureCell(UITableViewCell& cell) {
  auto* row = dynamic_cast<TopicCell*>(&cell);
  if (!row || !row->button()) return;
  std::weak_ptr<ListViewController> weak = listSelf();
  // A reused cell comes through here again. Without removing the earlier target, its button would
  // gather one more action per reuse, and a single tap could toggle the mark several times.
  row->button()->removeTarget(this, "checkTableViewCellButtonTapped:event:", UIControlEventAllEvents);
  row->button()->addTarget(
      TargetAction(std::weak_ptr<Object>(listSelf()), "checkTableViewCellButtonTapped:event:",
                   [weak](const ObjectPtr& sender) {
                     // No event is passed on, so the handler finds the row from the button's
                     // position.
                     if (auto screen = weak.lock()) screen->checkTableViewCellButtonTapped(sender, nullptr);
                   }),
      UIControlEventTouchUpInside);
}

void ListViewController::checkTableViewCellButtonTapped(const ObjectPtr& sender, UIEvent* event) {
  std::shared_ptr<UITableView> table = tableView();
  if (!table) return;
  std::optional<CGPoint> point;
  if (event && !event->allTouches().empty() && event->allTouches().front()) {
    point = event->allTouches().front()->locationInView(table.get());
  } else if (auto view = std::dynamic_pointer_cast<UIView>(sender)) {
    const CGRect bounds = view->bounds();
    // Takes the button's centre in table coordinates: for bounds of 40 by 40 that is the point
    // (20, 20), converted. Finding the row by position at tap time stays right after groups above
    // have collapsed and rows have moved.
    point = view->convertPointToView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)),
                                     table.get());
  }
  if (!point) return;
  if (std::optional<NSIndexPath> indexPath = table->indexPathForRowAtPoint(*point)) {
    tableViewAccessoryButtonTappedForRowWithIndexPath(*table, *indexPath);
  }
}

UITableViewCellPtr ListViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                      const NSIndexPath& indexPath) {
  const std::string cellClass = itemCellClass();
  auto cell = std::dynamic_pointer_cast<TopicCell>(tableView.dequeueReusableCellWithIdentifier(cellClass));
  if (!cell) {
    cell = Utility::loadNib<TopicCell>(cellClass);
    // The table still gets a cell, though an empty one, when the interface file gives no
    // TopicCell.
    if (!cell) return std::make_shared<UITableViewCell>();
    auto selected = std::make_shared<UIView>(cell->bounds());
    selected->setClipsToBounds(true);
    cell->setSelectedBackgroundView(selected);
  }
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (filterOption() == kAllBoards && showAreaOnly()) {
    std::optional<BBSAreaList> groups = areas();
    const auto row = static_cast<size_t>(indexPath.row());
    // Cleared before the name is written, so a reused cell does not keep the board of its earlier
    // row.
    cell->setItem(nullptr);
    if (groups && row < groups->size() && cell->titleLabel()) {
      cell->titleLabel()->setText((*groups)[row]->name);
    }
  } else {
    cell->setItem(boardAt(indexPath, nullptr));
  }
  configureCell(*cell);
  // Colours are set on each pass and not just when the cell is made, so reused cells follow a
  // change of theme.
  if (cell->titleLabel()) cell->titleLabel()->setTextColor(settings->frontColor());
  if (cell->selectedBackgroundView()) {
    cell->selectedBackgroundView()->setBackgroundColor(settings->hightLightColor());
  }
  return cell;
}

std::optional<double> ListViewController::tableViewHeightForHeaderInSection(UITableView&, long) {
  if (filterOption() != kAllBoards || showAreaOnly()) return 0.0;
  return kGroupHeaderHeight;
}

UIViewPtr ListViewController::tableViewViewForHeaderInSection(UITableView&, long section) {
  if (filterOption() != kAllBoards || showAreaOnly()) return nullptr;
  std::optional<BBSAreaList> groups = areas();
  if (!groups || section < 0 || static_cast<size_t>(section) >= groups->size()) return nullptr;
  const BBSAreaPtr& group = (*groups)[static_cast<size_t>(section)];
  auto header = std::make_shared<CustomHeader>(CGRectMake(0, 0, kGroupHeaderWidth, kGroupHeaderHeight));
  header->setTitle(group ? group->name : std::nullopt);
  header->setCollapse(group && group->collapse);
  // The header carries its section number because headerTap receives nothing but the header and
  // finds the group through it.
  header->setSection(section);
  header->setDelegate(std::weak_ptr<Object>(listSelf()));
  return header;
}

void ListViewController::headerTap(CustomHeader& header) {
  std::optional<BBSAreaList> groups = areas();
  const long section = header.section();
  if (!groups || section < 0 || static_cast<size_t>(section) >= groups->size()) return;
  const BBSAreaPtr& group = (*groups)[static_cast<size_t>(section)];
  if (!group) return;
  // The flag flips before the table is told, because the table compares its new row count with the
  // rows deleted or inserted. Collapsing a group of 3 in section 1 deletes rows 0 to 2 there while
  // the count goes from 3 to 0; flipping later would make the two disagree.
  group->collapse = !group->collapse;
  header.setCollapse(group->collapse);
  std::shared_ptr<UITableView> table = tableView();
  if (!table) return;
  std::vector<NSIndexPath> rows;
  // A group without a list gives no index paths, matching the 0 rows reported for it.
  const size_t count = group->list ? group->list->size() : 0;
  for (size_t i = 0; i < count; ++i) {
    rows.push_back(NSIndexPath::indexPathForRow(static_cast<long>(i), section));
  }
  table->beginUpdates();
  if (group->collapse) {
    table->deleteRowsAtIndexPaths(rows, UITableViewRowAnimation::Fade);
  } else {
    table->insertRowsAtIndexPaths(rows, UITableViewRowAnimation::Fade);
  }
  table->endUpdates();
}

std::shared_ptr<CategoryViewController> ListViewController::getCategoryController() {
  for (const char* name : {"CategoryViewController_iPhone", "CategoryController_iPad"}) {
    if (ClassRegistry::shared().isRegistered(name)) {
      // The first registered name decides: if its object is not a CategoryViewController, the
      // result is null and neither the second name nor the plain screen below is tried.
      return std::dynamic_pointer_cast<CategoryViewController>(
          viewControllerNamed(name, TopicViewController::kInterfaceFile));
    }
  }
  return std::make_shared<CategoryViewController>(TopicViewController::kInterfaceFile);
}

bool ListViewController::openBoard(const BBSTopicPtr& board, const BBSAreaPtr& group) {
  if (!board || !group) return false;
  std::shared_ptr<CategoryViewController> screen;
  if (group->index == kUnionAreaIndex) {
    // The union group has a screen class of its own, with no fall back to the ordinary category
    // screen; if none can be made, openBoard returns false and pushes nothing.
    screen = std::dynamic_pointer_cast<CategoryViewController>(viewControllerNamed(
        "UnionCategoryViewController_iPhone", TopicViewController::kInterfaceFile));
  } else {
    screen = getCategoryController();
  }
  UINavigationController* navigation = getNavigationController();
  if (!screen || !navigation) return false;
  // Board and group are set before the push, so the screen already has them when its view appears.
  screen->setTopic(board);
  screen->setArea(group);
  navigation->pushViewController(screen, true);
  return true;
}

void ListViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                          const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  BBSAreaPtr group;
  BBSTopicPtr board = boardAt(indexPath, &group);
  if (!board) return;
  std::shared_ptr<CategoryViewController> screen = getCategoryController();
  UINavigationController* navigation = getNavigationController();
  if (!screen || !navigation) {
    // With no screen or no navigation controller to push on, the board is handed to didSelectTopic
    // instead.
    didSelectTopic(board);
    return;
  }
  screen->setTopic(board);
  screen->setArea(filterOption() == kAllBoards ? group : nullptr);
  screen->setHotTopic(filterOption() == kUserUnions);
  // Called once the screen is fully set up and before it is pushed, which gives subclasses a last
  // chance to adjust it.
  willPushViewController(*screen);
  navigation->pushViewController(screen, true);
}

void ListViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  BBSAreaPtr group;
  BBSTopicPtr board = boardAt(indexPath, &group);
  if (!board) return;
  switch (filterOption()) {
    case kAllBoards:
    case kUserUnions: {
      // A union of the user's is marked in the unions' group, which the composer offers.
      activeRowButtonObject(board, filterOption() == kAllBoards ? group : unionArea(), nullptr);
      // Null when the row is not on screen; the board already carries the new mark, so only the
      // visible indicator needs updating.
      auto cell = std::dynamic_pointer_cast<TopicCell>(tableView.cellForRowAtIndexPath(indexPath));
      if (cell) cell->updatIndicator(true);
      break;
    }
    case kFavouriteBoards: {
      // The mark comes off everywhere: the list, and the user's group that held the board.
      setFavouriteBoard(board, nullptr, false);
      // The board leaves the very list being shown and later rows move up, so the whole table is
      // reloaded and not just one indicator.
      tableView.reloadData();
      break;
    }
    default:
      break;
  }
}

}  // namespace qimu
