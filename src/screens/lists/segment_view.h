#pragma once
// SegmentView: a strip whose bottom edge has a small notch (12 points wide, 5 deep) under the
// item in focus, drawn as a shadowed shape layer at the back of the view. Main thread.
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class SegmentView : public UIView {
 public:
  static constexpr double kNotchHalfWidth = 6;
  static constexpr double kNotchDepth = 5;

  SegmentView() : SegmentView(CGRectZero) {}
  explicit SegmentView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "SegmentView"; }

  // Moves the notch under x: the old outline goes, a new one is inserted as the lowest layer.
  void focusOn(double x);
};

}  // namespace qimu
