#pragma once
// A table row's view. Its content goes in the content view: the style's text label, detail
// label and image view (made on first use, laid out by the style) and whatever a subclass
// adds. Beside it: the accessory (a standard mark or a view of the caller's) on the right,
// the editing control on the left while the table edits, and the delete button that a
// swipe (or the editing control) shows on the right.
//
// Selected and highlighted cells show their selected background view (a plain one in the
// selection style's colour unless one is set) and highlight their labels and image; none of
// that with the selection style None. Animated deselection fades the selected background out
// on the clock.
//
// A table reuses cells by their reuse identifier: prepareForReuse runs before a cell is
// handed out again.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

enum class UITableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class UITableViewCellAccessoryType : int {
  None = 0,
  DisclosureIndicator = 1,
  DetailDisclosureButton = 2,
  Checkmark = 3,
  DetailButton = 4,
};
enum class UITableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };
enum class UITableViewCellSeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class UITableViewCell : public UIView {
 public:
  static constexpr double kDefaultHeight = 44;
  // The side margin of the labels and of the accessory.
  static constexpr double kMargin = 15;
  // The square of a standard accessory mark.
  static constexpr double kAccessorySize = 20;
  // The editing control's width, by which the content moves right while editing.
  static constexpr double kEditingControlWidth = 38;
  static constexpr double kDeleteButtonWidth = 82;
  static constexpr double kSelectionFadeDuration = 0.3;

  UITableViewCell() : UITableViewCell(UITableViewCellStyle::Default, "") {}
  // `initWithStyle:reuseIdentifier:`.
  UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
  ~UITableViewCell() override;

  std::string className() const override { return "UITableViewCell"; }

  UITableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  // ---- Content ----
  const UIViewPtr& contentView() const { return contentView_; }
  // Made on first use, in the content view.
  const std::shared_ptr<UILabel>& textLabel();
  // Null in the Default style.
  std::shared_ptr<UILabel> detailTextLabel();
  const std::shared_ptr<UIImageView>& imageView();

  // ---- Backgrounds ----
  const UIViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(UIViewPtr view);
  // The view shown behind the content while selected or highlighted (made on first use in
  // the selection style's colour).
  const UIViewPtr& selectedBackgroundView();
  void setSelectedBackgroundView(UIViewPtr view);

  // ---- Accessory ----
  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType type);
  // A view of the caller's in place of the standard mark.
  const UIViewPtr& accessoryView() const { return accessoryView_; }
  void setAccessoryView(UIViewPtr view);
  // Where the accessory goes (in the cell's bounds); empty without one.
  CGRect accessoryFrame() const;

  // ---- Selection ----
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);

  // ---- Editing ----
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // The style the table gives the cell while it edits.
  UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  // The minus or plus control on the left while editing; null otherwise.
  const std::shared_ptr<UIButton>& editingControl() const { return editingControl_; }
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  // The delete button while shown; null otherwise.
  const std::shared_ptr<UIButton>& deleteConfirmationButton() const { return deleteButton_; }
  long indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(long level);
  double indentationWidth() const { return indentationWidth_; }
  void setIndentationWidth(double width);

  // Resets what belongs to the row, not to the content: selection, highlight, editing, the
  // delete button, alpha. Subclasses call it first.
  virtual void prepareForReuse();

  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  friend class UITableView;

  // The table's calls.
  void setEditingStyle(UITableViewCellEditingStyle style) { editingStyle_ = style; }
  void setEditingControlAction(std::function<void()> action);
  void showDeleteConfirmation(const std::string& title, std::function<void()> action);
  void hideDeleteConfirmation();

  void updateSelectionLook(bool animated);
  void updateEditingControl();

  UITableViewCellStyle style_;
  std::string reuseIdentifier_;
  UIViewPtr contentView_;
  std::shared_ptr<UILabel> textLabel_;
  std::shared_ptr<UILabel> detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UIViewPtr backgroundView_;
  UIViewPtr selectedBackgroundView_;
  UIViewPtr accessoryView_;
  UIViewPtr accessoryMark_;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Blue;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyle::None;
  std::shared_ptr<UIButton> editingControl_;
  std::function<void()> editingControlAction_;
  std::shared_ptr<UIButton> deleteButton_;
  long indentationLevel_ = 0;
  double indentationWidth_ = 10;
};

using UITableViewCellPtr = std::shared_ptr<UITableViewCell>;

}  // namespace qimu
