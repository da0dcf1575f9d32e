#pragma once
// BBSBaseSelectController: the list the new-topic composer picks an area or a board from. It
// shows its entries (areas, boards or one-entry dictionaries), marks one, and hands a tapped
// entry to its delegate; it stays on screen until the user goes back. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_table_view_controller.h"

namespace qimu {

class BBSBaseSelectController;

// Held weakly; the call is optional.
class BBSBaseTypeSelectDelegate {
 public:
  virtual ~BBSBaseTypeSelectDelegate() = default;
  // `BBSBaseSelectController:DidSelectedType:andIndex:`: the entry of the tapped row.
  virtual void BBSBaseSelectControllerDidSelectedType(BBSBaseSelectController& selector,
                                                      const Value& entry, long index) {
    (void)selector;
    (void)entry;
    (void)index;
  }
};

class BBSBaseSelectController : public UITableViewController {
 public:
  BBSBaseSelectController() : UITableViewController(UITableViewStyle::Plain) {}
  ~BBSBaseSelectController() override;
  std::string className() const override { return "BBSBaseSelectController"; }

  std::shared_ptr<BBSBaseTypeSelectDelegate> mSelectDelegate() const {
    return mSelectDelegate_.lock();
  }
  void setMSelectDelegate(std::weak_ptr<BBSBaseTypeSelectDelegate> delegate) {
    mSelectDelegate_ = std::move(delegate);
  }
  const std::optional<std::string>& mNavTitle() const { return mNavTitle_; }
  void setMNavTitle(std::optional<std::string> title) { mNavTitle_ = std::move(title); }
  // Areas, boards (as objects) or one-entry dictionaries.
  const std::vector<Value>& mDataSource() const { return mDataSource_; }
  void setMDataSource(std::vector<Value> entries) { mDataSource_ = std::move(entries); }
  long nSelectedIndex() const { return nSelectedIndex_; }
  void setNSelectedIndex(long index) { nSelectedIndex_ = index; }
  int type() const { return type_; }
  void setType(int type) { type_ = type; }
  const std::shared_ptr<HttpRequest>& request() const { return request_; }

  // ---- Hooks ----
  virtual bool selectedNeedGotoSubSlectController() { return false; }
  virtual void gotoSubSelectController() {}
  // Nothing to load in the base.
  void startRequest() {}

  // What a row shows: the name of an area or a board, the key of a dictionary, else nothing.
  static std::optional<std::string> entryTitle(const Value& entry);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldAutorotate() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

 private:
  std::weak_ptr<BBSBaseTypeSelectDelegate> mSelectDelegate_;
  std::optional<std::string> mNavTitle_;
  std::vector<Value> mDataSource_;
  long nSelectedIndex_ = -1;
  int type_ = 0;
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace qimu
