#pragma once
// FavorViewController: the tab "书签". Under a channel strip it lists the reading history or
// the favourite threads (the channel is kept in the settings), opens an entry in the reader,
// deletes single entries by the swipe-to-delete gesture, and clears a whole list after a
// warning. The last row of a non-empty list is the clear row. The list follows the history's
// changes. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_item.h"
#include "platform/foundation/notification_center.h"
#include "screens/lists/bbs_pull_refresh_table_view_controller.h"

namespace qimu {

class ItemListStore;

class FavorViewController : public BBSPullRefreshTableViewController {
 public:
  enum : long { kHistoryChannel = 0, kFavouritesChannel = 1 };
  static constexpr char kTitle[] = "书签";
  static constexpr char kWarningTitle[] = "警告";
  static constexpr char kClearHistoryText[] = "清除历史记录";
  static constexpr char kClearFavouritesText[] = "清除所有收藏";
  static constexpr char kMoreText[] = "更多内容";
  static constexpr char kClearHistoryQuestion[] =
      "你确定要删除所有历史记录吗？如果只删除部分，请在指定的项目上向右滑动，将显示删除按钮，然后点删除按钮，删除对应的记录！";
  static constexpr char kClearFavouritesQuestion[] =
      "你确定要删除所有收藏吗？如果只删除部分，请在指定的项目上向右滑动，将显示删除按钮，然后点删除按钮，删除对应的记录！";
  static constexpr char kFirstAnswer[] = "确认";
  static constexpr char kSecondAnswer[] = "取消";

  FavorViewController() = default;
  explicit FavorViewController(std::string nibName)
      : BBSPullRefreshTableViewController(std::move(nibName)) {}
  ~FavorViewController() override;
  std::string className() const override { return "FavorViewController"; }

  // ---- Hooks ----
  std::optional<std::string> navTitleViewText() override { return std::string(kTitle); }
  // favorOption, back to 0 when it is not below the number of channels.
  long defaultTopSectionSelectedIndex() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  bool showPullRefresh() override { return false; }
  void addObservers() override;
  void removeObservers() override;
  void historyBBSItemChanged(const Notification& notification);
  // A clear row: the channel's list is not empty (other channels: moreSearchItem).
  virtual bool moreMessage();
  virtual std::string itemCellClass() { return "ItemCell"; }
  virtual void configureCell(UITableViewCell& cell) { (void)cell; }
  virtual UIViewControllerPtr getThreadViewController();
  virtual bool willPresendThreadWithItem(const BBSItemPtr& item);
  // Asks, then empties the channel's store.
  void clearHistory(const ObjectPtr& cell);
  // Further channels: none in the system.
  virtual long searchItemCount() { return 0; }
  virtual BBSItemPtr searchItemAtIndex(long index) {
    (void)index;
    return nullptr;
  }
  virtual bool isMoreItem(const NSIndexPath& indexPath) {
    (void)indexPath;
    return false;
  }
  virtual bool moreSearchItem() { return false; }

  // ---- Table ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(UITableView& tableView,
                                      const NSIndexPath& indexPath) override;
  bool respondsToCommitEditingStyle() const override { return true; }
  void tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                   const NSIndexPath& indexPath) override;

  void viewDidLoad() override;

  long favorOption() const;
  // The store of the channel shown (null for other channels).
  std::shared_ptr<ItemListStore> currentStore() const;

 private:
  bool isClearRow(const NSIndexPath& indexPath);
  std::shared_ptr<FavorViewController> favorSelf();

  ObserverToken historyObserver_;
};

}  // namespace qimu
