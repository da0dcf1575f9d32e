#pragma once
// CustomComWordsViewController: the list of common phrases of the settings. The user's own
// phrases come first and can be opened in the one-line editor, added (at the front) and
// swiped away; the fixed phrases follow and are only shown. Every change writes the user's
// phrase file at once. The root view of its interface file "CustomComWordsViewController" is
// a KWWordsBaseView holding the two lists. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_table_view.h"
#include "screens/account/kw_words_base_view.h"

namespace qimu {

class CustomComWordsViewController : public BaseModalViewController,
                                     public NavigationPopedViewControllerDelegate,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate {
 public:
  static constexpr char kInterfaceFile[] = "CustomComWordsViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kTitle[] = "常用语列表";
  static constexpr char kBackTitle[] = "返回";
  enum : long { kTableTag = 51202 };

  CustomComWordsViewController() : CustomComWordsViewController(kInterfaceFile) {}
  explicit CustomComWordsViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  ~CustomComWordsViewController() override;
  std::string className() const override { return "CustomComWordsViewController"; }

  // The root view (null when the interface file gave another kind of view).
  std::shared_ptr<KWWordsBaseView> wordsView();
  const std::shared_ptr<UITableView>& mTableView() const { return mTableView_; }
  // The user's phrases, then the fixed ones.
  const std::vector<BBSComWordPtr>& mDataSource() const { return mDataSource_; }
  const std::vector<BBSComWordPtr>& dataSources() const { return mDataSource_; }

  // Fills the list again from the root view's two lists.
  void reloadDataSource();
  // Writes the user's phrase file; false when it could not be written.
  bool updateDataSource();
  // Rows below the number of the user's phrases can be edited and deleted.
  bool isCanEidtOfCellIndex(long index);
  void gotoEditeViewController(const BBSComWordPtr& word, bool add);
  void addWord(const ObjectPtr& sender);
  void back(const ObjectPtr& sender);
  void selectedObject(const BBSComWordPtr& word);

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

  // ---- The editor closing ----
  using NavigationPopedViewControllerDelegate::DidPopNavViewController;
  using NavigationPopedViewControllerDelegate::willPopNavViewController;
  void willPopNavViewController(UIViewController& controller, bool popStatus) override;

  // ---- Table ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
  bool respondsToCommitEditingStyle() const override { return true; }
  void tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                   const NSIndexPath& indexPath) override;
  UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      UITableView& tableView, const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

 private:
  std::shared_ptr<CustomComWordsViewController> selfPtr() {
    return std::static_pointer_cast<CustomComWordsViewController>(shared_from_this());
  }
  size_t customCount();

  std::shared_ptr<UITableView> mTableView_;
  std::vector<BBSComWordPtr> mDataSource_;
};

}  // namespace qimu
