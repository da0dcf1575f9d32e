/*
 * Supplies a table as the controller's view, either from an interface file or made in code, and
 * makes the controller its data source and delegate where it has none. loadView and setTableView
 * both pass the table through adopt before the data is needed. The first appearance with a table
 * loads the data, and later ones may clear the selection.
 */
#include "platform/ui/ui_table_view_controller.h"

#include "platform/foundation/log.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

UITableViewController::UITableViewController(UITableViewStyle style) : style_(style) {}

// Plain matters only when the file turns out to hold no table and loadView builds one itself.
UITableViewController::UITableViewController(std::string nibName)
    : UIViewController(std::move(nibName)), style_(UITableViewStyle::Plain) {}

// Null when the controller's view is not a table, so callers test the result.
std::shared_ptr<UITableView> UITableViewController::tableView() {
  return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::setTableView(std::shared_ptr<UITableView> tableView) {
  adopt(tableView);
  setView(std::move(tableView));
}

void UITableViewController::adopt(const std::shared_ptr<UITableView>& table) {
  if (!table) return;
  // Needs a controller already owned by a shared_ptr, so adopting cannot work from a constructor.
  // Without an owner the table still becomes the view, but is left unconnected.
  auto self = std::dynamic_pointer_cast<UITableViewController>(weak_from_this().lock());
  if (!self) {
    qlog("UITableViewController: not held by a shared_ptr; its table has no data source");
    return;
  }
  // A table from an interface file keeps the data source and delegate it was given there.
  if (!table->dataSource()) table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  // Tested apart from the data source, so a file that supplies just one of them still gets the
  // controller as the other.
  if (!table->delegate()) table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
}

void UITableViewController::loadView() {
  if (!nibName().empty()) {
    UIViewController::loadView();
    if (auto table = std::dynamic_pointer_cast<UITableView>(viewIfLoaded())) {
      adopt(table);
      return;
    }
    // Control then continues below, and the table made there replaces the view that was loaded.
    qlog("UITableViewController: the interface file \"" + nibName() + "\" holds no table");
  }
  auto table = std::make_shared<UITableView>(UIScreen::mainScreen()->bounds(), style_);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  adopt(table);
  setView(std::move(table));
}

void UITableViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto table = tableView();
  if (!table) return;
  if (!hasAppeared_) {
    // Set only once a table is present, so an appearance without one does not use up the first
    // load.
    hasAppeared_ = true;
    table->reloadData();
  } else if (clearsSelection_) {
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, animated);
  }
}

void UITableViewController::setEditing(bool editing, bool animated) {
  editing_ = editing;
  if (auto table = std::dynamic_pointer_cast<UITableView>(viewIfLoaded())) {
    table->setEditing(editing, animated);
  }
}

// This default and the null cell below go together: with zero rows there is no row to make a cell
// for. A subclass that reports rows must supply the cells too.
long UITableViewController::tableViewNumberOfRowsInSection(UITableView& tableView, long section) {
  (void)tableView;
  (void)section;
  return 0;
}

UITableViewCellPtr UITableViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  (void)tableView;
  (void)indexPath;
  return nullptr;
}

}  // namespace qimu
