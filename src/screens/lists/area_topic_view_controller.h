#pragma once
// AreaTopicViewController: the boards of one group as a list (`bbsArea`), each row with its
// favourite button; a tapped board opens a board screen. Boards the user added from an area
// screen are kept in the settings' user areas: after each load they take the place of their
// fresh copies, so the list shows their favourite marks. Main thread.
#include <memory>
#include <string>

#include "engine/model/bbs_area.h"
#include "screens/lists/category_view_controller.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

class AreaTopicViewController : public TopicViewController {
 public:
  AreaTopicViewController() = default;
  explicit AreaTopicViewController(std::string nibName) : TopicViewController(std::move(nibName)) {}
  std::string className() const override { return "AreaTopicViewController"; }

  const BBSAreaPtr& bbsArea() const { return bbsArea_; }
  void setBbsArea(BBSAreaPtr area) { bbsArea_ = std::move(area); }

  // ---- Hooks ----
  bool needCacheTopic() override { return true; }
  std::string itemCellClass() override { return "TopicCell"; }
  // The row's favourite button goes to checkTableViewCellButtonTapped.
  void configureCell(UITableViewCell& cell) override;
  UIViewControllerPtr getThreadViewController() override { return nullptr; }
  // Opens a board screen for the board.
  bool willPresendThreadWithItem(const ObjectPtr& item) override;
  // The favourite button of a row.
  void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  void downloadPaserDataState(bool success) override;
  // A new board screen from the interface file "TopicViewController".
  virtual std::shared_ptr<CategoryViewController> getCategoryController();

 private:
  BBSAreaPtr bbsArea_;
};

}  // namespace qimu
