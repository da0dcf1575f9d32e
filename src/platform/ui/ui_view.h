#pragma once
// A view: a rectangle of the screen in a tree of views. Its frame places it in its
// superview; its bounds give its own coordinates (which its subviews' frames are in); its
// transform turns and scales it about its centre. The frame, centre, bounds, transform,
// alpha, hidden flag, background colour and clipping are those of its layer.
//
// Changes take effect at once and stay readable (an animation sets the final values and
// only reports its end later). When a view's bounds change size, its subviews follow their
// autoresizing masks and the view is marked for layout; marked views are laid out
// (`layoutSubviews`) and views marked for display are drawn (`drawRect:`) on the next turn
// of the main run loop, or at once through layoutIfNeeded / displayIfNeeded.
//
// Views live in std::shared_ptr (std::make_shared<UIView>(frame)); a superview owns its
// subviews. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ca_layer.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_responder.h"
#include "platform/ui/ui_view_animation.h"

namespace qimu {

class UIGestureRecognizer;
class UIViewController;
class UIWindow;

enum class UIViewContentMode : int {
  ScaleToFill = 0,
  ScaleAspectFit = 1,
  ScaleAspectFill = 2,
  Redraw = 3,
  Center = 4,
  Top = 5,
  Bottom = 6,
  Left = 7,
  Right = 8,
  TopLeft = 9,
  TopRight = 10,
  BottomLeft = 11,
  BottomRight = 12,
};

using UIViewAutoresizing = unsigned;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1u << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1u << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1u << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1u << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1u << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1u << 5;

using UIViewPtr = std::shared_ptr<UIView>;

class UIView : public UIResponder {
 public:
  UIView() : UIView(CGRectZero) {}
  explicit UIView(const CGRect& frame);
  ~UIView() override;
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  std::string className() const override { return "UIView"; }
  // "<UIView: frame = {{x, y}, {w, h}}>", with the view's own details (dumpAttributes).
  std::string description() const override;

  // ---- Geometry ----
  CGRect frame() const { return layer_->frame(); }
  virtual void setFrame(const CGRect& frame);
  CGRect bounds() const { return layer_->bounds(); }
  virtual void setBounds(const CGRect& bounds);
  CGPoint center() const { return layer_->position(); }
  virtual void setCenter(CGPoint center);
  CGAffineTransform transform() const { return layer_->affineTransform(); }
  virtual void setTransform(const CGAffineTransform& transform);

  // ---- Appearance ----
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha) { layer_->setOpacity(alpha); }
  bool isHidden() const { return layer_->isHidden(); }
  virtual void setHidden(bool hidden) { layer_->setHidden(hidden); }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  const std::optional<UIColor>& backgroundColor() const { return layer_->backgroundColor(); }
  virtual void setBackgroundColor(std::optional<UIColor> color);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  UIViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
  const std::shared_ptr<CALayer>& layer() const { return layer_; }

  // ---- Identity and touches ----
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  // This view when its tag is `tag`, else the first such view below it (depth first, in
  // subview order); null when none.
  UIView* viewWithTag(long tag);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

  // ---- The tree ----
  UIView* superview() const { return superview_; }
  const std::vector<UIViewPtr>& subviews() const { return subviews_; }
  // The window this view is in (itself for a window); null when it is in none.
  UIWindow* window() const;
  // Adds on top of the other subviews, moving the view from its current superview. A view
  // cannot be added to itself or to one of its own subviews (logged, nothing changes).
  void addSubview(UIViewPtr view);
  // `insertSubview:atIndex:` (index clamped to the subview count).
  void insertSubviewAtIndex(UIViewPtr view, long index);
  // `insertSubview:belowSubview:` / `insertSubview:aboveSubview:`; a sibling that is not a
  // subview of this view puts the view on top.
  void insertSubviewBelow(UIViewPtr view, const UIView* sibling);
  void insertSubviewAbove(UIViewPtr view, const UIView* sibling);
  void exchangeSubviewAtIndex(long index1, long index2);
  void bringSubviewToFront(const UIView* view);
  void sendSubviewToBack(const UIView* view);
  void removeFromSuperview();
  // Whether `view` is this view or one of its ancestors.
  bool isDescendantOfView(const UIView* view) const;
  // This view as a shared_ptr (it must be held by one).
  UIViewPtr sharedView();

