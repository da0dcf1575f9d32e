/*
 * Builds a row's subviews on demand and places them in one layout pass that works from the cell's
 * edges inward. Setters mostly record state, add or remove a subview and call setNeedsLayout;
 * layoutSubviews then turns that state into frames. Editing and the delete button also force the
 * pass at once with layoutIfNeeded. Selection and highlight are two flags that feed one look,
 * applied by updateSelectionLook. Labels and the image live in the content view, while
 * backgrounds, accessory, editing control and delete button are its siblings, so moving or
 * narrowing the content view carries the text without touching them.
 */
#include "platform/ui/ui_table_view_cell.h"

#include <algorithm>

#include "platform/ui/target_action.h"

namespace qimu {
namespace {

constexpr double kValue2TitleWidth = 67;
constexpr double kLabelGap = 6;

// Any style but Blue gets the same second colour. None gets it too, but updateSelectionLook does
// not put the background on screen for that style.
UIColor selectionColor(UITableViewCellSelectionStyle style) {
  if (style == UITableViewCellSelectionStyle::Blue) return UIColor(0.0, 0.45, 0.9, 1.0);
  return UIColor(0.85, 1.0);
}

// Words for dumpAttributes. The return after the switch covers a value outside the enum, such as
// one cast from an integer.
const char* accessoryName(UITableViewCellAccessoryType type) {
  switch (type) {
    case UITableViewCellAccessoryType::None: return "none";
    case UITableViewCellAccessoryType::DisclosureIndicator: return "disclosure";
    case UITableViewCellAccessoryType::DetailDisclosureButton: return "detailDisclosure";
    case UITableViewCellAccessoryType::Checkmark: return "checkmark";
    case UITableViewCellAccessoryType::DetailButton: return "detail";
  }
  return "none";
}

// A handler that runs `member` on the cell while it lives.
TargetAction cellAction(UITableViewCell& cell, std::function<void(UITableViewCell&)> member) {
  // The cell owns the control that holds this handler, so a strong pointer here would form a cycle
  // and keep both alive. The cell must already be held by a shared_ptr when this runs: otherwise
  // the weak pointer is empty, counts as expired, and the handler does nothing.
  std::weak_ptr<Object> weak = cell.weak_from_this();
  UITableViewCell* raw = &cell;
  return TargetAction([weak, raw, member](const ObjectPtr&) {
    if (weak.expired()) return;
    member(*raw);
  });
}

}  // namespace

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, kDefaultHeight)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(UIColor::whiteColor());
  contentView_ = std::make_shared<UIView>(bounds());
  // Clear and not opaque, so that the background views, which lie beneath the content view, show
  // through it.
  contentView_->setBackgroundColor(UIColor::clearColor());
  contentView_->setOpaque(false);
  // The content view follows the cell at once: a cell given its size before its subviews are
  // added (as an interface file builds one) lays them out against that size, and a later
  // layout pass does not squeeze them by the difference.
  contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
  addSubview(contentView_);
}

UITableViewCell::~UITableViewCell() = default;

// The label gets no frame here; setNeedsLayout leaves that to layoutSubviews, which skips labels
// that were never asked for. Style-dependent looks are set once, at creation, which is enough
// because style_ is set only in the constructor.
const std::shared_ptr<UILabel>& UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<UILabel>();
    textLabel_->setBackgroundColor(UIColor::clearColor());
    const bool small = style_ == UITableViewCellStyle::Value2;
    textLabel_->setFont(small ? UIFont::boldSystemFontOfSize(12) : UIFont::systemFontOfSize(17));
    if (small) {
      textLabel_->setTextAlignment(NSTextAlignment::Right);
      textLabel_->setTextColor(UIColor(0.32, 0.4, 0.57, 1.0));
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
  if (style_ == UITableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<UILabel>();
    detailTextLabel_->setBackgroundColor(UIColor::clearColor());
    switch (style_) {
      case UITableViewCellStyle::Value1:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(17));
        detailTextLabel_->setTextColor(UIColor(0.56, 1.0));
        detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
        break;
      case UITableViewCellStyle::Value2:
        detailTextLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        break;
      // Only Subtitle arrives here, since Default has already returned null above.
      default:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
        detailTextLabel_->setTextColor(UIColor(0.5, 1.0));
        break;
    }
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<UIImageView>& UITableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>(CGRectZero);
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

// ---- Backgrounds ----

void UITableViewCell::setBackgroundView(UIViewPtr view) {
  if (view == backgroundView_) return;
  // The old view is detached only if it is still this cell's child; by now it may have been put
  // into another view, and must then stay there.
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 puts it beneath everything else. The selected background is inserted directly below
    // the content view instead, so it covers this one while shown.
    insertSubviewAtIndex(backgroundView_, 0);
  }
}

