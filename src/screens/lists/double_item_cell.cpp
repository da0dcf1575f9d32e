/*
 * Lays out and runs a table row that holds two threads, with separate texts, read state and tap
 * handling for the two halves. Setting an item fills that half's labels, while fonts and colours
 * come from a later updateBackground, which looks the thread up in the history. Two hidden
 * background views serve both as the pressed look and as the hit areas for touches. A touch
 * reveals one of them, lifting reports the thread to a weakly held delegate, and a delayed reset
 * hides both again.
 */
#include "screens/lists/double_item_cell.h"

#include <cmath>
#include <cstdio>

#include "engine/app/settings.h"
#include "engine/store/history.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_touch.h"
#include "screens/lists/item_cell.h"

namespace qimu {

namespace {

constexpr double kDoubleCellWidth = 320;
constexpr double kDoubleCellHeight = 70;

std::vector<ObjectPtr> buildDoubleItemCell() {
  auto cell = std::make_shared<DoubleItemCell>();
  cell->setFrame(CGRectMake(0, 0, kDoubleCellWidth, kDoubleCellHeight));
  // With a width of 320 a half is 160 wide, so the titles start at x 8 and 168 and are 144 wide,
  // leaving a margin of 8 on either side.
  const double half = kDoubleCellWidth / 2;
  auto background = [&](double x) {
    auto view = std::make_shared<UIView>(CGRectMake(x, 0, half, kDoubleCellHeight));
    // Touches must fall through to the cell, which handles them itself.
    view->setUserInteractionEnabled(false);
    cell->contentView()->addSubview(view);
    return view;
  };
  // Both backgrounds are added before the labels, so a pressed half is drawn behind its text.
  auto b1 = background(0);
  auto b2 = background(half);
  auto label = [&](CGRect frame, double size, long lines) {
    auto view = std::make_shared<UILabel>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setFont(UIFont::systemFontOfSize(size));
    view->setNumberOfLines(lines);
    cell->contentView()->addSubview(view);
    return view;
  };
  auto leftTitle = label(CGRectMake(8, 4, half - 16, 40), DoubleItemCell::kTitleFontSize, 2);
  auto leftInfo = label(CGRectMake(8, 47, half - 16, 18), 12, 1);
  auto rightTitle = label(CGRectMake(half + 8, 4, half - 16, 40), DoubleItemCell::kTitleFontSize, 2);
  auto rightInfo = label(CGRectMake(half + 8, 47, half - 16, 18), 12, 1);
  cell->setOutlets(leftTitle, leftInfo, rightTitle, rightInfo, b1, b2);
  return {cell};
}

bool itemWasRead(const BBSItemPtr& item) {
  // An item without an address counts as unread; without this check it would match a history entry
  // that also has none.
  if (!item || !item->urlString) return false;
  // A linear search through the history, run for both halves at every updateBackground, so its
  // cost grows with the history's length.
  for (const BBSItemPtr& read : History::defaultHistory()->list()) {
    if (read && read->urlString == item->urlString) return true;
  }
  return false;
}

}  // namespace

std::vector<ObjectPtr> DoubleItemCell::interfaceFileObjects() {
  return buildDoubleItemCell();
}

DoubleItemCell::DoubleItemCell() : KWTableViewCell(UITableViewCellStyle::Default, "DoubleItemCell") {}

// Drops a reset still waiting in the run loop; scheduleReset registers it under this same pointer.
DoubleItemCell::~DoubleItemCell() { RunLoop::main().cancelPerforms(this); }

void DoubleItemCell::setOutlets(std::shared_ptr<UILabel> leftTitle,
                                std::shared_ptr<UILabel> leftInfo,
                                std::shared_ptr<UILabel> rightTitle,
                                std::shared_ptr<UILabel> rightInfo, UIViewPtr b1, UIViewPtr b2) {
  leftTitle_ = std::move(leftTitle);
  leftInfo_ = std::move(leftInfo);
  rightTitle_ = std::move(rightTitle);
  rightInfo_ = std::move(rightInfo);
  b1_ = std::move(b1);
  b2_ = std::move(b2);
  // awakeFromNib: both halves unpressed.
  resetBk();
}

void DoubleItemCell::setHalfTexts(UILabel* title, UILabel* info, const BBSItemPtr& item,
                                  bool right) {
  // A reused cell's half keeps nothing of the thread it showed before.
  if (!item) {
    if (title) title->setText(std::string());
    if (info) info->setText(std::string());
    return;
  }
  if (title) title->setText(item->title);
  if (!info) return;
  // The info line takes the first text available: otherDes, then the post date, then the reply
  // count. With zero replies the left half shows "0 回复" while the right half stays blank.
  if (item->otherDes) {
    info->setText(item->otherDes);
  } else if (item->postDateString) {
    info->setText(item->postDateString);
  } else if (!right || item->mReplyNumber() != 0) {
    // The longest result fits: 20 digits for the largest 64-bit count, a space, 6 bytes of UTF-8
    // and the terminator make 28 bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%llu 回复",
                  static_cast<unsigned long long>(item->mReplyNumber()));
    info->setText(std::string(text));
  } else {
    info->setText(std::string());
  }
}

void DoubleItemCell::setLeftItem(BBSItemPtr item) {
  leftItem_ = std::move(item);
  setHalfTexts(leftTitle_.get(), leftInfo_.get(), leftItem_, false);
}

