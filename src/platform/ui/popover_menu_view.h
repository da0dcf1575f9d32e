#pragma once
// A popover menu: a column of rows (one title each) hanging under the rectangle it was shown
// from, the selected row highlighted. Tapping a row (or selectRow) tells the select handler
// the row's index and closes the menu. It closes without telling anything on dismiss (at
// once, or after a short fade when animated). Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_view.h"

namespace qimu {

class UIButton;

class PopoverMenuView : public UIView {
 public:
  using SelectHandler = std::function<void(long index)>;
  static constexpr double kRowHeight = 44;
  static constexpr double kMinimumWidth = 120;
  static constexpr double kFadeDuration = 0.2;

  // `selectedIndex` -1: no row highlighted.
  PopoverMenuView(std::vector<std::string> titles, long selectedIndex, SelectHandler onSelect);
  std::string className() const override { return "PopoverMenuView"; }

  const std::vector<std::string>& titles() const { return titles_; }
  long selectedIndex() const { return selected_; }
  const std::vector<std::shared_ptr<UIButton>>& rows() const { return rows_; }

  // Puts the menu in `view` under `rect` (in the view's coordinates), kept inside the view.
  void showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
  bool isShown() const { return superview() != nullptr && !closing_; }
  // The user picks the row: the handler hears its index, then the menu closes. False for a
  // row that does not exist or a menu that is not shown.
  bool selectRow(long index);
  void dismiss(bool animated);

 private:
  std::vector<std::string> titles_;
  long selected_;
  SelectHandler onSelect_;
  std::vector<std::shared_ptr<UIButton>> rows_;
  bool closing_ = false;
};

}  // namespace qimu