const UIViewPtr& UITableViewCell::selectedBackgroundView() {
  if (!selectedBackgroundView_) {
    selectedBackgroundView_ = std::make_shared<UIView>(bounds());
    selectedBackgroundView_->setBackgroundColor(selectionColor(selectionStyle_));
  }
  return selectedBackgroundView_;
}

// If the old view was on screen, the look is applied again so that the new one takes its place.
// Passing null on a selected cell therefore brings in a freshly made default view, through
// selectedBackgroundView().
void UITableViewCell::setSelectedBackgroundView(UIViewPtr view) {
  if (view == selectedBackgroundView_) return;
  const bool shown = selectedBackgroundView_ && selectedBackgroundView_->superview() == this;
  if (shown) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (shown) updateSelectionLook(false);
}

// ---- Accessory ----

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
  if (type == accessoryType_) return;
  accessoryType_ = type;
  // The old mark is dropped even when both types are plain marks, so a mark is never carried over
  // from one type to another.
  if (accessoryMark_) {
    accessoryMark_->removeFromSuperview();
    accessoryMark_.reset();
  }
  if (type != UITableViewCellAccessoryType::None) {
    const bool button = type == UITableViewCellAccessoryType::DetailDisclosureButton ||
                        type == UITableViewCellAccessoryType::DetailButton;
    accessoryMark_ = button ? UIViewPtr(UIButton::buttonWithType(UIButtonType::DetailDisclosure))
                            : std::make_shared<UIView>(CGRectZero);
    // A plain mark takes no touches of its own; the two detail types use a real button, which
    // does.
    if (!button) accessoryMark_->setUserInteractionEnabled(false);
    // While the caller's view is in place the mark is made but kept out of the view tree.
    // setAccessoryView(nullptr) adds it later.
    if (!accessoryView_) addSubview(accessoryMark_);
  }
  setNeedsLayout();
}

void UITableViewCell::setAccessoryView(UIViewPtr view) {
  if (view == accessoryView_) return;
  if (accessoryView_ && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) {
    if (accessoryMark_) accessoryMark_->removeFromSuperview();
    addSubview(accessoryView_);
  } else if (accessoryMark_) {
    addSubview(accessoryMark_);
  }
  setNeedsLayout();
}

// An empty result tells layoutSubviews to hide the accessory and give its room to the content. The
// caller's view keeps its own bounds size, so it has to be sized beforehand. For a standard mark
// in a 320 by 44 cell, x is 320 - 15 - 20 = 285 and y is (44 - 20) / 2 = 12.
CGRect UITableViewCell::accessoryFrame() const {
  if (editing_ || deleteButton_) return CGRectZero;
  const CGRect b = bounds();
  CGSize size;
  if (accessoryView_) {
    size = accessoryView_->bounds().size;
  } else if (accessoryType_ != UITableViewCellAccessoryType::None) {
    size = {kAccessorySize, kAccessorySize};
  } else {
    return CGRectZero;
  }
  return CGRectMake(b.size.width - kMargin - size.width, (b.size.height - size.height) / 2,
                    size.width, size.height);
}

// ---- Selection ----

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  updateSelectionLook(false);
}

void UITableViewCell::setSelected(bool selected, bool animated) {
  if (selected == selected_) return;
  selected_ = selected;
  updateSelectionLook(animated);
}

// Shares its look with setSelected: ending the highlight on a cell that is still selected leaves
// the background and the highlighted labels as they are.
void UITableViewCell::setHighlighted(bool highlighted, bool animated) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  updateSelectionLook(animated);
}

void UITableViewCell::updateSelectionLook(bool animated) {
  const bool show = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None;
  // The fields are tested directly because the getters would create labels and an image view that
  // the row does not use.
  if (textLabel_) textLabel_->setHighlighted(show);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(show);
  if (imageView_) imageView_->setHighlighted(show);
  if (show) {
    const UIViewPtr& background = selectedBackgroundView();
    background->setFrame(bounds());
    // Restores full opacity when the cell is selected again during a fade, where the view is still
    // a child but its alpha is heading for 0.
    background->setAlpha(1);
    if (background->superview() != this) insertSubviewBelow(background, contentView_.get());
    return;
  }
  // A copy of the pointer, for two reasons: the closures below need to keep the view alive during
  // the fade, and the getter would create a background just to remove it.
  UIViewPtr background = selectedBackgroundView_;
  if (!background || background->superview() != this) return;
  if (!animated) {
    background->removeFromSuperview();
    return;
  }
  // Fades out; gone at the end unless the cell was selected again meanwhile.
  std::weak_ptr<Object> weak = weak_from_this();
  // The completion looks at the cell's state again when the fade ends. If the cell is gone, or the
  // view has been moved or removed since, it only resets alpha to 1, so that the view is visible
  // the next time it is used.
  UIView::animateWithDuration(
      kSelectionFadeDuration, [background] { background->setAlpha(0); },
      [weak, background](bool) {
        auto self = std::static_pointer_cast<UITableViewCell>(weak.lock());
        if (self && (self->selected_ || self->highlighted_) &&
            self->selectionStyle_ != UITableViewCellSelectionStyle::None) {
          return;
        }
        if (self && background->superview() == self.get()) background->removeFromSuperview();
        background->setAlpha(1);
      });
}

