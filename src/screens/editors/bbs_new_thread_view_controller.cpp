/*
 * Keeps the chosen area and board of a new topic and shows their names on the two buttons of the
 * poster row. A button opens a selector screen filled from the settings' areas or from the chosen
 * area's boards, with this composer as its delegate. The selector's answer comes back through
 * BBSBaseSelectControllerDidSelectedType, which stores the choice and refreshes the row. The
 * controller must be owned by a shared_ptr before the row is built or a selector opened, because
 * both use shared_from_this.
 */
#include "screens/editors/bbs_new_thread_view_controller.h"

#include <algorithm>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

BBSTopicPtr BBSNewThreadViewController::boardForArea(const BBSArea& area, BBSTopicPtr current) {
  if (!area.list || area.list->empty()) return current;
  return area.list->size() >= 2 ? (*area.list)[1] : (*area.list)[0];
}

void BBSNewThreadViewController::chooseArea(const BBSAreaPtr& area) {
  selectArea_ = area;
  // The board is replaced along with the area, so the pair stays consistent: boards {A, B, C}
  // select B, and {A} selects A. An area with no boards keeps the earlier board, and a null area
  // clears only the area.
  if (area) selectTopic_ = boardForArea(*area, selectTopic_);
  showChoice();
}

std::shared_ptr<BBSBaseSelectController> BBSNewThreadViewController::selectAreaViewController() {
  return std::make_shared<BBSBaseSelectController>();
}

std::shared_ptr<BBSBaseSelectController>
BBSNewThreadViewController::selectAreaTopicViewController() {
  return std::make_shared<BBSBaseSelectController>();
}

std::optional<std::string> BBSNewThreadViewController::currentAreaName() const {
  return selectArea_ ? selectArea_->name : std::nullopt;
}

std::optional<std::string> BBSNewThreadViewController::currentTopicName() const {
  return selectTopic_ ? selectTopic_->name : std::nullopt;
}

bool BBSNewThreadViewController::needReloadTopicList() {
  std::optional<BBSAreaList> areas = Settings::defaultSetting()->bbsArray();
  // True tells the caller that the tree still has to be loaded. When areas exist, each call goes
  // back to the first one and so replaces an earlier choice.
  if (!areas || areas->empty()) {
    showMBActive();
    return true;
  }
  chooseArea(areas->front());
  return false;
}