  // Told around every move, in this order: willMoveToSuperview, willMoveToWindow (when the
  // window changes, for the whole subtree), didMoveToWindow, didMoveToSuperview; the old
  // superview hears willRemoveSubview first, the new one didAddSubview last.
  virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(UIWindow* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(UIView* subview) { (void)subview; }
  virtual void willRemoveSubview(UIView* subview) { (void)subview; }

  // ---- Coordinates ----
  // A point or rectangle of this view in the coordinates of `view`, or of this view's
  // window when `view` is null; views of different trees meet in screen coordinates.
  // A turned rectangle gives the smallest rectangle holding it.
  CGPoint convertPointToView(CGPoint point, const UIView* view) const;
  CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
  CGRect convertRectToView(const CGRect& rect, const UIView* view) const;
  CGRect convertRectFromView(const CGRect& rect, const UIView* view) const;

  // ---- Layout ----
  UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
  // Lays out the subviews; does nothing in the base (autoresizing has already run).
  virtual void layoutSubviews() {}
  // Marks the view for layout on the next turn of the main run loop.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out, now, this view (when marked) and the marked views below it, top down.
  void layoutIfNeeded();
  // The size that suits the view for the offered size: its current size in the base.
  virtual CGSize sizeThatFits(CGSize size) const;
  // Resizes the view to sizeThatFits(its size), keeping its frame's origin.
  virtual void sizeToFit();

  // ---- Hit testing ----
  // The deepest visible, interactive view under `point` (in this view's coordinates):
  // null when this view is hidden, takes no touches, is nearly transparent (alpha below
  // 0.01) or the point is not inside it; else the subviews are asked front to back, and
  // this view answers when none does. Touch delivery calls it for every touch. While an
  // animation runs, the values asked are the ones it moves to (alpha() is the model's, not
  // the presentation's): a view fading out takes no touch from the fade's start, one fading
  // in takes them at once.
  virtual UIView* hitTest(CGPoint point, UIEvent* event);
  // Whether the point (in this view's coordinates) is inside the bounds.
  virtual bool pointInside(CGPoint point, UIEvent* event) const;

  // ---- Gesture recognisers ----
  // Attaches a recogniser (taken from the view it was on); the view holds it.
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }
  // Asked before a recogniser of this view, or one whose touch began in this view, leaves
  // Possible; false makes it fail. Yes in the base.
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

