/*
 * Keeps the tree of views and the walks over it: moves between superviews, autoresizing,
 * coordinate conversion, layout, hit testing and drawing. Geometry lives in the layer; when a
 * setter changes the bounds size, boundsSizeDidChange resizes the subviews and marks the view.
 * Marks only schedule a pass on the window, and layoutIfNeeded and displayIfNeeded clear them on
 * the way down. A superview owns its subviews while the link up is a raw pointer, so attaching,
 * removing and destroying must keep both ends in step. Loops that run overridable methods walk a
 * copy of the subviews, since a callback may change the list.
 */
#include "platform/ui/ui_view.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ui_gesture_recognizer.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// A view more transparent than this takes no touch (it is as good as not there).
constexpr double kHitTestMinimumAlpha = 0.01;

struct DrawingHostSlot {
  UIView::DrawingHost host;
};

UIView::DrawingHost& drawingHost() {
  return AppContext::current().state<DrawingHostSlot>().host;
}

// One axis of autoresizing: the superview's length went from `oldLength` to `newLength`;
// the change is shared among the flexible parts (first margin, length, last margin) in
// proportion to their current sizes, or evenly when those are all zero.
void resizeAxis(double& origin, double& length, double oldLength, double newLength,
                bool flexibleMin, bool flexibleLength, bool flexibleMax) {
  const double delta = newLength - oldLength;
  const int count = int(flexibleMin) + int(flexibleLength) + int(flexibleMax);
  if (delta == 0 || count == 0) return;
  const double minMargin = origin;
  const double maxMargin = oldLength - origin - length;
  const double total = (flexibleMin ? minMargin : 0) + (flexibleLength ? length : 0) +
                       (flexibleMax ? maxMargin : 0);
  double minShare = 0;
  double lengthShare = 0;
  // Origin 10 and length 80 in 100 leave a last margin of 10. Growing to 200 with length and last
  // margin flexible gives a total of 90, so the length gains 100 * 80 / 90, about 88.9; the last
  // margin takes the other 11.1 simply by being what is left over.
  if (total > 0) {
    minShare = flexibleMin ? delta * minMargin / total : 0;
    lengthShare = flexibleLength ? delta * length / total : 0;
  } else {
    // A negative total, possible when the view overhangs its superview, takes the even split too.
    minShare = flexibleMin ? delta / count : 0;
    lengthShare = flexibleLength ? delta / count : 0;
  }
  origin += minShare;
  length += lengthShare;
}

}  // namespace

UIView::UIView(const CGRect& frame) : layer_(std::make_shared<CALayer>()) {
  layer_->setFrame(frame);
  layer_->setDelegateView(this);
}

UIView::~UIView() {
  // Recognizers, subviews and the layer are shared and can outlive this view, so each raw pointer
  // back to it is cleared here before it dangles.
  for (const auto& recognizer : gestureRecognizers_) recognizer->attachToView(nullptr);
  for (const auto& subview : subviews_) subview->superview_ = nullptr;
  layer_->setDelegateView(nullptr);
}

std::string UIView::description() const {
  std::string text = "<" + className() + ": frame = " + NSStringFromCGRect(frame());
  std::vector<std::string> attributes;
  dumpAttributes(attributes);
  for (const auto& a : attributes) text += "; " + a;
  return text + ">";
}

// ---- Geometry ----

void UIView::setFrame(const CGRect& frame) {
  const CGSize oldSize = bounds().size;
  layer_->setFrame(frame);
  // Compares bounds rather than frames: a pure move triggers no layout, and under a transform the
  // frame's size differs from the bounds' size.
  if (bounds().size != oldSize) boundsSizeDidChange(oldSize);
}

void UIView::setBounds(const CGRect& bounds) {
  const CGSize oldSize = this->bounds().size;
  layer_->setBounds(bounds);
  if (bounds.size != oldSize) boundsSizeDidChange(oldSize);
}

void UIView::setCenter(CGPoint center) { layer_->setPosition(center); }

void UIView::setTransform(const CGAffineTransform& transform) {
  layer_->setAffineTransform(transform);
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
  layer_->setBackgroundColor(std::move(color));
}

