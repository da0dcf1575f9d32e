/*
 * Lists the boards of one group, opens a board in a category screen and toggles favourites from
 * the row's accessory button. After a download it swaps listed boards for the equal ones the
 * settings hold, so the list and the user's groups share the same objects and a change made
 * through one shows in the other.
 */
#include "screens/lists/area_topic_view_controller.h"

#include "engine/app/favourite_boards.h"
#include "engine/app/settings.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "screens/lists/topic_cell.h"

namespace qimu {

void AreaTopicViewController::configureCell(UITableViewCell& cell) {
  if (auto* row = dynamic_cast<TopicCell*>(&cell)) {
    if (row->button()) attachCellButton(*row->button());
  }
}

std::shared_ptr<CategoryViewController> AreaTopicViewController::getCategoryController() {
  return std::make_shared<CategoryViewController>(kInterfaceFile);
}

bool AreaTopicViewController::willPresendThreadWithItem(const ObjectPtr& item) {
  auto board = std::dynamic_pointer_cast<BBSTopic>(item);
  UINavigationController* navigation = getNavigationController();
  std::shared_ptr<CategoryViewController> screen = getCategoryController();
  // Everything is checked before the push, so false means no screen was opened.
  if (!board || !navigation || !screen) return false;
  screen->setTopic(board);
  screen->setArea(bbsArea_);
  navigation->pushViewController(screen, true);
  return true;
}

void AreaTopicViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  auto board = std::dynamic_pointer_cast<BBSTopic>(displayedObjectAt(dataIndexForRow(indexPath.row())));
  if (!board) return;
  // The screen's group is one of the user's: the board joins it, and the favourite boards.
  toggleFavouriteBoard(board, bbsArea_);
  if (auto cell = std::dynamic_pointer_cast<TopicCell>(tableView.cellForRowAtIndexPath(indexPath))) {
    cell->updatIndicator(true);
  }
}

void AreaTopicViewController::downloadPaserDataState(bool success) {
  // The base class goes first, so the loop below works on the items as it leaves them.
  TopicViewController::downloadPaserDataState(success);
  if (!success || !items() || items()->empty()) return;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const std::optional<BBSAreaList>& userAreas = settings->bbsDynamicArray();
  if (!userAreas) return;
  bool merged = false;
  for (const BBSAreaPtr& group : *userAreas) {
    if (!group || !group->list) continue;
    for (const BBSTopicPtr& stored : *group->list) {
      if (!stored) continue;
      for (ObjectPtr& listed : *items()) {
        auto fresh = std::dynamic_pointer_cast<BBSTopic>(listed);
        // A board already shared is skipped, so it is not updated from itself and causes no
        // needless save.
        if (!fresh || fresh == stored || !stored->isEqual(*fresh)) continue;
        stored->updata(*fresh);
        // listed is a reference, so this replaces the entry in items() itself, after stored has
        // taken over the fresh values.
        listed = stored;
        merged = true;
      }
    }
  }
  // Saved once after all groups, and only if a stored board was updated.
  if (merged) settings->saveSetting();
}

}  // namespace qimu