// ---- Editing ----

void UITableViewCell::setEditing(bool editing, bool animated) {
  (void)animated;
  if (editing == editing_) return;
  editing_ = editing;
  if (editing) hideDeleteConfirmation();
  updateEditingControl();
  setNeedsLayout();
  layoutIfNeeded();
}

void UITableViewCell::setEditingControlAction(std::function<void()> action) {
  editingControlAction_ = std::move(action);
}

void UITableViewCell::updateEditingControl() {
  const bool wanted = editing_ && editingStyle_ != UITableViewCellEditingStyle::None;
  if (!wanted) {
    if (editingControl_) editingControl_->removeFromSuperview();
    editingControl_.reset();
    return;
  }
  if (!editingControl_) {
    editingControl_ = std::make_shared<UIButton>(UIButtonType::Custom);
    editingControl_->addTarget(cellAction(*this,
                                          [](UITableViewCell& cell) {
                                            // The action is read at the moment of the tap, so it
                                            // may be set or replaced after the control is made.
                                            // Calling a copy keeps the running function alive even
                                            // if it replaces editingControlAction_.
                                            if (auto fn = cell.editingControlAction_) fn();
                                          }),
                               UIControlEventTouchUpInside);
    addSubview(editingControl_);
  }
  const bool insert = editingStyle_ == UITableViewCellEditingStyle::Insert;
  editingControl_->setTitle(insert ? "+" : "-", UIControlStateNormal);
  if (insert) {
    editingControl_->setBackgroundColor(UIColor(0.3, 0.85, 0.4, 1.0));
  } else {
    editingControl_->setBackgroundColor(UIColor(1.0, 0.23, 0.19, 1.0));
  }
}

void UITableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> action) {
  // Removing an earlier button first means repeated calls leave one button, with the latest title
  // and action.
  hideDeleteConfirmation();
  deleteButton_ = std::make_shared<UIButton>(UIButtonType::Custom);
  deleteButton_->setTitle(title, UIControlStateNormal);
  deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  deleteButton_->setBackgroundColor(UIColor(1.0, 0.23, 0.19, 1.0));
  // The action is called without a test, so it must not be empty: calling an empty std::function
  // throws std::bad_function_call.
  deleteButton_->addTarget(TargetAction([action](const ObjectPtr&) { action(); }),
                           UIControlEventTouchUpInside);
  addSubview(deleteButton_);
  setNeedsLayout();
  layoutIfNeeded();
}

void UITableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

void UITableViewCell::setIndentationLevel(long level) {
  indentationLevel_ = level;
  setNeedsLayout();
}

void UITableViewCell::setIndentationWidth(double width) {
  indentationWidth_ = width;
  setNeedsLayout();
}

void UITableViewCell::prepareForReuse() {
  // The flags are cleared directly, so the look is updated once and without animation. That also
  // takes away a background still fading from the previous row, before the cell shows another one.
  selected_ = false;
  highlighted_ = false;
  updateSelectionLook(false);
  hideDeleteConfirmation();
  setEditing(false, false);
  setAlpha(1);
}

// ---- Layout ----

