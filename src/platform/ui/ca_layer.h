#pragma once
// A layer: the rectangle a view draws into, with what the view itself does not describe
// (rounded corners, a border, a shadow, clipping of sublayers) and the sublayers added to it.
// Every view owns one (UIView::layer()); the view's geometry, opacity, visibility,
// background and clipping live in its layer, so both sides always agree.
//
// Geometry: the layer's position is the centre of its frame in the superlayer (the anchor is
// the middle), its bounds give its own coordinates, and its transform turns it about its
// position. The sublayers of a view's layer are the layers added to it, drawn above the
// view's own content and below its subviews.
//
// Animations: a layer runs the animations added to it on the clock (addAnimation). They
// never change the layer's own (model) values; what the layer shows at a moment is its
// presentation layer, a copy with the running animations' values. A change of an animatable
// property (by key path: "position", "bounds", "transform", "opacity", "backgroundColor",
// "cornerRadius", "borderWidth", "borderColor", "shadowColor", "shadowOpacity",
// "shadowOffset", "shadowRadius"; subclasses add theirs) runs the layer's action for it:
// a view's layer animates only inside a view animation (UIView::animateWithDuration...); a
// layer of its own, once in a layer tree, animates implicitly for the current transaction's
// duration unless the transaction disables actions (CATransaction). Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/animation_value.h"
#include "platform/ui/ca_animation.h"
#include "platform/ui/ca_transform_3d.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"

namespace qimu {

class UIView;

// An animation as a layer runs it: the key it was added under ("" for none), the layer's own
// copy, and its begin on the clock.
struct CALayerAnimation {
  std::string key;
  CAAnimationPtr animation;
  double beginTime = 0;
  uint64_t serial = 0;
};

class CALayer : public Object {
 public:
  CALayer() = default;
  ~CALayer() override;
  CALayer(const CALayer&) = delete;
  CALayer& operator=(const CALayer&) = delete;

  static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
  std::string className() const override { return "CALayer"; }

  // ---- Geometry ----
  CGRect bounds() const { return bounds_; }
  void setBounds(const CGRect& bounds);
  CGPoint position() const { return position_; }
  void setPosition(CGPoint position);
  const CATransform3D& transform() const { return transform_; }
  void setTransform(const CATransform3D& t);
  // The transform's plane part.
  CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(transform_); }
  void setAffineTransform(const CGAffineTransform& t) {
    setTransform(CATransform3DMakeAffineTransform(t));
  }
  // The bounds turned by the transform about the position, in the superlayer's coordinates.
  CGRect frame() const;
  // Sets the position to the frame's centre and the bounds' size to the frame's size.
  void setFrame(const CGRect& frame);

  // ---- Appearance ----
  // 0 to 1 (values outside are clamped).
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  // Opaque black unless set.
  const std::optional<UIColor>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<UIColor> color);

  // The shadow: none while its opacity is 0 (the default); opaque black, offset (0, -3),
  // radius 3 unless set.
  const std::optional<UIColor>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<UIColor> color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize offset);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);

  // Pixels per point of the layer's content (1 unless set).
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // ---- Sublayers ----
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  CALayer* superlayer() const { return superlayer_; }
  // Adds on top (moving it from its current superlayer). A layer cannot be added to itself
  // or to one of its own sublayers.
  void addSublayer(std::shared_ptr<CALayer> layer);
  // Inserts at `index` (clamped to the sublayer count).
  void insertSublayer(std::shared_ptr<CALayer> layer, size_t index);
  void removeFromSuperlayer();

  // The view this layer belongs to (its delegate); null for a layer of its own.
  UIView* delegateView() const { return delegateView_; }
  void setDelegateView(UIView* view) { delegateView_ = view; }

  // ---- Animations ----
  // Runs a copy of the animation under `key` ("" for none), replacing one under the same
  // key (whose delegate hears it stopped unfinished). A begin time of 0 becomes now; a basic
  // animation without from and by values starts from the value shown now. Its delegate
  // hears of its start when it begins and of its end after its active duration; then it is
  // removed unless it is not removed on completion.
  void addAnimation(const CAAnimationPtr& animation, const std::string& key);
  // The running copy under `key`; null when none.
  CAAnimationPtr animationForKey(std::string_view key) const;
  // The keys of the running animations, in the order they were added ("" not listed).
  std::vector<std::string> animationKeys() const;
  // Removes and stops (unfinished) the animation under `key` / every animation.
  void removeAnimationForKey(std::string_view key);
  void removeAllAnimations();
  // Every animation the layer holds, in the order added (for tests and the display).
  const std::vector<CALayerAnimation>& animations() const { return animations_; }

  // The layer's own value of an animatable property; nothing for an unknown key path.
  virtual std::optional<AnimationValue> valueForKeyPath(std::string_view keyPath) const;
  // Sets an animatable property (as its setter does); false for an unknown key path or a
  // value of the wrong kind.
  virtual bool setValueForKeyPath(std::string_view keyPath, const AnimationValue& value);
  // The value shown now: the own value with the running animations of that key path
  // applied in the order they were added.
  std::optional<AnimationValue> presentationValueForKeyPath(std::string_view keyPath) const;
  // A copy of the layer (without sublayers) showing what the layer shows now.
  std::shared_ptr<CALayer> presentationLayer() const;

 protected:
  // Told by every setter of an animatable property whose value changed: runs the action
  // for it (see the file comment).
  void propertyDidChange(const std::string& keyPath, const AnimationValue& from,
                         const AnimationValue& to);
  // A new layer of the same class with this layer's own values (no sublayers, no
  // animations). Subclasses with properties of their own copy them too.
  virtual std::shared_ptr<CALayer> makeCopy() const;
  void copyLayerValuesTo(CALayer& other) const;

 private:
  bool isAncestorOf(const CALayer* layer) const;
  void animationDidEnd(uint64_t serial);
  // Takes the entry out and tells its delegate it stopped unfinished.
  void stopEntry(size_t index);

  CGRect bounds_;
  CGPoint position_;
  CATransform3D transform_;
  double opacity_ = 1;
  bool hidden_ = false;
  bool masksToBounds_ = false;
  std::optional<UIColor> backgroundColor_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  std::optional<UIColor> borderColor_ = UIColor::blackColor();
  std::optional<UIColor> shadowColor_ = UIColor::blackColor();
  double shadowOpacity_ = 0;
  CGSize shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  double contentsScale_ = 1;
  std::string name_;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  CALayer* superlayer_ = nullptr;
  UIView* delegateView_ = nullptr;
  bool isPresentation_ = false;
  std::vector<CALayerAnimation> animations_;
  uint64_t nextSerial_ = 1;
};

}  // namespace qimu
