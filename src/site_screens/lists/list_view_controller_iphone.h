#pragma once
// ListViewController_iPhone: the site's board index and the class of the tab "版块": the
// channels all boards, favourite boards and, logged in, the user's unions; the site's board
// tree; the site's board and union screens. Main thread.
#include <string>

#include "screens/lists/list_view_controller.h"

namespace qimu {

class ListViewController_iPhone : public ListViewController {
 public:
  static constexpr char kAllBoardsTitle[] = "所有版块";
  static constexpr char kFavouriteBoardsTitle[] = "我的收藏";
  static constexpr char kUnionsTitle[] = "我的联盟";

  ListViewController_iPhone() = default;
  explicit ListViewController_iPhone(std::string nibName) : ListViewController(std::move(nibName)) {}
  std::string className() const override { return "ListViewController_iPhone"; }

  // Two channels logged out, three logged in.
  Array topSectionScrollViewItems() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  std::string parserClass() override { return "kivIndexParser"; }
  std::shared_ptr<CategoryViewController> getCategoryController() override;
  std::vector<BBSTopicPtr> userUnions() override;
  // Nothing while the unions are shown.
  void updateHotList() override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
};

}  // namespace qimu
