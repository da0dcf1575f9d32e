/*
 * Drives the board index, where the stored filter option says which channel is on show. The unions
 * channel fills hotArray() from the logged-in user's record; the others use the base's lists.
 * Choosing that channel, refreshing it and returning to it all go through showUserUnions(), so its
 * rows are rebuilt each time. A tapped row is resolved to a board and the group it opens under.
 */
#include "site_screens/lists/list_view_controller_iphone.h"

#include "engine/app/settings.h"
#include "platform/ui/ui_table_view.h"
#include "site/login/bbs_login_center.h"
#include "site_screens/lists/category_view_controller_iphone.h"

namespace qimu {

Array ListViewController_iPhone::topSectionScrollViewItems() {
  Array items{Value(kAllBoardsTitle), Value(kFavouriteBoardsTitle)};
  // A title's position is the index that didSelecteChannel() stores, so the optional title goes
  // last and leaves the other two indexes unchanged.
  if (BBSLoginCenter::loginCenter()->isLogined()) items.push_back(Value(kUnionsTitle));
  return items;
}

void ListViewController_iPhone::didSelecteChannel(ChannelView&, long index) {
  Settings::defaultSetting()->setFilterOption(static_cast<int32_t>(index));
  if (index == kUserUnions) {
    showUserUnions();
    return;
  }
  // hotArray() may still hold the unions of the channel just left.
  hotArray().clear();
  updateFavorList();
  if (tableView()) tableView()->reloadData();
}

void ListViewController_iPhone::showUserUnions() {
  hotArray() = userUnions();
  // The member's union records mark every union; in this list a union's mark says whether it
  // is among the favourite boards, which is what a tap on it changes.
  updateHotList();
  if (tableView()) tableView()->reloadData();
}

void ListViewController_iPhone::refresh() {
  if (filterOption() != kUserUnions) {
    ListViewController::refresh();
    return;
  }
  // The rows come from the current user object, not from a page request started here, so the
  // loading state is ended at once.
  showUserUnions();
  stopLoading();
}

void ListViewController_iPhone::did_viewWillAppear() {
  ListViewController::did_viewWillAppear();
  // This follows the base's work, so the union rows are the ones left standing.
  if (filterOption() == kUserUnions) showUserUnions();
}

std::shared_ptr<CategoryViewController> ListViewController_iPhone::getCategoryController() {
  return std::make_shared<CategoryViewController_iPhone>(TopicViewController::kInterfaceFile);
}

std::vector<BBSTopicPtr> ListViewController_iPhone::userUnions() {
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  // Without a current user the list is empty, which also empties the rows in showUserUnions().
  return user ? user->userUnions() : std::vector<BBSTopicPtr>{};
}

void ListViewController_iPhone::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                                 const NSIndexPath& indexPath) {
  // Deselecting comes first, so the highlight goes even when no board opens.
  tableView.deselectRowAtIndexPath(indexPath, true);
  BBSAreaPtr group;
  BBSTopicPtr board = boardAt(indexPath, &group);
  if (!board) return;
  switch (filterOption()) {
    case kAllBoards:
      break;
    case kFavouriteBoards: {
      // The last group of the tree that lists the board.
      group = nullptr;
      if (std::optional<BBSAreaList> groups = areas()) {
        for (const BBSAreaPtr& candidate : *groups) {
          // The loop runs on after a match: a board in the first and third groups opens under the
          // third, and one in no group keeps a null group.
          if (candidate && candidate->containsTopic(board)) group = candidate;
        }
      }
      break;
    }
    case kUserUnions:
      group = unionArea();
      break;
    default:
      return;
  }
  openBoard(board, group);
}

}  // namespace qimu