  // ---- Drawing ----
  // Draws the view's content into the current drawing context; nothing in the base.
  virtual void drawRect(const CGRect& rect) { (void)rect; }
  // Marks the view (or a part of it) for drawing on the next turn of the main run loop.
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const CGRect& rect);
  bool needsDisplay() const { return needsDisplay_; }
  // The part marked for drawing (empty when none).
  CGRect dirtyRect() const;
  // Draws, now, this view (when marked) and the marked views below it.
  void displayIfNeeded();
  // Whatever makes the drawing context current around drawRect: (the drawing layer installs
  // one). Without one, drawRect: runs with no current context.
  using DrawingHost = std::function<void(UIView& view, const CGRect& rect,
                                         const std::function<void()>& draw)>;
  static void setDrawingHost(DrawingHost host);

  // ---- Responder chain ----
  // The controller whose view this is, else the superview.
  UIResponder* nextResponder() const override;
  UIWindow* responderWindow() const override { return window(); }
  // The controller whose root view this is; null for other views.
  UIViewController* viewController() const { return viewController_; }
  // `endEditing:`: the window's first responder resigns when it is this view or below it;
  // `force` makes it resign even when it refuses. True when it resigned.
  bool endEditing(bool force);

  // ---- Animations (ui_view_animation.cpp) ----
  // Changes of views made inside `animations` take effect at once; their layers run the
  // animations from the old values to the new (readable through layer()->animations() and
  // the presentation layer), and `completion` runs after the delay and the duration on the
  // clock (on the next turn for a duration of 0 or while animations are off). A nested
  // animation takes the enclosing one's duration and curve unless its options override
  // them; its completion follows its own delay and duration.
  using AnimationsBlock = std::function<void()>;
  using AnimationCompletion = std::function<void(bool finished)>;
  static void animateWithDuration(double duration, const AnimationsBlock& animations,
                                  AnimationCompletion completion = nullptr);
  static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                  const AnimationsBlock& animations,
                                  AnimationCompletion completion = nullptr);
  // A transition of the view's whole content (the transition among the options), recorded
  // as a CATransition on its layer; the changes made in `animations` are not animated
  // unless the options allow animated content.
  static void transitionWithView(const UIViewPtr& view, double duration,
                                 UIViewAnimationOptions options, const AnimationsBlock& animations,
                                 AnimationCompletion completion = nullptr);
  // `toView` takes `fromView`'s place in its superview (with ShowHideTransitionViews,
  // `fromView` is hidden and `toView` shown instead), with the transition on the superview.
  static void transitionFromView(const UIViewPtr& fromView, const UIViewPtr& toView,
                                 double duration, UIViewAnimationOptions options,
                                 AnimationCompletion completion = nullptr);
  // Runs `actions` with no view animation, even inside one.
  static void performWithoutAnimation(const AnimationsBlock& actions);
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();

  // The older style: the changes between beginAnimations and commitAnimations animate with
  // the settings made in between (0.2 s, ease-in-out, no delay unless set); the setters do
  // nothing outside. The delegate's selectors, given as handlers, run while the delegate
  // lives: will-start when the animation begins, did-stop after its duration, each with the
  // animation's name and context.
  using AnimationWillStartHandler =
      std::function<void(const std::string& animationID, const Value& context)>;
  using AnimationDidStopHandler =
      std::function<void(const std::string& animationID, bool finished, const Value& context)>;
  static void beginAnimations(std::string animationID, Value context = Value());
  static void commitAnimations();
  static void setAnimationDuration(double duration);
  static void setAnimationDelay(double delay);
  static void setAnimationCurve(UIViewAnimationCurve curve);
  static void setAnimationRepeatCount(double count);
  static void setAnimationRepeatAutoreverses(bool autoreverses);
  static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
  static void setAnimationDelegate(std::weak_ptr<Object> delegate);
  static void setAnimationWillStartSelector(AnimationWillStartHandler handler);
  static void setAnimationDidStopSelector(AnimationDidStopHandler handler);
  static void setAnimationTransition(UIViewAnimationTransition transition, const UIViewPtr& view,
                                     bool cache);

  // The view animations committed whose completion (or did-stop) has not run yet, oldest
  // first.
  static std::vector<UIViewAnimationRecord> runningAnimations();

  // ---- Text dump ----
  // The view's own details for the view-tree dump ("text=\"...\"", "selected"); subclasses
  // add theirs after the base's.
  virtual void dumpAttributes(std::vector<std::string>& out) const { (void)out; }

 protected:
  // Called when the bounds changed size: autoresizes the subviews, marks for layout (and for
  // drawing with the Redraw content mode).
  virtual void boundsSizeDidChange(CGSize oldSize);
  // Applies this view's autoresizing mask after its superview went from `oldSize` to its
  // current size.
  void resizeWithOldSuperviewSize(CGSize oldSize);

 private:
  friend class UIViewController;
  friend class UIWindow;

  // Moves `view` into this view's subviews at `index`, with the callbacks.
  void attachSubview(UIViewPtr view, size_t index);
  void detachFromSuperview(UIView* newSuperview);
  static void notifyWillMoveToWindow(UIView& view, UIWindow* window);
  static void notifyDidMoveToWindow(UIView& view);
  long indexOfSubview(const UIView* view) const;
  // Screen coordinates through every ancestor.
  CGPoint pointToScreen(CGPoint point) const;
  CGPoint pointFromScreen(CGPoint point) const;
  CGPoint pointToSuperview(CGPoint point) const;
  CGPoint pointFromSuperview(CGPoint point) const;
  const UIView* rootView() const;
  void scheduleUpdate();

  std::shared_ptr<CALayer> layer_;
  UIView* superview_ = nullptr;
  std::vector<UIViewPtr> subviews_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
  UIViewController* viewController_ = nullptr;
  bool opaque_ = true;
  UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
  long tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  bool wholeDirty_ = true;
  CGRect dirtyRect_;
};

// The view with the tag in `root`'s tree (UIView::viewWithTag) as a T: the outlets a screen
// finds in the view its interface file built. Null when no view has the tag, when that view is
// no T, or when `root` is null.
template <class T>
std::shared_ptr<T> viewWithTag(UIView& root, long tag) {
  UIView* found = root.viewWithTag(tag);
  return found ? std::dynamic_pointer_cast<T>(found->sharedView()) : nullptr;
}
template <class T>
std::shared_ptr<T> viewWithTag(const UIViewPtr& root, long tag) {
  return root ? viewWithTag<T>(*root, tag) : nullptr;
}

}  // namespace qimu
