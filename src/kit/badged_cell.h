#pragma once
// BadgedCell: a row with a count badge at its right ("Badge.png" behind the number), hidden
// while the count is 0. Main thread.
#include <memory>
#include <string>

#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu {

class BadgedCell : public UITableViewCell {
 public:
  static constexpr CGSize kBadgeSize = {32, 20};

  BadgedCell() : BadgedCell(UITableViewCellStyle::Default, "") {}
  // `initWithStyle:reuseIdentifier:`: the row with its hidden badge.
  BadgedCell(UITableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "BadgedCell"; }

  const std::shared_ptr<UIImageView>& badgeView() const { return badgeView_; }
  const std::shared_ptr<UILabel>& badgeLabel() const { return badgeLabel_; }
  long badgeCount() const { return badgeCount_; }
  // A count other than 0 shows it ("%li") on the badge; 0 hides the badge.
  void setBadgeCount(long count);
  // The platform's behaviour only.
  void setSelected(bool selected, bool animated = false) override {
    UITableViewCell::setSelected(selected, animated);
  }

 private:
  std::shared_ptr<UIImageView> badgeView_;
  std::shared_ptr<UILabel> badgeLabel_;
  long badgeCount_ = 0;
};

}  // namespace qimu
