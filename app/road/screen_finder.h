#pragma once
// ScreenFinder: what a person sees in the key window and where they would put a finger. It
// reads the labels a person can see (shown, on screen, not covered by another view) with their
// places in the window, finds a view by its class, and taps through the injection API
// (TouchInjector) as a finger does, then runs the main loop until the tap has been delivered.
// Waiting for what a tap brings runs the main loop until a condition holds or time runs out.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

class UIView;
class UILabel;
class UIScrollView;
class UIWindow;

struct ShownLabel {
  std::shared_ptr<UILabel> label;
  std::string text;
  CGRect rect;  // the part a person sees, in the window's coordinates
};

class ScreenFinder {
 public:
  // Reads the application's key window at each call (screens come and go).
  ScreenFinder() = default;

  std::shared_ptr<UIWindow> window() const;

  // The labels a person sees, top to bottom (then left to right).
  std::vector<ShownLabel> labels() const;
  // Those of them inside a view whose class name contains `ancestorClass`.
  std::vector<ShownLabel> labelsInside(const std::string& ancestorClass) const;
  // The first label shown whose text is `text` (exact) or contains it.
  std::optional<ShownLabel> label(const std::string& text, bool exact = true) const;
  // The first view shown of the class, in tree order (for the table a list shows).
  std::shared_ptr<UIView> view(const std::string& className) const;
  // The part of `view` a person sees, in the window's coordinates (empty when none).
  CGRect shownRect(const UIView& view) const;

  // A finger's tap in the middle of the rectangle (window coordinates), delivered.
  void tap(const CGRect& rect) const;
  // Taps the label showing `text`; false when none is shown.
  bool tapLabel(const std::string& text, bool exact = true) const;
  // The scroll view's content moved by `dy` points, as a person's wheel moves it.
  void scroll(UIScrollView& scrollView, double dy) const;

  // Runs the main loop until `condition` holds; false when `seconds` passed first.
  static bool waitFor(const std::function<bool()>& condition, double seconds);
};

}  // namespace qimu
