#pragma once
// ItemCell: the row of one thread in a list: its title (bold until the thread was read), its
// writer, a date and the reply count. BigItemCell is the same row across the whole width of
// the two-column lists, from an interface file of its own. Both come from the interface file
// named after their class. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_item.h"
#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class ItemCell : public KWTableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr double kTitleFontSize = 15;

  ItemCell() : ItemCell("ItemCell") {}
  explicit ItemCell(std::string reuseIdentifier);
  std::string className() const override { return "ItemCell"; }

  // ---- Outlets ----
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UILabel>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<UILabel>& writterLabel() const { return writterLabel_; }
  const std::shared_ptr<UILabel>& replyLabel() const { return replyLabel_; }
  const UIViewPtr& indicatorView() const { return indicatorView_; }
  void setOutlets(std::shared_ptr<UILabel> title, std::shared_ptr<UILabel> date,
                  std::shared_ptr<UILabel> writer, std::shared_ptr<UILabel> reply,
                  UIViewPtr indicator);

  // ---- The thread ----
  const BBSItemPtr& item() const { return item_; }
  // A different item: itemWillChanged, the new item kept, itemDidChanged; then updateUI.
  void setItem(BBSItemPtr item);
  // The theme, then the texts of the item.
  virtual void updateUI();
  // The theme's colours and the title's weight (regular once read, else bold).
  void updateBackground() override;
  // Whether the cell's thread is in the reading history.
  bool isVisited();
  bool isVisited(const BBSItemPtr& item) const;
  // The row was opened: the title takes the read font at once.
  void setReaded();
  bool revert() const { return revert_; }
  void setRevert(bool revert) { revert_ = revert; }
  bool isNight() const;

  // ---- Hooks for subclasses ----
  virtual std::optional<UIColor> cellColor1() { return std::nullopt; }
  virtual std::optional<UIColor> cellColor2() { return std::nullopt; }
  virtual std::optional<UIColor> cellTitleTextAtNightVisitedColor() { return std::nullopt; }
  virtual std::optional<UIColor> nightBrightGrayColor() { return std::nullopt; }
  virtual void uiNightFor(const BBSItemPtr& item) { (void)item; }
  virtual void uiDayFor(const BBSItemPtr& item) { (void)item; }
  virtual void itemWillChanged() {}
  virtual void itemDidChanged() {}

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> dateLabel_;
  std::shared_ptr<UILabel> writterLabel_;
  std::shared_ptr<UILabel> replyLabel_;
  UIViewPtr indicatorView_;
  BBSItemPtr item_;
  bool revert_ = false;
};

class BigItemCell : public ItemCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  BigItemCell() : ItemCell("BigItemCell") {}
  std::string className() const override { return "BigItemCell"; }
};

// Whether the item is the application delegate's marked thread (same object or address).
bool isMarkedThread(const BBSItemPtr& item);

}  // namespace qimu
