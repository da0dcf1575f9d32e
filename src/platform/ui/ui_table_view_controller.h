#pragma once
// A controller whose view is a table, with the controller as its data source and delegate.
// Its table is made by loadView (the interface file's first table when the controller has
// one, else a table of the screen's size in the controller's style). On appearing it reads
// the table's data the first time and, with clearsSelectionOnViewWillAppear, deselects the
// selected row with animation. Subclasses override the data source's and delegate's calls;
// the base has no rows.
#include <memory>

#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class UITableViewController : public UIViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate {
 public:
  explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain);
  // `initWithNibName:bundle:`.
  explicit UITableViewController(std::string nibName);

  std::string className() const override { return "UITableViewController"; }

  // The view as a table (loading it); null when the view is no table.
  std::shared_ptr<UITableView> tableView();
  void setTableView(std::shared_ptr<UITableView> tableView);

  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  bool isEditing() const { return editing_; }
  // The table edits along (with its controls shown or hidden).
  virtual void setEditing(bool editing, bool animated);

  void loadView() override;
  void viewWillAppear(bool animated) override;

  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;

 private:
  // Makes the table this controller's: its data source and delegate.
  void adopt(const std::shared_ptr<UITableView>& table);

  UITableViewStyle style_;
  bool clearsSelection_ = true;
  bool editing_ = false;
  bool hasAppeared_ = false;
};

}  // namespace qimu
