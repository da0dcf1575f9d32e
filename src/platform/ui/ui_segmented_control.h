#pragma once
// A row of segments, each a title or an image, of which one is selected (or none,
// UISegmentedControlNoSegment). A tap selects the segment under it and sends value changed;
// a momentary control selects nothing lasting. Setting the selection sends nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_control.h"

namespace qimu {

inline constexpr long UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
 public:
  static constexpr double kHeight = 29;

  UISegmentedControl() : UISegmentedControl(std::vector<std::string>{}) {}
  // `initWithItems:` with titles.
  explicit UISegmentedControl(std::vector<std::string> titles);
  std::string className() const override { return "UISegmentedControl"; }

  long numberOfSegments() const { return static_cast<long>(segments_.size()); }
  // Index clamped to 0...numberOfSegments.
  void insertSegmentWithTitle(std::optional<std::string> title, long index, bool animated = false);
  void insertSegmentWithImage(std::optional<UIImage> image, long index, bool animated = false);
  void removeSegmentAtIndex(long index, bool animated = false);
  void removeAllSegments();
  void setTitle(std::optional<std::string> title, long segment);
  std::optional<std::string> titleForSegmentAtIndex(long segment) const;
  void setImage(std::optional<UIImage> image, long segment);
  std::optional<UIImage> imageForSegmentAtIndex(long segment) const;
  // 0: the width is shared out.
  void setWidth(double width, long segment);
  double widthForSegmentAtIndex(long segment) const;
  void setEnabled(bool enabled, long segment);
  bool isEnabledForSegmentAtIndex(long segment) const;
  using UIControl::setEnabled;

  long selectedSegmentIndex() const { return selected_; }
  // An index out of range selects none.
  void setSelectedSegmentIndex(long index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  const std::optional<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<UIColor> color) { tintColor_ = std::move(color); }

  // The segment under a point of the control; UISegmentedControlNoSegment when none.
  long segmentAtPoint(CGPoint point) const;
  // Each segment's frame within the bounds.
  std::vector<CGRect> segmentFrames() const;

  CGSize sizeThatFits(CGSize size) const override;
  void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  struct Segment {
    std::optional<std::string> title;
    std::optional<UIImage> image;
    double width = 0;
    bool enabled = true;
  };
  bool valid(long index) const { return index >= 0 && index < numberOfSegments(); }
  void insert(Segment segment, long index);

  std::vector<Segment> segments_;
  long selected_ = UISegmentedControlNoSegment;
  bool momentary_ = false;
  std::optional<UIColor> tintColor_;
};

}  // namespace qimu
