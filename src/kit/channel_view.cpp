/*
 * Lays out, draws and hit-tests a row of titles from one shared measurement. setItems stores the
 * items and runs refreshRect, which fills rectArray_ with one slot per item; drawRect, itemAtPoint
 * and underLineFrame then read those slots by item index. A touch that ends without having moved
 * goes through itemAtPoint to selectTappedItem, which changes the selection and tells the
 * delegate. The setters for font, gap, paddings and fixed width only store their value, so
 * refreshRect has to run after them before the layout follows.
 */
#include "kit/channel_view.h"

#include <algorithm>

#include "common/collections/nsdictionary_ex.h"
#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/ui_bezier_path.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/ui_image_drawing.h"

namespace qimu {
namespace {

constexpr double kPillCornerRadius = 10;

UIColor pillColor() { return UIColor(117 / 255.0, 138 / 255.0, 167 / 255.0, 1); }

}  // namespace

ChannelView::ChannelView(const CGRect& frame)
    : UIView(frame),
      titleNormalColor_(UIColor(50 / 255.0, 79 / 255.0, 133 / 255.0, 1)),
      titleSelectedColor_(UIColor::whiteColor()) {
  setBackgroundColor(UIColor::clearColor());
}

ChannelView::~ChannelView() = default;

// The selected index is left as it was, even if it lies beyond the new items; in that case no item
// is drawn as selected.
void ChannelView::setItems(Array items) {
  items_ = std::move(items);
  refreshRect();
}

// Every failure gives the same empty result: a bad index, an item that is no dictionary, a missing
// key, or a value that is not text.
std::optional<std::string> ChannelView::itemValue(long index, std::string_view key) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return std::nullopt;
  const Value& item = items_[static_cast<size_t>(index)];
  const Dictionary* dictionary = item.dictionary();
  if (!dictionary || !isContainOfKey(*dictionary, key)) return std::nullopt;
  const std::string* text = dictionary->get(key).string();
  if (!text) return std::nullopt;
  return *text;
}

std::optional<std::string> ChannelView::getItemString(long index) const {
  if (index >= 0 && static_cast<size_t>(index) < items_.size()) {
    if (const std::string* text = items_[static_cast<size_t>(index)].string()) return *text;
  }
  return itemValue(index, "title");
}

std::optional<std::string> ChannelView::getItemImage(long index) const {
  return itemValue(index, "image");
}

std::optional<std::string> ChannelView::getItemSelectImage(long index) const {
  return itemValue(index, "image_s");
}

// Sums the titles and gaps, grows the view if needed, then places the rectangles from the centred
// left edge. Titles 40, 50 and 60 wide with gap 30 make a row of 210; in a view 320 wide xOffset_
// is 55, the rectangles start at 55, 125 and 205, and totalWidth_ ends as 230 with the default
// paddings.
void ChannelView::refreshRect() {
  if (items_.empty()) return;
  const double height = bounds().size.height;

  // The titles' sizes; an item without a title takes no place in the row.
  std::vector<std::optional<CGSize>> sizes(items_.size());
  long titled = 0;
  double row = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    std::optional<std::string> title = getItemString(static_cast<long>(i));
    if (!title) continue;
    CGSize size = sizeWithFont(*title, font_);
    // The measured size is dropped here, height included, so a rectangle's height is not the text
    // height in this mode.
    if (fixedWidth_ > 0) size = CGSize{fixedWidth_, height};
    sizes[i] = size;
    row += size.width;
    ++titled;
  }
  if (titled > 1) row += gapWidth_ * static_cast<double>(titled - 1);
  // Holds the bare row until the paddings are added at the end; the growth test and the centring
  // below rely on that.
  totalWidth_ = row;

  // A row wider than the view grows the view; a wider view keeps its width.
  if (frame().size.width < totalWidth_) {
    // Also moves the view to its parent's origin. A row of 400 in a view of 320 gives a width of
    // 420, and so a left edge of 10.
    setFrame(CGRectMake(0, 0, totalWidth_ + paddingRight_ + paddingLeft_, frame().size.height));
  }
  xOffset_ = (frame().size.width - totalWidth_) / 2;

  // Clears old rectangles and keeps the slots aligned with the items, untitled ones included.
  rectArray_.assign(items_.size(), std::nullopt);
  double x = xOffset_;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!sizes[i]) continue;
    rectArray_[i] = CGRectMake(x, 0, sizes[i]->width, sizes[i]->height);
    x += sizes[i]->width + gapWidth_;
  }

  if (selectUnderLineColor_) {
    if (!underLine_) {
      underLine_ = std::make_shared<UIView>(CGRectZero);
      underLine_->setBackgroundColor(selectUnderLineColor_);
      addSubview(underLine_);
    }
    // Placed without animation. If the selected item has no rectangle, the underline stays where
    // it was.
    if (std::optional<CGRect> place = underLineFrame()) underLine_->setFrame(*place);
  }

  // The paddings count once, in the fixed-width mode too.
  totalWidth_ += paddingLeft_ + paddingRight_;
  setNeedsDisplay();
}

