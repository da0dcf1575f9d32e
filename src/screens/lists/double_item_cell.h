#pragma once
// DoubleItemCell: two threads side by side in one row of a two-column list. The cell takes its
// own taps (the table's selection is not used): a touch inside a half shows that half pressed,
// and lifting it there tells the delegate which thread was tapped. Main thread.
#include <memory>
#include <string>

#include "engine/model/bbs_item.h"
#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class DoubleItemCell;

class DoubleItemCellDelegate {
 public:
  virtual ~DoubleItemCellDelegate() = default;
  virtual void onDoubleItemClick(const BBSItemPtr& item, DoubleItemCell& cell) = 0;
};

class DoubleItemCell : public KWTableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr double kTitleFontSize = 15;
  // Seconds after a touch ends before both halves look unpressed again.
  static constexpr double kResetDelay = 0.2;

  DoubleItemCell();
  ~DoubleItemCell() override;
  std::string className() const override { return "DoubleItemCell"; }

  // ---- Outlets ----
  void setOutlets(std::shared_ptr<UILabel> leftTitle, std::shared_ptr<UILabel> leftInfo,
                  std::shared_ptr<UILabel> rightTitle, std::shared_ptr<UILabel> rightInfo,
                  UIViewPtr b1, UIViewPtr b2);
  const std::shared_ptr<UILabel>& leftTitle() const { return leftTitle_; }
  const std::shared_ptr<UILabel>& leftInfo() const { return leftInfo_; }
  const std::shared_ptr<UILabel>& rightTitle() const { return rightTitle_; }
  const std::shared_ptr<UILabel>& rightInfo() const { return rightInfo_; }
  const UIViewPtr& b1() const { return b1_; }
  const UIViewPtr& b2() const { return b2_; }

  const BBSItemPtr& leftItem() const { return leftItem_; }
  const BBSItemPtr& rightItem() const { return rightItem_; }
  void setLeftItem(BBSItemPtr item);
  void setRightItem(BBSItemPtr item);
  // The half showing this item takes the regular (read) title font.
  void setVisit(const BBSItemPtr& item);
  void setDoubleItemDelegate(std::weak_ptr<DoubleItemCellDelegate> delegate) {
    doubleItemDelegate_ = std::move(delegate);
  }
  std::shared_ptr<DoubleItemCellDelegate> doubleItemDelegate() const {
    return doubleItemDelegate_.lock();
  }

  void updateBackground() override;
  // Both halves unpressed.
  void resetBk();
  // The separator, then a vertical line down the middle.
  void customDraw(CGContext* context, const CGRect& rect) override;

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

 private:
  // Where a touch is: 0 the left half, 1 the right half, -1 neither.
  int halfUnder(const std::vector<UITouchPtr>& touches) const;
  void scheduleReset();
  static void setHalfTexts(UILabel* title, UILabel* info, const BBSItemPtr& item, bool right);
  void themeHalf(UILabel* title, const BBSItemPtr& item);

  std::shared_ptr<UILabel> leftTitle_, leftInfo_, rightTitle_, rightInfo_;
  UIViewPtr b1_, b2_;
  BBSItemPtr leftItem_, rightItem_;
  std::weak_ptr<DoubleItemCellDelegate> doubleItemDelegate_;
};

}  // namespace qimu