void UITableViewCell::layoutSubviews() {
  const CGRect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

  // Indentation and the editing control add up on the left. With level 1, width 10 and editing on,
  // the content starts at 10 + 38 = 48 and is 320 - 48 = 272 wide in a 320 cell. The backgrounds,
  // set above, keep the full bounds.
  double left = indentationLevel_ * indentationWidth_;
  if (editingControl_) {
    editingControl_->setFrame(CGRectMake(0, 0, kEditingControlWidth, b.size.height));
    left += kEditingControlWidth;
  }
  double right = b.size.width;
  const CGRect accessory = accessoryFrame();
  // The caller's view wins over the standard mark, matching the order in accessoryFrame.
  UIView* accessoryShown = accessoryView_ ? accessoryView_.get() : accessoryMark_.get();
  if (accessoryShown) {
    accessoryShown->setHidden(CGRectIsEmpty(accessory));
    if (!CGRectIsEmpty(accessory)) {
      accessoryShown->setFrame(accessory);
      right = accessory.origin.x;
    }
  }
  // The delete button pushes the content to the left.
  double shift = 0;
  if (deleteButton_) {
    shift = kDeleteButtonWidth;
    deleteButton_->setFrame(
        CGRectMake(b.size.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.size.height));
  }
  // The shift moves the content without narrowing it: with the delete button in an unindented 320
  // cell, it runs from -82 to 238, exactly where the button begins. The max keeps the width from
  // going negative when indentation exceeds the room, as with left 400 and right 320.
  contentView_->setFrame(CGRectMake(left - shift, 0, std::max(0.0, right - left), b.size.height));

  // Read only after the content view has its new frame, because the labels and image are placed in
  // its coordinates, not the cell's.
  const double w = contentView_->bounds().size.width, h = b.size.height;
  double textX = kMargin;
  if (imageView_ && imageView_->image()) {
    CGSize size = imageView_->image()->size();
    // Height and width are limited separately. A 60 by 60 image in a 44 high row gets a 60 by 44
    // frame, and the text then starts at 15 + 60 + 15 = 90.
    size.height = std::min(size.height, h);
    size.width = std::min(size.width, w);
    imageView_->setFrame(CGRectMake(kMargin, (h - size.height) / 2, size.width, size.height));
    textX = kMargin + size.width + kMargin;
  } else if (imageView_) {
    imageView_->setFrame(CGRectZero);
  }
  const double textWidth = std::max(0.0, w - textX - kMargin);
  switch (style_) {
    case UITableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame(CGRectMake(textX, 0, textWidth, h));
      break;
    // The two labels are centred as one block, a missing label counting as height 0. With heights
    // 20 and 14 in a 44 row, top is 5 and the detail starts at 25. If the block is taller than the
    // row, it starts at 0.
    case UITableViewCellStyle::Subtitle: {
      const double th = textLabel_ ? textLabel_->sizeThatFits({textWidth, h}).height : 0;
      const double dh = detailTextLabel_ ? detailTextLabel_->sizeThatFits({textWidth, h}).height : 0;
      const double top = std::max(0.0, (h - th - dh) / 2);
      if (textLabel_) textLabel_->setFrame(CGRectMake(textX, top, textWidth, th));
      if (detailTextLabel_) detailTextLabel_->setFrame(CGRectMake(textX, top + th, textWidth, dh));
      break;
    }
    // The detail text is measured first and the title gets what is left. With w 320 and no image,
    // textWidth is 290; a detail 100 wide sits at 205, and the title is 290 - 100 - 6 = 184 wide,
    // ending at 199. A long detail can leave the title no width.
    case UITableViewCellStyle::Value1: {
      double dw = detailTextLabel_ ? detailTextLabel_->sizeThatFits({textWidth, h}).width : 0;
      dw = std::min(dw, textWidth);
      if (detailTextLabel_) detailTextLabel_->setFrame(CGRectMake(w - kMargin - dw, 0, dw, h));
      if (textLabel_) {
        textLabel_->setFrame(CGRectMake(textX, 0, std::max(0.0, textWidth - dw - kLabelGap), h));
      }
      break;
    }
    // The title column has a fixed width, so details line up from row to row. Without an image it
    // spans 15 to 82, the detail starts at 88, and in a 320 wide content view it is 217 wide.
    case UITableViewCellStyle::Value2: {
      if (textLabel_) textLabel_->setFrame(CGRectMake(textX, 0, kValue2TitleWidth, h));
      const double dx = textX + kValue2TitleWidth + kLabelGap;
      if (detailTextLabel_) {
        detailTextLabel_->setFrame(CGRectMake(dx, 0, std::max(0.0, w - dx - kMargin), h));
      }
      break;
    }
  }
}

// State is listed only where it differs from a plain cell, after the attributes of the base view.
void UITableViewCell::dumpAttributes(std::vector<std::string>& out) const {
  UIView::dumpAttributes(out);
  if (!reuseIdentifier_.empty()) out.push_back("reuseIdentifier=\"" + reuseIdentifier_ + "\"");
  if (accessoryType_ != UITableViewCellAccessoryType::None) {
    out.push_back(std::string("accessory=") + accessoryName(accessoryType_));
  }
  if (selected_) out.push_back("selected");
  if (highlighted_) out.push_back("highlighted");
  if (editing_) out.push_back("editing");
  if (deleteButton_) out.push_back("deleteConfirmation");
}

}  // namespace qimu
