#pragma once
// BBSNewThreadViewController: the new-topic composer with the choice of area and board in its
// poster row. Areas come from the settings' board tree; choosing an area also chooses its
// first real board (boardForArea). The choices are made on selector screens pushed over the
// composer. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
#include "screens/editors/bbs_base_select_controller.h"
#include "screens/editors/new_thread_view_controller.h"
#include "screens/editors/owner_and_topic_cell.h"

namespace qimu {

class BBSNewThreadViewController : public NewThreadViewController,
                                   public BBSBaseTypeSelectDelegate {
 public:
  BBSNewThreadViewController() = default;
  std::string className() const override { return "BBSNewThreadViewController"; }

  const BBSAreaPtr& selectArea() const { return selectArea_; }
  void setSelectArea(BBSAreaPtr area) { selectArea_ = std::move(area); }
  const BBSTopicPtr& selectTopic() const { return selectTopic_; }
  void setSelectTopic(BBSTopicPtr topic) { selectTopic_ = std::move(topic); }
  const ObjectPtr& subTopicPop() const { return subTopicPop_; }

  // The board an area brings with it: its second board when it has two or more (the first is
  // the area-wide list), its only board when it has one; `current` when it has none.
  static BBSTopicPtr boardForArea(const BBSArea& area, BBSTopicPtr current);
  // Makes the area the chosen one, its board by boardForArea.
  void chooseArea(const BBSAreaPtr& area);

  // ---- Hooks ----
  virtual std::string OwnerCellClass() { return "OwnerAndTopicCell"; }
  virtual std::shared_ptr<BBSBaseSelectController> selectAreaViewController();
  virtual std::shared_ptr<BBSBaseSelectController> selectAreaTopicViewController();
  // The board selector before it is shown (the site's marks a union list).
  virtual void prepareTopicSelector(BBSBaseSelectController& selector) { (void)selector; }
  std::optional<std::string> currentAreaName() const;
  std::optional<std::string> currentTopicName() const;
  // With no board tree in the settings: the overlay shows and the tree is to be loaded.
  // Otherwise the first area (and its board) is chosen.
  bool needReloadTopicList() override;

  std::shared_ptr<OwnerAndTopicCell> getOwnerAndTopicCell();
  UITableViewCellPtr configurePosterCell(UITableView& tableView) override;
  // The poster row's buttons: the area and the board selectors.
  void selectArea(const ObjectPtr& sender);
  void selectTopic(const ObjectPtr& sender);
  void BBSBaseSelectControllerDidSelectedType(BBSBaseSelectController& selector,
                                              const Value& entry, long index) override;

 protected:
  // The poster row shows the names chosen.
  void showChoice();

 private:
  BBSAreaPtr selectArea_;
  BBSTopicPtr selectTopic_;
  ObjectPtr subTopicPop_;
};

}  // namespace qimu