void UIView::boundsSizeDidChange(CGSize oldSize) {
  if (autoresizesSubviews_) {
    const auto subviews = subviews_;
    // Autoresizing runs before the layout mark is acted on, so layoutSubviews sees the resized
    // frames and has the last word on them.
    for (const auto& subview : subviews) subview->resizeWithOldSuperviewSize(oldSize);
  }
  setNeedsLayout();
  if (contentMode_ == UIViewContentMode::Redraw) setNeedsDisplay();
}

void UIView::resizeWithOldSuperviewSize(CGSize oldSize) {
  if (!superview_ || autoresizingMask_ == UIViewAutoresizingNone) return;
  // The superview already has its new size by now, which is why the old one has to be passed in.
  const CGSize newSize = superview_->bounds().size;
  CGRect f = frame();
  const auto mask = autoresizingMask_;
  resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width,
             mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
             mask & UIViewAutoresizingFlexibleRightMargin);
  resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height,
             mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
             mask & UIViewAutoresizingFlexibleBottomMargin);
  if (f != frame()) setFrame(f);
}

// ---- Identity ----

UIView* UIView::viewWithTag(long tag) {
  // Views start with tag 0, so asking for 0 finds the first untagged view, beginning with this
  // one.
  if (tag_ == tag) return this;
  for (const auto& subview : subviews_) {
    if (UIView* found = subview->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---- The tree ----

UIWindow* UIView::window() const {
  // The window is looked up by walking the superviews each time and is not stored, so the answer
  // changes as soon as an ancestor is moved.
  for (const UIView* v = this; v; v = v->superview_) {
    if (auto* w = dynamic_cast<const UIWindow*>(v)) return const_cast<UIWindow*>(w);
  }
  return nullptr;
}

// Throws std::bad_weak_ptr when no shared_ptr holds the view, so it cannot be used in a
// constructor. Code here that must tolerate such a view uses weak_from_this().lock() instead.
UIViewPtr UIView::sharedView() { return std::static_pointer_cast<UIView>(shared_from_this()); }

bool UIView::isDescendantOfView(const UIView* view) const {
  if (!view) return false;
  for (const UIView* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

long UIView::indexOfSubview(const UIView* view) const {
  for (size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == view) return static_cast<long>(i);
  }
  return -1;
}

void UIView::addSubview(UIViewPtr view) { attachSubview(std::move(view), subviews_.size()); }

void UIView::insertSubviewAtIndex(UIViewPtr view, long index) {
  // A negative index means the back; one past the end is cut down in attachSubview.
  attachSubview(std::move(view), index < 0 ? 0 : static_cast<size_t>(index));
}

void UIView::insertSubviewBelow(UIViewPtr view, const UIView* sibling) {
  const long index = indexOfSubview(sibling);
  attachSubview(std::move(view), index < 0 ? subviews_.size() : static_cast<size_t>(index));
}

void UIView::insertSubviewAbove(UIViewPtr view, const UIView* sibling) {
  const long index = indexOfSubview(sibling);
  attachSubview(std::move(view), index < 0 ? subviews_.size() : static_cast<size_t>(index) + 1);
}

void UIView::exchangeSubviewAtIndex(long index1, long index2) {
  const long count = static_cast<long>(subviews_.size());
  if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count) return;
  std::swap(subviews_[static_cast<size_t>(index1)], subviews_[static_cast<size_t>(index2)]);
}

void UIView::bringSubviewToFront(const UIView* view) {
  const long index = indexOfSubview(view);
  if (index < 0) return;
  // This copy keeps the view owned while it is out of the list; the erase could otherwise drop the
  // last reference.
  auto moved = subviews_[static_cast<size_t>(index)];
  subviews_.erase(subviews_.begin() + index);
  subviews_.push_back(std::move(moved));
}

void UIView::sendSubviewToBack(const UIView* view) {
  const long index = indexOfSubview(view);
  if (index < 0) return;
  auto moved = subviews_[static_cast<size_t>(index)];
  subviews_.erase(subviews_.begin() + index);
  subviews_.insert(subviews_.begin(), std::move(moved));
}

void UIView::notifyWillMoveToWindow(UIView& view, UIWindow* window) {
  // A view hears before its subviews do, on leaving and on arriving alike.
  view.willMoveToWindow(window);
  const auto subviews = view.subviews_;
  for (const auto& subview : subviews) notifyWillMoveToWindow(*subview, window);
}

void UIView::notifyDidMoveToWindow(UIView& view) {
  view.didMoveToWindow();
  const auto subviews = view.subviews_;
  for (const auto& subview : subviews) notifyDidMoveToWindow(*subview);
}

void UIView::attachSubview(UIViewPtr view, size_t index) {
  if (!view) return;
  // Walks up from this view, so it catches both the view itself and an ancestor of this one. A
  // cycle would make the loops over superview_ endless.
  if (isDescendantOfView(view.get())) {
    qlog("A view cannot become a subview of itself or of one of its subviews");
    return;
  }
  if (view->superview_ == this) {
    // Only a new place among the same siblings.
    const auto old = static_cast<size_t>(indexOfSubview(view.get()));
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(old));
    // Erasing shifts later siblings down by one. With A, B, C, placing A below C asks for index 2;
    // once A is out, C stands at 1, so the index drops to 1 and the result is B, A, C.
    if (old < index) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    return;
  }
  // Both windows are read before the links change, because window() depends on them.
  UIWindow* oldWindow = view->window();
  UIWindow* newWindow = window();
  view->willMoveToSuperview(this);
  // Skipped for a move within one window, so a first responder in the subtree is not dropped and
  // no window callbacks run.
  if (oldWindow != newWindow) {
    if (oldWindow) oldWindow->forgetFirstResponderWithin(*view);
    notifyWillMoveToWindow(*view, newWindow);
  }
  if (UIView* oldParent = view->superview_) {
    oldParent->willRemoveSubview(view.get());
    auto& list = oldParent->subviews_;
    list.erase(std::find(list.begin(), list.end(), view));
  }
  // Clamped this late because the callbacks above may have changed the list, besides the caller's
  // index being too large.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  // The new link is in place by now, so window() answers with the new window inside
  // didMoveToWindow.
  if (oldWindow != newWindow) notifyDidMoveToWindow(*view);
  view->didMoveToSuperview();
  didAddSubview(view.get());
  setNeedsLayout();
  if (newWindow) newWindow->scheduleUpdatePass();
}

void UIView::removeFromSuperview() {
  UIView* parent = superview_;
  if (!parent) return;
  // Keeps this view alive until the callbacks are done.
  auto keep = weak_from_this().lock();
  UIWindow* oldWindow = window();
  parent->willRemoveSubview(this);
  willMoveToSuperview(nullptr);
  if (oldWindow) {
    oldWindow->forgetFirstResponderWithin(*this);
    notifyWillMoveToWindow(*this, nullptr);
  }
  auto& list = parent->subviews_;
  // Unlike adding, removing does not mark the parent for layout.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const UIViewPtr& v) { return v.get() == this; }),
             list.end());
  // Cleared before the last callbacks, so inside them the view already has no superview.
  superview_ = nullptr;
  if (oldWindow) notifyDidMoveToWindow(*this);
  didMoveToSuperview();
}

// ---- Coordinates ----

CGPoint UIView::pointToSuperview(CGPoint p) const {
  // The transform acts about the middle of the bounds, so the point is measured from there first.
  // With bounds origin (0, 30), size 100 x 100, centre (50, 50) and no transform, (10, 40) is
  // (-40, -40) from the middle and lands on (10, 10). This is how a moved bounds origin scrolls
  // the content.
  const CGRect b = bounds();
  const CGPoint local{p.x - (b.origin.x + b.size.width / 2), p.y - (b.origin.y + b.size.height / 2)};
  const CGPoint turned = CGPointApplyAffineTransform(local, transform());
  const CGPoint c = center();
  return {c.x + turned.x, c.y + turned.y};
}

CGPoint UIView::pointFromSuperview(CGPoint p) const {
  // Undoes pointToSuperview in reverse order: the centre, then the inverse transform, then the
  // bounds' middle.
  const CGPoint c = center();
  const CGPoint turned{p.x - c.x, p.y - c.y};
  const CGPoint local = CGPointApplyAffineTransform(turned, CGAffineTransformInvert(transform()));
  const CGRect b = bounds();
  return {local.x + b.origin.x + b.size.width / 2, local.y + b.origin.y + b.size.height / 2};
}

CGPoint UIView::pointToScreen(CGPoint p) const {
  // The root's own position is applied as well, so views in windows placed differently still meet
  // in the same coordinates.
  for (const UIView* v = this; v; v = v->superview_) p = v->pointToSuperview(p);
  return p;
}

CGPoint UIView::pointFromScreen(CGPoint p) const {
  // Going down has to start at the root while the links lead up, so the chain is collected first
  // and walked backwards.
  std::vector<const UIView*> chain;
  for (const UIView* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->pointFromSuperview(p);
  return p;
}

const UIView* UIView::rootView() const {
  const UIView* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
  // Without a window the topmost ancestor stands in, so conversion also works in a tree not yet on
  // screen.
  if (!view) view = window() ? window() : rootView();
  return view->pointFromScreen(pointToScreen(point));
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
  if (!view) view = window() ? window() : rootView();
  return pointFromScreen(view->pointToScreen(point));
}

namespace {

// Converts the four corners and takes the box around them, which is enough because each conversion
// step is affine. A 100 x 20 rectangle turned by 90 degrees gives 20 x 100, and turned by 45
// degrees about 84.9 x 84.9.
template <class Convert>
CGRect convertCorners(const CGRect& rect, Convert convert) {
  const CGRect r = CGRectStandardize(rect);
  const CGPoint corners[] = {
      {r.origin.x, r.origin.y},
      {r.origin.x + r.size.width, r.origin.y},
      {r.origin.x, r.origin.y + r.size.height},
      {r.origin.x + r.size.width, r.origin.y + r.size.height},
  };
  CGPoint first = convert(corners[0]);
  double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
  for (int i = 1; i < 4; ++i) {
    const CGPoint p = convert(corners[i]);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
  // The null rectangle has an infinite origin; arithmetic on its corners would give something that
  // no longer tests as null.
  if (CGRectIsNull(rect)) return rect;
  return convertCorners(rect, [&](CGPoint p) { return convertPointToView(p, view); });
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
  if (CGRectIsNull(rect)) return rect;
  return convertCorners(rect, [&](CGPoint p) { return convertPointFromView(p, view); });
}

// ---- Layout ----

void UIView::scheduleUpdate() {
  // Outside a window nothing is scheduled, but the marks stay; attachSubview schedules a pass when
  // the view joins a window.
  if (UIWindow* w = window()) w->scheduleUpdatePass();
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  scheduleUpdate();
}

void UIView::layoutIfNeeded() {
  // Layout code may take this view out of the tree and drop the last reference to it, so one is
  // held until the end.
  auto keep = weak_from_this().lock();
  if (needsLayout_) {
    // Cleared before the callbacks, so a setNeedsLayout made during layout survives for another
    // pass.
    needsLayout_ = false;
    UIViewController* controller = viewController_;
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    // layoutSubviews may have detached or replaced the controller, so the saved pointer is used
    // only while it is still the view's own.
    if (viewController_ && viewController_ == controller) controller->viewDidLayoutSubviews();
  }
  const auto subviews = subviews_;
  // Unmarked views are passed through as well, since a marked one may lie deeper. Parents go first
  // because their layout can resize and so mark their subviews.
  for (const auto& subview : subviews) subview->layoutIfNeeded();
}

CGSize UIView::sizeThatFits(CGSize size) const {
  (void)size;
  return bounds().size;
}

void UIView::sizeToFit() {
  const CGSize size = sizeThatFits(bounds().size);
  const CGRect f = frame();
  setFrame(CGRect{f.origin, size});
}

// ---- Hit testing ----

UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
  if (isHidden() || !userInteractionEnabled_ || alpha() < kHitTestMinimumAlpha) return nullptr;
  // Refuses before any subview is asked, so the part of a subview that overhangs this view takes
  // no touch, even without clipping.
  if (!pointInside(point, event)) return nullptr;
  const auto subviews = subviews_;
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    const CGPoint inSubview = (*it)->pointFromSuperview(point);
    if (UIView* hit = (*it)->hitTest(inSubview, event)) return hit;
  }
  return this;
}

bool UIView::pointInside(CGPoint point, UIEvent* event) const {
  (void)event;
  return CGRectContainsPoint(bounds(), point);
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer || recognizer->view() == this) return;
  // The old view lets go first: its removal attaches the recognizer to null, which would undo an
  // attachment made earlier.
  if (UIView* previous = recognizer->view()) previous->removeGestureRecognizer(recognizer.get());
  gestureRecognizers_.push_back(recognizer);
  recognizer->attachToView(this);
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  // Keeps the recognizer alive past the erase, which may drop the last other reference.
  auto held = *it;
  gestureRecognizers_.erase(it);
  held->attachToView(nullptr);
}

bool UIView::endEditing(bool force) {
  UIWindow* w = window();
  if (!w) return false;
  auto current = w->firstResponder();
  auto* view = dynamic_cast<UIView*>(current.get());
  // A first responder that is not a view is left alone, as is one outside this subtree.
  if (!view || !view->isDescendantOfView(this)) return false;
  // The keyboard goes once the responder has finished.
  ScopedKeyboardUpdate keyboardAfterwards;
  if (current->resignFirstResponder()) return true;
  if (!force) return false;
  // Forcing skips a second question: the window forgets the responder first, then the responder is
  // told that it has lost its place.
  w->clearFirstResponder(*current);
  current->firstResponderTaken();
  return true;
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  (void)recognizer;
  return true;
}

// ---- Drawing ----

void UIView::setNeedsDisplay() {
  needsDisplay_ = true;
  wholeDirty_ = true;
  scheduleUpdate();
}

void UIView::setNeedsDisplayInRect(const CGRect& rect) {
  // The first mark since the last drawing replaces the old rectangle rather than growing it.
  if (!needsDisplay_) {
    dirtyRect_ = rect;
    wholeDirty_ = false;
  } else if (!wholeDirty_) {
    // Marks merge into one box: 10 x 10 areas at x 0 and x 20 give a box 30 wide, gap included. A
    // view already marked whole stays whole.
    dirtyRect_ = CGRectUnion(dirtyRect_, rect);
  }
  needsDisplay_ = true;
  scheduleUpdate();
}

CGRect UIView::dirtyRect() const {
  if (!needsDisplay_) return CGRectZero;
  // The bounds are read on each call, so a view marked whole and then resized is drawn at its new
  // size.
  return wholeDirty_ ? bounds() : dirtyRect_;
}

void UIView::setDrawingHost(DrawingHost host) { drawingHost() = std::move(host); }

void UIView::displayIfNeeded() {
  auto keep = weak_from_this().lock();
  // A hidden view is not drawn and keeps its mark for a later pass.
  if (needsDisplay_ && !isHidden()) {
    // Taken before the mark is cleared, as dirtyRect() answers zero without one. Clearing before
    // drawing lets a setNeedsDisplay made inside drawRect stand. An empty result, as for a view of
    // zero size, uses up the mark without drawing.
    const CGRect rect = CGRectIntersection(dirtyRect(), bounds());
    needsDisplay_ = false;
    if (!CGRectIsEmpty(rect)) {
      const auto& host = drawingHost();
      if (host) {
        // The closure holds a plain pointer to this view, which is kept alive only until this
        // method returns, so the host has to run it within the call.
        host(*this, rect, [this, rect] { drawRect(rect); });
      } else {
        drawRect(rect);
      }
    }
  }
  const auto subviews = subviews_;
  for (const auto& subview : subviews) subview->displayIfNeeded();
}

// ---- Responder chain ----

UIResponder* UIView::nextResponder() const {
  // A controller comes between its view and the superview. With neither, the answer is null and
  // the chain ends.
  if (viewController_) return viewController_;
  return superview_;
}

}  // namespace qimu
