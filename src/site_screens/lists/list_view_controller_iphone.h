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
  // The unions channel shows the member's unions whenever it is shown: chosen, loaded (at
  // start when it is the stored channel, and on a pull) and on every appearance.
  void refresh() override;
  void did_viewWillAppear() override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

 private:
  // The member's unions as the rows, marked by the favourite boards, and the table reloaded.
  void showUserUnions();
};

}  // namespace qimu
