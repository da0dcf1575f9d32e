/*
 * Keeps a row of segments and the index of the selected one, and turns a finished touch into a
 * selection. Edits to the row adjust that index so that it stays with its segment. Layout is
 * computed on demand from the bounds and the fixed widths, and hit testing uses the same frames,
 * so the two agree. Indexes out of range are ignored by the setters, while getters answer with an
 * empty value.
 */
#include "platform/ui/ui_segmented_control.h"

#include <algorithm>

#include "platform/ui/text_measuring.h"

namespace qimu {
namespace {

// Added on both the left and right of a title or image when measuring.
constexpr double kSegmentPadding = 10;

}  // namespace

UISegmentedControl::UISegmentedControl(std::vector<std::string> titles)
    : UIControl(CGRectZero) {
  // Titles are moved out of the by-value parameter; width 0 marks a segment that shares the free
  // space.
  for (auto& title : titles) segments_.push_back(Segment{std::move(title), {}, 0, true});
  // Must follow the loop, since the size is measured from the segments. Later edits do not resize
  // the control.
  setFrame({{0, 0}, sizeThatFits({0, 0})});
}

void UISegmentedControl::insert(Segment segment, long index) {
  // A negative index inserts at the front and one past the end appends.
  index = std::clamp(index, 0L, numberOfSegments());
  segments_.insert(segments_.begin() + index, std::move(segment));
  // Keeps the same segment selected: with index 1 selected, inserting at 0 or 1 moves the
  // selection to 2, while inserting at 2 leaves it.
  if (selected_ >= index && selected_ != UISegmentedControlNoSegment) ++selected_;
  setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithTitle(std::optional<std::string> title, long index,
                                                bool animated) {
  (void)animated;
  insert(Segment{std::move(title), {}, 0, true}, index);
}

void UISegmentedControl::insertSegmentWithImage(std::optional<UIImage> image, long index,
                                                bool animated) {
  (void)animated;
  insert(Segment{{}, std::move(image), 0, true}, index);
}

void UISegmentedControl::removeSegmentAtIndex(long index, bool animated) {
  (void)animated;
  if (!valid(index)) return;
  segments_.erase(segments_.begin() + index);
  // Removing the selected segment leaves none selected rather than passing the selection to a
  // neighbour. With 2 selected, removing 0 makes it 1, and removing 3 changes nothing.
  if (selected_ == index) {
    selected_ = UISegmentedControlNoSegment;
  } else if (selected_ > index) {
    --selected_;
  }
  setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = UISegmentedControlNoSegment;
  setNeedsDisplay();
}

void UISegmentedControl::setTitle(std::optional<std::string> title, long segment) {
  if (!valid(segment)) return;
  segments_[static_cast<size_t>(segment)].title = std::move(title);
  // A segment shows a title or an image, so setting one drops the other, even when the new title
  // is empty.
  segments_[static_cast<size_t>(segment)].image.reset();
  setNeedsDisplay();
}

std::optional<std::string> UISegmentedControl::titleForSegmentAtIndex(long segment) const {
  return valid(segment) ? segments_[static_cast<size_t>(segment)].title : std::nullopt;
}

void UISegmentedControl::setImage(std::optional<UIImage> image, long segment) {
  if (!valid(segment)) return;
  segments_[static_cast<size_t>(segment)].image = std::move(image);
  segments_[static_cast<size_t>(segment)].title.reset();
  setNeedsDisplay();
}

std::optional<UIImage> UISegmentedControl::imageForSegmentAtIndex(long segment) const {
  return valid(segment) ? segments_[static_cast<size_t>(segment)].image : std::nullopt;
}

void UISegmentedControl::setWidth(double width, long segment) {
  if (!valid(segment)) return;
  // Negative widths become 0, which puts the segment back among those sharing the free space.
  segments_[static_cast<size_t>(segment)].width = std::max(0.0, width);
  setNeedsDisplay();
}

double UISegmentedControl::widthForSegmentAtIndex(long segment) const {
  return valid(segment) ? segments_[static_cast<size_t>(segment)].width : 0;
}

void UISegmentedControl::setEnabled(bool enabled, long segment) {
  if (!valid(segment)) return;
  segments_[static_cast<size_t>(segment)].enabled = enabled;
  setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(long segment) const {
  return valid(segment) && segments_[static_cast<size_t>(segment)].enabled;
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
  // Sends no action, and accepts a disabled segment; the enabled flag is checked for touches
  // alone.
  selected_ = valid(index) ? index : UISegmentedControlNoSegment;
  setNeedsDisplay();
}

// Works in two passes: first total the fixed widths and count the sharing segments, then lay the
// frames out left to right. In bounds 300 wide, widths 60, 0 and 0 leave 240 for two, giving
// frames at x 0, 60 and 180 with widths 60, 120 and 120.
std::vector<CGRect> UISegmentedControl::segmentFrames() const {
  std::vector<CGRect> frames;
  const CGRect b = bounds();
  double fixed = 0;
  long shared = 0;
  for (const auto& s : segments_) {
    if (s.width > 0) {
      fixed += s.width;
    } else {
      ++shared;
    }
  }
  // When the fixed widths already exceed the bounds, the sharing segments get width 0 and the
  // fixed ones run past the right edge.
  const double each = shared > 0 ? std::max(0.0, b.size.width - fixed) / static_cast<double>(shared) : 0;
  double x = b.origin.x;
  for (const auto& s : segments_) {
    const double w = s.width > 0 ? s.width : each;
    frames.push_back({{x, b.origin.y}, {w, b.size.height}});
    x += w;
  }
  return frames;
}

long UISegmentedControl::segmentAtPoint(CGPoint point) const {
  const auto frames = segmentFrames();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (CGRectContainsPoint(frames[i], point)) return static_cast<long>(i);
  }
  return UISegmentedControlNoSegment;
}

CGSize UISegmentedControl::sizeThatFits(CGSize size) const {
  (void)size;
  double widest = 0;
  for (const auto& s : segments_) {
    double w = s.width;
    // A fixed width wins over the content, and the title is tried before the image. A segment with
    // none of these measures 0.
    if (w <= 0 && s.title) w = measureText(*s.title, UIFont::systemFontOfSize(13)).width + 2 * kSegmentPadding;
    if (w <= 0 && s.image) w = s.image->size().width + 2 * kSegmentPadding;
    widest = std::max(widest, w);
  }
  // The widest segment sets the size for all: titles measuring 30 and 50 become 50 and 70 with
  // padding, so two segments ask for 140.
  return {widest * static_cast<double>(segments_.size()), kHeight};
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  UIControl::endTrackingWithTouch(touch, event);
  if (!touch) return;
  const long index = segmentAtPoint(touch->locationInView(this));
  // The place where the finger lifts decides, not where it went down. Lifting outside the row or
  // on a disabled segment changes nothing.
  if (!valid(index) || !segments_[static_cast<size_t>(index)].enabled) return;
  if (momentary_) {
    // The tapped segment reads as selected while the actions run, and only then.
    auto self = weak_from_this().lock();
    // The index is set before sending so that handlers can read it, and cleared afterwards, so
    // tapping the same segment again sends again. The strong reference held above keeps the
    // control alive for that last write if a handler releases it.
    selected_ = index;
    sendActionsForControlEvents(UIControlEventValueChanged, event);
    selected_ = UISegmentedControlNoSegment;
    return;
  }
  // Tapping the segment already selected sends no value change.
  if (index == selected_) return;
  selected_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISegmentedControl::dumpAttributes(std::vector<std::string>& out) const {
  std::string titles = "segments=[";
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (i) titles += ",";
    const auto& s = segments_[i];
    // An image segment is listed by its image name and one with neither as an empty string, so
    // positions in the list still match the indexes.
    titles += "\"" + (s.title ? *s.title : (s.image ? s.image->name() : std::string())) + "\"";
  }
  out.push_back(titles + "]");
  out.push_back("selectedSegment=" + std::to_string(selected_));
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