void DoubleItemCell::setRightItem(BBSItemPtr item) {
  rightItem_ = std::move(item);
  setHalfTexts(rightTitle_.get(), rightInfo_.get(), rightItem_, true);
}

// Changes the font alone; the title keeps its unread colour until updateBackground runs. Both
// halves are tested, as they may show the same thread.
void DoubleItemCell::setVisit(const BBSItemPtr& item) {
  if (!item) return;
  if (leftItem_ && leftItem_->isEqual(*item) && leftTitle_) {
    leftTitle_->setFont(UIFont::systemFontOfSize(kTitleFontSize));
  }
  if (rightItem_ && rightItem_->isEqual(*item) && rightTitle_) {
    rightTitle_->setFont(UIFont::systemFontOfSize(kTitleFontSize));
  }
}

void DoubleItemCell::themeHalf(UILabel* title, const BBSItemPtr& item) {
  if (!title) return;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const bool read = itemWasRead(item);
  title->setFont(read ? UIFont::systemFontOfSize(kTitleFontSize)
                      : UIFont::boldSystemFontOfSize(kTitleFontSize));
  title->setTextColor(read ? settings->frontGrayColor() : settings->frontColor());
  // Comes last so that blue wins over the read and unread colours; the font still tells whether
  // the thread was read.
  if (isMarkedThread(item)) title->setTextColor(UIColor::colorWithRed(0, 0, 1, 1));
}

void DoubleItemCell::updateBackground() {
  KWTableViewCell::updateBackground();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  themeHalf(leftTitle_.get(), leftItem_);
  themeHalf(rightTitle_.get(), rightItem_);
  if (leftInfo_) leftInfo_->setTextColor(settings->frontGrayColor());
  if (rightInfo_) rightInfo_->setTextColor(settings->frontGrayColor());
  if (b1_) b1_->setBackgroundColor(settings->hightLightColor());
  if (b2_) b2_->setBackgroundColor(settings->hightLightColor());
}

void DoubleItemCell::resetBk() {
  if (b1_) b1_->setHidden(true);
  if (b2_) b2_->setHidden(true);
}

void DoubleItemCell::customDraw(CGContext* context, const CGRect& rect) {
  KWTableViewCell::customDraw(context, rect);
  if (!context) return;
  const CGSize size = bounds().size;
  // Truncation keeps the line at a whole coordinate. A cell of 320 by 70 gets it at x 160, from y
  // 2 down to y 66.
  const double x = std::trunc(size.width / 2);
  context->setStrokeColor(Settings::defaultSetting()->seperateColor());
  context->setLineWidth(1);
  context->moveToPoint(x, 2);
  context->addLineToPoint(x, std::trunc(size.height - 4));
  context->strokePath();
}

// Looks at the first touch alone and converts it into each background's own coordinates. A touch
// at x 170 is at 170 in the left view, outside its width of 160, and at 10 in the right view, so
// the result is 1. Hidden views still count, because the test uses their geometry.
int DoubleItemCell::halfUnder(const std::vector<UITouchPtr>& touches) const {
  if (touches.empty() || !touches.front()) return -1;
  for (int half = 0; half < 2; ++half) {
    const UIViewPtr& view = half == 0 ? b1_ : b2_;
    if (!view) continue;
    const CGPoint point = touches.front()->locationInView(view.get());
    if (CGRectContainsPoint(view->bounds(), point)) return half;
  }
  return -1;
}

void DoubleItemCell::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent*) {
  const int half = halfUnder(touches);
  if (half == 0) {
    if (b1_) b1_->setHidden(false);
    // Hiding the other half keeps two quick touches from leaving both pressed.
    if (b2_) b2_->setHidden(true);
  } else if (half == 1 && rightItem_) {
    if (b2_) b2_->setHidden(false);
    if (b1_) b1_->setHidden(true);
  }
}

// The highlight stays where the touch began. touchesEnded measures again, so a finger that slides
// from the left half to the right one reports the right item.
void DoubleItemCell::touchesMoved(const std::vector<UITouchPtr>&, UIEvent*) {}

void DoubleItemCell::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent*) {
  const int half = halfUnder(touches);
  std::shared_ptr<DoubleItemCellDelegate> delegate = doubleItemDelegate();
  ObjectPtr keepAlive = shared_from_this();  // the delegate may reload the table
  if (half == 0 && delegate) {
    delegate->onDoubleItemClick(leftItem_, *this);
  } else if (half == 1 && rightItem_ && delegate) {
    delegate->onDoubleItemClick(rightItem_, *this);
  }
  scheduleReset();
}

void DoubleItemCell::touchesCancelled(const std::vector<UITouchPtr>&, UIEvent*) { scheduleReset(); }

void DoubleItemCell::scheduleReset() {
  // The weak pointer keeps the pending reset from prolonging the cell's life. shared_from_this
  // requires a cell owned by a shared_ptr, as buildDoubleItemCell creates it.
  std::weak_ptr<DoubleItemCell> weak = std::static_pointer_cast<DoubleItemCell>(shared_from_this());
  RunLoop::main().performAfter(kResetDelay, this, "resetBk", [weak] {
    if (auto cell = weak.lock()) cell->resetBk();
  });
}

}  // namespace qimu