// For a rectangle as tall as its text, the line lies 2 below the centred title: text 18 high in a
// view of 40 ends at 29, and 18 + 11 + 2 gives 31. It starts 2 left of the title and ends level
// with its right edge.
std::optional<CGRect> ChannelView::underLineFrame() const {
  if (selectedItem_ < 0 || static_cast<size_t>(selectedItem_) >= rectArray_.size()) {
    return std::nullopt;
  }
  const std::optional<CGRect>& r = rectArray_[static_cast<size_t>(selectedItem_)];
  if (!r) return std::nullopt;
  const double height = bounds().size.height;
  return CGRectMake(r->origin.x - 2, r->size.height + (height - r->size.height) / 2 + 2,
                    r->size.width + 2, 2);
}

void ChannelView::drawRect(const CGRect& /*rect*/) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const double height = bounds().size.height;
  // The lengths can differ: setting an empty array leaves the previous rectangles in place.
  const size_t count = std::min(items_.size(), rectArray_.size());
  for (size_t i = 0; i < count; ++i) {
    const long index = static_cast<long>(i);
    std::optional<std::string> title = getItemString(index);
    const std::optional<CGRect>& r = rectArray_[i];
    if (!title || !r) continue;
    // Measured again because a fixed-width rectangle carries the view's height, while centring
    // needs the text's.
    const CGSize size = sizeWithFont(*title, font_);
    const CGRect padded =
        CGRectMake(r->origin.x - selectedPaddingLeft_, r->origin.y + selectedPaddingTop_,
                   r->size.width + selectedPaddingLeft_ + selectedPaddingRight_,
                   height - selectedPaddingTop_ - selectedPaddingBottom_);
    const bool selected = index == selectedItem_;
    std::optional<UIColor> titleColor;
    if (selected) {
      // An underline colour rules out both the pill and the fill, since the underline is a view of
      // its own. A selected background replaces the pill, and thumbnail style without one shows
      // the selection by title colour and picture alone.
      if (!selectUnderLineColor_ && !backgroundSelectedColor_ && !thumbnailStyle_) {
        // The blue-grey pill behind the title.
        context->saveGState();
        context->setFillColor(pillColor());
        context->setShadow(CGSize{0, 1}, 1);
        UIBezierPath::bezierPathWithRoundedRect(
            CGRectMake(r->origin.x - 4, (height - size.height) / 2 - 1, r->size.width + 8,
                       size.height + 2),
            kPillCornerRadius)
            .fill();
        // Ends the shadow here, or the titles drawn next would carry it too.
        context->restoreGState();
      } else if (backgroundSelectedColor_ && !selectUnderLineColor_) {
        context->setFillColor(*backgroundSelectedColor_);
        context->fillRect(padded);
      }
      titleColor = titleSelectedColor_;
    } else {
      if (backgroundNormalColor_) {
        context->setFillColor(*backgroundNormalColor_);
        context->fillRect(padded);
      }
      titleColor = titleNormalColor_;
    }
    if (titleColor) context->setFillColor(*titleColor);

    if (!thumbnailStyle_) {
      drawInRect(*title, CGRectMake(r->origin.x, (height - size.height) / 2, r->size.width,
                                    size.height),
                 font_, NSLineBreakMode::ByClipping, NSTextAlignment::Center);
      continue;
    }
    // The weight is the picture's share of the height: at 0.6 a view 50 high gives the picture the
    // top 30 and the title the lower 20.
    const double imageHeight = height * thumbnailWeight_;
    drawInRect(*title, CGRectMake(r->origin.x, imageHeight, r->size.width, height - imageHeight),
               font_, NSLineBreakMode::ByClipping, NSTextAlignment::Center);
    // There is no fallback: a selected item without "image_s" shows no picture, even if it has
    // "image".
    std::optional<std::string> name = selected ? getItemSelectImage(index) : getItemImage(index);
    if (!name) continue;
    if (std::optional<UIImage> image = imageNamed(*name)) {
      const CGSize imageSize = image->size();
      // The picture is centred at its own size; one larger than its area starts at the left or top
      // edge instead of spilling over it.
      drawAtPoint(*image, CGPoint{r->origin.x + std::max(0.0, (r->size.width - imageSize.width) / 2),
                                  std::max(0.0, (imageHeight - imageSize.height) / 2)});
    }
  }
}

