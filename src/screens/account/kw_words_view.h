#pragma once
// KWWordsView: the reply editor's common-phrase panel. One list: the user's own phrases, then
// the fixed ones, each row showing the phrase's label; a tap hands the phrase to the delegate
// (on the next turn of the main loop). Built from its interface file "KWWordsView".
// Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_table_view.h"
#include "screens/account/kw_words_base_view.h"

namespace qimu {

class KWWordsView;

class KWWordsViewInputDelegate {
 public:
  virtual ~KWWordsViewInputDelegate() = default;
  // `KWWordsView:inputObject:`: the phrase chosen.
  virtual void KWWordsViewInputObject(KWWordsView& view, const BBSComWordPtr& word) = 0;
};

class KWWordsView : public KWWordsBaseView,
                    public UITableViewDataSource,
                    public UITableViewDelegate {
 public:
  static constexpr char kInterfaceFile[] = "KWWordsView";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();

  KWWordsView() : KWWordsView(CGRectZero) {}
  explicit KWWordsView(const CGRect& frame) : KWWordsBaseView(frame) {}
  ~KWWordsView() override;
  std::string className() const override { return "KWWordsView"; }

  // A panel from the interface file (null when it cannot be made).
  static std::shared_ptr<KWWordsView> fromInterfaceFile();
  // What loading from the interface file does last: the table's background is cleared, the
  // table is wired to the panel and the lists are loaded.
  void awakeFromNib();

  const std::shared_ptr<UITableView>& mTableView() const { return mTableView_; }
  void setMTableView(std::shared_ptr<UITableView> table) { mTableView_ = std::move(table); }
  std::shared_ptr<KWWordsViewInputDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KWWordsViewInputDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // A new list each time: the user's phrases, then the fixed ones.
  std::optional<std::vector<BBSComWordPtr>> dataSources() override;
  void update();
  void autoUpdate() { update(); }
  // Hands the phrase to the delegate.
  void selectedObject(const BBSComWordPtr& word);

  // Loads the lists that are missing and takes the settings' backgroundColor.
  void layoutSubviews() override;

  // ---- Table ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

 private:
  std::shared_ptr<UITableView> mTableView_;
  std::weak_ptr<KWWordsViewInputDelegate> delegate_;
};

}  // namespace qimu
