/*
 * Works out what is visible by walking the key window's view tree and hit-testing, then sends
 * touches to the places found. Searches collect the views that are not hidden or faded out, and
 * shownRect cuts each candidate down to its visible part, where an empty rectangle means not
 * shown. The label searches build on labels(), and tapLabel joins a search with a tap. Nothing is
 * cached, so a result holds only until the screen next changes.
 */
#include "app/road/screen_finder.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_table_view_cell.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

bool shownItself(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Puts a view before its children, which gives the tree order that view() relies on. A hidden view
// ends the descent, so its whole subtree is dropped whatever the children's own flags say.
void collectViews(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
  if (!view || !shownItself(*view)) return;
  out.push_back(view);
  for (const auto& child : view->subviews()) collectViews(child, out);
}

}  // namespace

std::shared_ptr<UIWindow> ScreenFinder::window() const {
  auto key = UIApplication::sharedApplication()->keyWindow();
  // What the screen shows is laid out first, as before the screen is drawn.
  if (key) key->layoutIfNeeded();
  return key;
}

// Narrows the view's bounds by each clipping ancestor and then by the window. A row from y 700 to
// 760 in a table that ends at 736 keeps 700 to 736, and its middle for the hit test is 718.
CGRect ScreenFinder::shownRect(const UIView& view) const {
  auto key = window();
  if (!key) return CGRectZero;
  CGRect rect = view.convertRectToView(view.bounds(), key.get());
  for (const UIView* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (!shownItself(*ancestor)) return CGRectZero;
    // A scroll view counts as clipping even where clipsToBounds is off.
    if (ancestor->clipsToBounds() || dynamic_cast<const UIScrollView*>(ancestor)) {
      rect = CGRectIntersection(rect, ancestor->convertRectToView(ancestor->bounds(), key.get()));
    }
  }
  rect = CGRectIntersection(rect, key->bounds());
  if (CGRectIsEmpty(rect)) return CGRectZero;
  // Covered by another view: the finger would land on that one.
  const CGPoint middle = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
  UIView* hit = key->hitTest(middle, nullptr);
  // An ancestor as the hit is accepted because labels by default take no touches, so the hit falls
  // through to their container. Only the middle point is tested: a view covered at its edge still
  // counts as shown.
  if (!hit || hit == &view || view.isDescendantOfView(hit) || hit->isDescendantOfView(&view)) {
    return rect;
  }
  // A view drawn over a row or a control (its lines, its highlight) is part of it: the
  // finger still taps the row.
  for (const UIView* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (dynamic_cast<const UITableViewCell*>(ancestor) || dynamic_cast<const UIControl*>(ancestor)) {
      if (hit->isDescendantOfView(ancestor)) return rect;
    }
  }
  return CGRectZero;
}

std::vector<ShownLabel> ScreenFinder::labels() const {
  std::vector<ShownLabel> shown;
  auto key = window();
  if (!key) return shown;
  std::vector<std::shared_ptr<UIView>> views;
  collectViews(key, views);
  for (const auto& view : views) {
    auto label = std::dynamic_pointer_cast<UILabel>(view);
    if (!label || !label->text() || label->text()->empty()) continue;
    const CGRect rect = shownRect(*label);
    if (CGRectIsEmpty(rect)) continue;
    shown.push_back({label, *label->text(), rect});
  }
  // Labels with the same origin keep their tree order, as the sort is stable.
  std::stable_sort(shown.begin(), shown.end(), [](const ShownLabel& a, const ShownLabel& b) {
    if (a.rect.origin.y != b.rect.origin.y) return a.rect.origin.y < b.rect.origin.y;
    return a.rect.origin.x < b.rect.origin.x;
  });
  return shown;
}

std::vector<ShownLabel> ScreenFinder::labelsInside(const std::string& ancestorClass) const {
  std::vector<ShownLabel> inside;
  for (auto& shown : labels()) {
    for (const UIView* ancestor = shown.label->superview(); ancestor;
         ancestor = ancestor->superview()) {
      if (ancestor->className().find(ancestorClass) != std::string::npos) {
        inside.push_back(shown);
        // One matching ancestor is enough; going on would add the label again for each further
        // match.
        break;
      }
    }
  }
  return inside;
}

std::optional<ShownLabel> ScreenFinder::label(const std::string& text, bool exact) const {
  for (auto& shown : labels()) {
    // Takes the first match in reading order. With exact off, "page" also finds "next page".
    if (exact ? shown.text == text : shown.text.find(text) != std::string::npos) return shown;
  }
  return std::nullopt;
}

std::shared_ptr<UIView> ScreenFinder::view(const std::string& className) const {
  auto key = window();
  if (!key) return nullptr;
  std::vector<std::shared_ptr<UIView>> views;
  collectViews(key, views);
  for (const auto& view : views) {
    // The class name must match in full here, while labelsInside accepts a part of it.
    if (view->className() == className && !CGRectIsEmpty(shownRect(*view))) return view;
  }
  return nullptr;
}

// Expects a rectangle from shownRect, whose middle has been hit-tested; the middle of a view's
// full bounds could lie off screen or under another view.
void ScreenFinder::tap(const CGRect& rect) const {
  auto key = window();
  if (!key) return;
  TouchInjector::tap(key.get(), CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)));
  TouchInjector::runUntilIdle();
}

bool ScreenFinder::tapLabel(const std::string& text, bool exact) const {
  auto shown = label(text, exact);
  if (!shown) return false;
  tap(shown->rect);
  return true;
}

// A positive dy goes down the content, a negative one back up.
void ScreenFinder::scroll(UIScrollView& scrollView, double dy) const {
  TouchInjector::scrollBy(&scrollView, CGPointMake(0, dy));
  TouchInjector::runUntilIdle();
}

bool ScreenFinder::waitFor(const std::function<bool()>& condition, double seconds) {
  return RunLoop::main().runUntil(condition, seconds);
}

}  // namespace qimu