void ChannelView::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIView::touchesBegan(touches, event);
  touchBegin_ = true;
}

// Any movement ends the tap, so a drag across the row does not select an item.
void ChannelView::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIView::touchesMoved(touches, event);
  touchBegin_ = false;
}

void ChannelView::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIView::touchesCancelled(touches, event);
  touchBegin_ = false;
}

void ChannelView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIView::touchesEnded(touches, event);
  if (touchBegin_ && !touches.empty()) {
    if (std::optional<long> index = itemAtPoint(touches.front()->locationInView(this))) {
      selectTappedItem(*index);
    }
  }
  touchBegin_ = false;
}

// With the default gap of 30 and paddings of 10, neighbouring areas leave 10 between them that
// select nothing. Rectangles at 55 to 95 and 125 to 175 take taps from 45 to 105 and from 115 to
// 185.
std::optional<long> ChannelView::itemAtPoint(CGPoint point) const {
  const double height = bounds().size.height;
  const size_t count = std::min(items_.size(), rectArray_.size());
  for (size_t i = 0; i < count; ++i) {
    const std::optional<CGRect>& r = rectArray_[i];
    if (!r) continue;
    const CGRect area = CGRectMake(r->origin.x - selectedPaddingLeft_, 0,
                                   r->size.width + selectedPaddingLeft_ + selectedPaddingRight_,
                                   height);
    if (CGRectContainsPoint(area, point)) return static_cast<long>(i);
  }
  return std::nullopt;
}

// The delegate hears of the change once while selectedItem_ still has the old index and once after
// the new one is stored. It is held weakly, so it is looked up anew for the second call.
// setSelectedItem bypasses all of this, and the underline then waits for the next refreshRect.
void ChannelView::selectTappedItem(long index) {
  if (index == selectedItem_) return;
  if (auto target = delegate()) target->willSelectChannel(*this, index);
  selectedItem_ = index;
  if (selectUnderLineColor_ && underLine_) {
    if (std::optional<CGRect> place = underLineFrame()) {
      // The animation block gets its own copies of the pointer and the frame, so it does not
      // depend on this view.
      UIViewPtr line = underLine_;
      const CGRect to = *place;
      UIView::animateWithDuration(kUnderlineMoveDuration, [line, to] { line->setFrame(to); });
    }
  }
  setNeedsDisplay();
  if (auto target = delegate()) target->didSelecteChannel(*this, index);
}

// Titles are joined with bars and the selected one is bracketed: A, B and C with B selected give
// items="A|[B]|C".
void ChannelView::dumpAttributes(std::vector<std::string>& out) const {
  std::string titles;
  for (size_t i = 0; i < items_.size(); ++i) {
    std::optional<std::string> title = getItemString(static_cast<long>(i));
    if (!title) continue;
    if (!titles.empty()) titles += "|";
    titles += static_cast<long>(i) == selectedItem_ ? "[" + *title + "]" : *title;
  }
  out.push_back("items=\"" + titles + "\"");
}

}  // namespace qimu
