#pragma once
// KWBlackListViewController: edits the black list of author names. It works on its own copy of
// the list (set by its opener): names are added at the end, changed in place and swiped away
// with the one-line editor, and after every change the whole list goes to the settings with
// the notification "__KW_BL_VC_CHANGED__", which replace their list and save it. Built from
// its interface file "KWBlackListViewController". Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/bbs_com_word.h"
#include "kit/base_modal_view_controller.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

class KWBlackListViewController : public BaseModalViewController,
                                  public NavigationPopedViewControllerDelegate,
                                  public PopCurrentViewControllerOverriding,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate {
 public:
  static constexpr char kInterfaceFile[] = "KWBlackListViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kAddTitle[] = "增加黑名单";
  static constexpr char kChangeTitle[] = "修改黑名单";
  static constexpr char kBackTitle[] = "返回";
  enum : long { kTableTag = 51301 };

  KWBlackListViewController() : KWBlackListViewController(kInterfaceFile) {}
  explicit KWBlackListViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  ~KWBlackListViewController() override;
  std::string className() const override { return "KWBlackListViewController"; }

  // The names, in display order.
  const std::vector<std::string>& mDataSource() const { return mDataSource_; }
  void setMDataSource(std::vector<std::string> names) { mDataSource_ = std::move(names); }
  const std::vector<std::string>& dataSources() const { return mDataSource_; }
  const std::optional<std::string>& mTitle() const { return mTitle_; }
  void setMTitle(std::optional<std::string> title) { mTitle_ = std::move(title); }
  const std::shared_ptr<UITableView>& mTableView() const { return mTableView_; }
  int editorRow() const { return editorRow_; }
  UIViewPtr wordsView() { return view(); }

  void addWord(const ObjectPtr& sender);
  // Opens the editor for a name.
  void selectedObject(const std::string& name);
  void gotoEditeViewController(const BBSComWordPtr& word, bool add);
  void back(const ObjectPtr& sender);
  void popCurrentViewController() override { back(nullptr); }

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void kw_viewDidLoad() override;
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
  bool respondsToCommitEditingStyle() const override { return true; }
  void tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                   const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

 private:
  std::shared_ptr<KWBlackListViewController> selfPtr() {
    return std::static_pointer_cast<KWBlackListViewController>(shared_from_this());
  }
  // Posts the whole list to the settings.
  void postChanged();

  std::shared_ptr<UITableView> mTableView_;
  std::vector<std::string> mDataSource_;
  int editorRow_ = 0;
  std::optional<std::string> mTitle_;
};

}  // namespace qimu