std::shared_ptr<OwnerAndTopicCell> BBSNewThreadViewController::getOwnerAndTopicCell() {
  if (!mTableView()) return nullptr;
  // The poster row is expected at row 1 of section 0. The result is null when there is no table,
  // no cell there, or a cell of another type, so callers must check it.
  return std::dynamic_pointer_cast<OwnerAndTopicCell>(
      mTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
}

UITableViewCellPtr BBSNewThreadViewController::configurePosterCell(UITableView& tableView) {
  // One name serves as both reuse identifier and interface file name, so a subclass that overrides
  // OwnerCellClass needs an interface file registered under that name.
  const std::string name = OwnerCellClass();
  auto cell = std::dynamic_pointer_cast<OwnerAndTopicCell>(
      tableView.dequeueReusableCellWithIdentifier(name));
  if (!cell) {
    cell = Utility::loadNib<OwnerAndTopicCell>(name);
    if (!cell) {
      qlog("The composer's poster row \"" + name + "\" has no interface file");
      return nullptr;
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // Targets are added only to a newly loaded cell; adding them on each reuse would attach the
    // same action again. The actions hold the controller weakly, so a cell does not keep its
    // composer alive.
    std::weak_ptr<BBSNewThreadViewController> weak =
        std::static_pointer_cast<BBSNewThreadViewController>(shared_from_this());
    if (cell->areaBtn()) {
      cell->areaBtn()->addTarget(TargetAction(weak, "selectArea:",
                                              [weak](const ObjectPtr& sender) {
                                                if (auto self = weak.lock()) self->selectArea(sender);
                                              }),
                                 UIControlEventTouchUpInside);
    }
    if (cell->topicBtn()) {
      cell->topicBtn()->addTarget(TargetAction(weak, "selectTopic:",
                                               [weak](const ObjectPtr& sender) {
                                                 if (auto self = weak.lock()) self->selectTopic(sender);
                                               }),
                                  UIControlEventTouchUpInside);
    }
  }
  // Runs for new and reused cells alike, so choices made while the row had no cell appear once it
  // is built.
  if (cell->areaBtn()) cell->areaBtn()->setTitle(currentAreaName(), UIControlStateNormal);
  if (cell->topicBtn()) cell->topicBtn()->setTitle(currentTopicName(), UIControlStateNormal);
  if (cell->ownerLabel()) cell->ownerLabel()->setText(Settings::defaultSetting()->username());
  cell->updateBackground();
  return cell;
}

void BBSNewThreadViewController::showChoice() {
  std::shared_ptr<OwnerAndTopicCell> cell = getOwnerAndTopicCell();
  // Having no row is normal here: the choice is already stored, and configurePosterCell writes the
  // names later.
  if (!cell) return;
  if (cell->areaBtn()) cell->areaBtn()->setTitle(currentAreaName(), UIControlStateNormal);
  if (cell->topicBtn()) cell->topicBtn()->setTitle(currentTopicName(), UIControlStateNormal);
}

void BBSNewThreadViewController::selectArea(const ObjectPtr&) {
  std::shared_ptr<BBSBaseSelectController> selector = selectAreaViewController();
  if (!selector) return;
  selector->setMSelectDelegate(std::weak_ptr<BBSBaseTypeSelectDelegate>(
      std::static_pointer_cast<BBSNewThreadViewController>(shared_from_this())));
  selector->setMNavTitle(std::string("选择分类"));
  std::vector<Value> entries;
  const std::optional<BBSAreaList> areas = Settings::defaultSetting()->bbsArray();
  if (areas) {
    for (const BBSAreaPtr& area : *areas) {
      // The size before the append is the index this area will get: with two entries already in
      // the list, a match marks index 2. The comparison is by pointer, not by name, so an equal
      // area held in another object is not marked.
      if (area == selectArea_) selector->setNSelectedIndex(static_cast<long>(entries.size()));
      entries.emplace_back(area);
    }
  }
  selector->setMDataSource(std::move(entries));
  if (auto navigation = navigationController()) navigation->pushViewController(selector, true);
}

void BBSNewThreadViewController::selectTopic(const ObjectPtr&) {
  std::shared_ptr<BBSBaseSelectController> selector = selectAreaTopicViewController();
  if (!selector) return;
  selector->setMSelectDelegate(std::weak_ptr<BBSBaseTypeSelectDelegate>(
      std::static_pointer_cast<BBSNewThreadViewController>(shared_from_this())));
  std::vector<Value> entries;
  // With no area chosen, or an area without a list, the selector still opens but is empty.
  if (selectArea_ && selectArea_->list) {
    for (const BBSTopicPtr& topic : *selectArea_->list) {
      if (topic == selectTopic_) selector->setNSelectedIndex(static_cast<long>(entries.size()));
      entries.emplace_back(topic);
    }
  }
  selector->setMDataSource(std::move(entries));
  selector->setMNavTitle(std::string("选择主题"));
  // The hook runs after the entries, mark and title are set, so a subclass can adjust any of them,
  // and before the push, so the screen appears in its final state.
  prepareTopicSelector(*selector);
  if (auto navigation = navigationController()) navigation->pushViewController(selector, true);
}

void BBSNewThreadViewController::BBSBaseSelectControllerDidSelectedType(
    BBSBaseSelectController&, const Value& entry, long) {
  if (auto area = entry.objectAs<BBSArea>()) {
    // Tapping the current area again must not reach chooseArea, which would put the area's default
    // board in place of the one the user picked.
    if (area == selectArea_) return;
    chooseArea(area);
    return;
  }
  // Only the board changes here; the area stays. Entries of other kinds, such as dictionaries, are
  // ignored.
  if (auto topic = entry.objectAs<BBSTopic>()) {
    selectTopic_ = topic;
    showChoice();
  }
}

}  // namespace qimu
