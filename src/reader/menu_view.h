#pragma once
// MenuView: the reader's page-jump balloon, interface file "MenuView": one row per page of the
// thread ("直接阅读第%d页") and a field for a page number with an OK button, drawn as a balloon
// whose arrow points down at the reader's page button. It reports through one block: a page
// number from 1, or -1 for a touch outside it. The field and the outside touch report once
// per menu; the rows report on every tap. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view.h"

namespace qimu {

// MenuCell: a page row of the menu (interface file "MenuCell", reuse identifier "MenuCell").
class MenuCell : public KWTableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "MenuCell";
  MenuCell();
  std::string className() const override { return "MenuCell"; }
  static std::shared_ptr<MenuCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& menu() const { return menu_; }

 private:
  std::shared_ptr<UILabel> menu_;
};

class MenuView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using MenuBlock = std::function<void(long page)>;
  static constexpr double kArrowTipY = 200;
  static constexpr double kCornerRadius = 8;

  MenuView() : MenuView(CGRectZero) {}
  explicit MenuView(const CGRect& frame) : UIView(frame) {}
  ~MenuView() override;
  std::string className() const override { return "MenuView"; }

  // The menu as its interface file builds it, awakeFromNib included.
  static std::shared_ptr<MenuView> makeFromInterfaceFile();
  void awakeFromNib();

  const MenuBlock& menuBlock() const { return menuBlock_; }
  void setMenuBlock(MenuBlock block) { menuBlock_ = std::move(block); }
  long totalRow() const { return totalRow_; }
  // Stores the page count and reloads the rows.
  void setTotalRow(long rows);
  const std::string& rowFormat() const { return rowFormat_; }
  // A format with one integer placeholder ("%d").
  void setRowFormat(std::string format) { rowFormat_ = std::move(format); }
  long touchX() const { return touchX_; }
  void setTouchX(long x) { touchX_ = x; }
  bool fireBlock() const { return fireBlock_; }

  // The OK button: the typed page when it is 1 ... totalRow, once per menu.
  void goToPage(const ObjectPtr& sender);
  // A row's text: the row format filled with the page number.
  std::string rowText(long row) const;

  // Outlets.
  const std::shared_ptr<UIView>& line1() const { return line1_; }
  const std::shared_ptr<UIView>& line2() const { return line2_; }
  const std::shared_ptr<UILabel>& labelDesc() const { return labelDesc_; }
  const std::shared_ptr<UITextField>& pageField() const { return pageField_; }
  const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
  const std::shared_ptr<UIButton>& btnOk() const { return btnOk_; }

  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  UIView* hitTest(CGPoint point, UIEvent* event) override;
  void drawRect(const CGRect& rect) override;

 private:
  MenuBlock menuBlock_;
  long totalRow_ = 0;
  std::string rowFormat_;
  long touchX_ = 0;
  bool fireBlock_ = false;
  std::shared_ptr<UIView> line1_, line2_;
  std::shared_ptr<UILabel> labelDesc_;
  std::shared_ptr<UITextField> pageField_;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIButton> btnOk_;
};

}  // namespace qimu
