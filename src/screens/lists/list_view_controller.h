#pragma once
// ListViewController: the board index, the tab "版块". Under a channel strip in the navigation
// bar it shows all boards grouped by area (groups fold and unfold), the user's favourite
// boards, or the user's unions, and opens a board screen (or a union's) for a tapped row. The
// row's button toggles the board's favourite mark. The board tree, the favourite boards and
// the selected channel live in the settings. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
#include "engine/app/settings.h"
#include "kit/custom_header.h"
#include "screens/lists/bbs_pull_refresh_table_view_controller.h"

namespace qimu {

class CategoryViewController;
class UIEvent;

class ListViewController : public BBSPullRefreshTableViewController, public CustomHeaderDelegate {
 public:
  // Channels (filterOption).
  enum : long { kAllBoards = 0, kFavouriteBoards = 1, kUserUnions = 2 };
  static constexpr double kGroupHeaderHeight = 44;
  static constexpr double kGroupHeaderWidth = 320;
  static constexpr char kTitle[] = "版块";

  ListViewController() = default;
  explicit ListViewController(std::string nibName)
      : BBSPullRefreshTableViewController(std::move(nibName)) {}
  std::string className() const override { return "ListViewController"; }

  // ---- Hooks ----
  std::optional<std::string> navTitleViewText() override { return std::string(kTitle); }
  // filterOption, back to 0 when it is not below the number of channels.
  long defaultTopSectionSelectedIndex() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  virtual std::string parserClass() { return "BBSIndexParser"; }
  virtual std::string hotParserClass() { return "BBSIndexParser"; }
  virtual std::optional<std::string> indexPageURL() { return std::nullopt; }
  virtual std::optional<std::string> hotPageURL() { return std::nullopt; }
  virtual bool showAreaOnly() { return false; }
  virtual bool needReloadTopic() { return false; }
  virtual std::string itemCellClass() { return "BankCell"; }
  // The row's button goes to checkTableViewCellButtonTapped.
  virtual void configureCell(UITableViewCell& cell);
  // "CategoryViewController_iPhone", else "CategoryController_iPad", else
  // CategoryViewController, from the interface file "TopicViewController".
  virtual std::shared_ptr<CategoryViewController> getCategoryController();
  virtual void willPushViewController(UIViewController& controller) { (void)controller; }
  virtual void didSelectTopic(const BBSTopicPtr& topic) { (void)topic; }
  virtual bool setFavorTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area);
  virtual std::vector<BBSTopicPtr> userUnions() { return {}; }
  void setProgress(float fraction) override { (void)fraction; }

  // ---- Favourite flags ----
  // Every board of the tree: favourite exactly when it equals a favourite board.
  void updateFavorList();
  virtual void updateHotList();
  // Flips a board's mark and keeps the favourite boards in step (saved). YES when toggled.
  bool activeRowButtonObject(const ObjectPtr& object, const BBSAreaPtr& area, bool* needReload);

  // ---- Loading ----
  void refresh() override;
  void doReloadTopic();
  void doReloadHot();
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;
  void loadStop();

  // ---- Table ----
  long numberOfSectionsInTableView(UITableView& tableView) override;
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(UITableView& tableView,
                                                          long section) override;
  UIViewPtr tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  // Folds or unfolds the header's group.
  void headerTap(CustomHeader& header) override;
  void checkTableViewCellButtonTapped(const ObjectPtr& sender, UIEvent* event);

  void viewDidLoad() override;
  void did_viewWillAppear() override;

  // ---- Fields ----
  std::vector<BBSTopicPtr>& hotArray() { return hotArray_; }
  bool firstLoadArea() const { return firstLoadArea_; }
  bool firstLoadHot() const { return firstLoadHot_; }
  long filterOption() const;

 protected:
  // The board at the row of the channel shown (nothing out of range) and its group.
  BBSTopicPtr boardAt(const NSIndexPath& indexPath, BBSAreaPtr* group);
  std::optional<BBSAreaList> areas() const;
  // Opens the board of the group: a union's screen for the group "unionId", else the board
  // screen; nothing without both.
  bool openBoard(const BBSTopicPtr& board, const BBSAreaPtr& group);
  std::shared_ptr<ListViewController> listSelf();

 private:
  std::vector<BBSTopicPtr> hotArray_;
  bool firstLoadArea_ = false;
  bool firstLoadHot_ = false;
  UIViewPtr activeView_;
};

}  // namespace qimu
