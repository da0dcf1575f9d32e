/*
 * Keeps a layer's own values, the animations over them and its place in the layer tree. A setter
 * stores a changed value, then calls propertyDidChange, which passes it to the view's animation
 * code, adds an implicit animation or does nothing. Added animations are copied into one ordered
 * list, and the run loop delivers their starts and ends. What the layer shows is computed on
 * demand by passing its own value through that list, so animations leave the stored values alone.
 */
#include "platform/ui/ca_layer.h"

#include <algorithm>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/ca_transaction.h"
#include "platform/ui/view_animation_context.h"

namespace qimu {
namespace {

double now() { return Clock::current().now(); }

// The serial gives each animation its own selector, such as "animationDidStop:7", so one pending
// end can be cancelled without touching the others on the same layer.
std::string endSelector(uint64_t serial) { return "animationDidStop:" + std::to_string(serial); }

template <class T>
const T* as(const AnimationValue& value) {
  return std::get_if<T>(&value);
}

}  // namespace

CALayer::~CALayer() {
  // Sublayers may be held elsewhere and outlive this layer, and their back pointer is a plain one,
  // so it must be cleared here.
  for (const auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
  if (!animations_.empty()) RunLoop::main().cancelPerforms(this);
}

CGRect CALayer::frame() const {
  // The rectangle is laid around the origin first so that the transform turns and scales it about
  // its centre; only then is it moved to the position.
  const CGRect centred = CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2,
                                    bounds_.size.width, bounds_.size.height);
  const CGAffineTransform t = affineTransform();
  const CGRect turned =
      CGAffineTransformIsIdentity(t) ? centred : CGRectApplyAffineTransform(centred, t);
  return CGRectOffset(turned, position_.x, position_.y);
}

void CALayer::setFrame(const CGRect& frame) {
  const CGRect f = CGRectStandardize(frame);
  // The position is the frame's centre: a frame at (10, 20) sized 100 by 50 gives (60, 45). The
  // bounds keep their origin and take only the size. Position and bounds are reported as two
  // separate changes.
  setPosition(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
  setBounds(CGRect{bounds_.origin, f.size});
}

// ---- Animatable properties ----

void CALayer::setBounds(const CGRect& bounds) {
  if (bounds == bounds_) return;
  const CGRect old = bounds_;
  bounds_ = bounds;
  propertyDidChange("bounds", old, bounds_);
}

void CALayer::setPosition(CGPoint position) {
  if (position == position_) return;
  const CGPoint old = position_;
  position_ = position;
  propertyDidChange("position", old, position_);
}

void CALayer::setTransform(const CATransform3D& t) {
  if (t == transform_) return;
  const CATransform3D old = transform_;
  transform_ = t;
  propertyDidChange("transform", old, transform_);
}

void CALayer::setOpacity(double opacity) {
  // Clamping comes before the comparison, so setting 1.5 on a layer already at 1 counts as no
  // change and starts no animation.
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_) return;
  const double old = opacity_;
  opacity_ = opacity;
  propertyDidChange("opacity", old, opacity_);
}

void CALayer::setBackgroundColor(std::optional<UIColor> color) {
  if (color == backgroundColor_) return;
  auto old = std::move(backgroundColor_);
  backgroundColor_ = std::move(color);
  propertyDidChange("backgroundColor", old, backgroundColor_);
}

void CALayer::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  const double old = cornerRadius_;
  cornerRadius_ = radius;
  propertyDidChange("cornerRadius", old, cornerRadius_);
}

void CALayer::setBorderWidth(double width) {
  if (width == borderWidth_) return;
  const double old = borderWidth_;
  borderWidth_ = width;
  propertyDidChange("borderWidth", old, borderWidth_);
}

void CALayer::setBorderColor(std::optional<UIColor> color) {
  if (color == borderColor_) return;
  auto old = std::move(borderColor_);
  borderColor_ = std::move(color);
  propertyDidChange("borderColor", old, borderColor_);
}

void CALayer::setShadowColor(std::optional<UIColor> color) {
  if (color == shadowColor_) return;
  auto old = std::move(shadowColor_);
  shadowColor_ = std::move(color);
  propertyDidChange("shadowColor", old, shadowColor_);
}

void CALayer::setShadowOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == shadowOpacity_) return;
  const double old = shadowOpacity_;
  shadowOpacity_ = opacity;
  propertyDidChange("shadowOpacity", old, shadowOpacity_);
}

void CALayer::setShadowOffset(CGSize offset) {
  if (offset == shadowOffset_) return;
  const CGSize old = shadowOffset_;
  shadowOffset_ = offset;
  propertyDidChange("shadowOffset", old, shadowOffset_);
}

void CALayer::setShadowRadius(double radius) {
  if (radius == shadowRadius_) return;
  const double old = shadowRadius_;
  shadowRadius_ = radius;
  propertyDidChange("shadowRadius", old, shadowRadius_);
}

// An unset color still comes back as a value, one holding an empty color; nothing is returned only
// for an unknown key path. A property missing from this list cannot be animated through
// presentationValueForKeyPath.
std::optional<AnimationValue> CALayer::valueForKeyPath(std::string_view keyPath) const {
  if (keyPath == "position") return position_;
  if (keyPath == "bounds") return bounds_;
  if (keyPath == "transform") return transform_;
  if (keyPath == "opacity") return opacity_;
  if (keyPath == "backgroundColor") return backgroundColor_;
  if (keyPath == "cornerRadius") return cornerRadius_;
  if (keyPath == "borderWidth") return borderWidth_;
  if (keyPath == "borderColor") return borderColor_;
  if (keyPath == "shadowColor") return shadowColor_;
  if (keyPath == "shadowOpacity") return shadowOpacity_;
  if (keyPath == "shadowOffset") return shadowOffset_;
  if (keyPath == "shadowRadius") return shadowRadius_;
  return std::nullopt;
}

// Both the key path and the type held by the value must match, else nothing is set and the result
// is false. The write goes through the public setter, with its clamping and its change report.
bool CALayer::setValueForKeyPath(std::string_view keyPath, const AnimationValue& value) {
  if (auto* p = as<CGPoint>(value); p && keyPath == "position") {
    setPosition(*p);
  } else if (auto* r = as<CGRect>(value); r && keyPath == "bounds") {
    setBounds(*r);
  } else if (auto* t = as<CATransform3D>(value); t && keyPath == "transform") {
    setTransform(*t);
  } else if (auto* c = as<std::optional<UIColor>>(value)) {
    if (keyPath == "backgroundColor") {
      setBackgroundColor(*c);
    } else if (keyPath == "borderColor") {
      setBorderColor(*c);
    } else if (keyPath == "shadowColor") {
      setShadowColor(*c);
    } else {
      return false;
    }
  } else if (auto* s = as<CGSize>(value); s && keyPath == "shadowOffset") {
    setShadowOffset(*s);
  } else if (auto* d = as<double>(value)) {
    if (keyPath == "opacity") {
      setOpacity(*d);
    } else if (keyPath == "cornerRadius") {
      setCornerRadius(*d);
    } else if (keyPath == "borderWidth") {
      setBorderWidth(*d);
    } else if (keyPath == "shadowOpacity") {
      setShadowOpacity(*d);
    } else if (keyPath == "shadowRadius") {
      setShadowRadius(*d);
    } else {
      return false;
    }
  } else {
    return false;
  }
  return true;
}

// The setters call this after storing the new value, so the old one is known only from `from`. A
// presentation copy never animates, a layer with a delegate view leaves the choice to the view's
// animation code, and any other layer animates implicitly only while it has a superlayer and
// actions are enabled.
void CALayer::propertyDidChange(const std::string& keyPath, const AnimationValue& from,
                                const AnimationValue& to) {
  if (isPresentation_) return;
  if (delegateView_) {
    addViewAnimationForChange(*this, keyPath, from, to);
    return;
  }
  if (!superlayer_ || CATransaction::disableActions()) return;
  // The implicit animation starts from what the layer showed before the change: the old
  // value, or where a running animation of the property has got to.
  std::optional<AnimationValue> shown;
  // Implicit animations use the key path as their key, so this finds one still on the layer. It
  // must be read before addAnimation replaces it: if opacity has got to 0.5 on its way to 1 and is
  // set to 0, the new animation starts from 0.5 and does not jump.
  if (animationForKey(keyPath)) shown = presentationValueForKeyPath(keyPath);
  auto animation = CABasicAnimation::animationWithKeyPath(keyPath);
  animation->setFromValue(shown ? *shown : from);
  animation->setToValue(to);
  animation->setDuration(CATransaction::animationDuration());
  animation->setTimingFunction(CATransaction::animationTimingFunction());
  addAnimation(animation, keyPath);
}

// ---- Running animations ----

void CALayer::addAnimation(const CAAnimationPtr& animation, const std::string& key) {
  if (!animation) return;
  if (weak_from_this().expired()) {
    qlog("<" + className() + "> is not held by a shared_ptr and cannot run animations");
    return;
  }
  // Later changes to the caller's object do not reach the running animation, and delegates are
  // handed this copy, not the object that was passed in.
  CAAnimationPtr copy = animation->copy();
  const double t = now();
  if (copy->beginTime() == 0) copy->setBeginTime(t);
  if (auto* basic = dynamic_cast<CABasicAnimation*>(copy.get())) {
    if (!basic->fromValue() && !basic->byValue()) {
      // Fixes the start at what is shown now. This has to precede stopEntry below, or the progress
      // of an animation being replaced under the same key would be lost from the start value.
      basic->setFromValue(presentationValueForKeyPath(basic->keyPath()));
    }
  }
  if (!key.empty()) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const CALayerAnimation& a) { return a.key == key; });
    // Keeps non-empty keys unique in the list; animations with an empty key pile up side by side.
    if (it != animations_.end()) stopEntry(static_cast<size_t>(it - animations_.begin()));
  }
  const uint64_t serial = nextSerial_++;
  animations_.push_back(CALayerAnimation{key, copy, copy->beginTime(), serial});

  std::weak_ptr<Object> weak = weak_from_this();
  std::weak_ptr<CAAnimationDelegate> delegate = copy->delegate();
  if (!delegate.expired()) {
    RunLoop::main().performAfter(copy->beginTime() - t, this, "animationDidStart:",
                                 [delegate, copy] {
                                   if (auto d = delegate.lock()) d->animationDidStart(*copy);
                                 });
  }
  RunLoop::main().performAfter(copy->beginTime() + copy->activeDuration() - t, this,
                               endSelector(serial), [weak, serial] {
                                 // The callback finds its entry by serial because indexes shift as
                                 // entries come and go. Locking the weak pointer also keeps the
                                 // layer alive while its delegate is being told.
                                 if (auto layer = weak.lock()) {
                                   static_cast<CALayer*>(layer.get())->animationDidEnd(serial);
                                 }
                               });
}

void CALayer::animationDidEnd(uint64_t serial) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](const CALayerAnimation& a) { return a.serial == serial; });
  // The entry may already be gone, in which case there is nothing to report.
  if (it == animations_.end()) return;
  CAAnimationPtr animation = it->animation;
  // The local pointer keeps the animation alive past the erase. Erasing before the delegate is
  // called lets it add or remove animations without upsetting this method. An animation that is
  // not removed stays listed, and its fill mode decides what it still shows.
  if (animation->isRemovedOnCompletion()) animations_.erase(it);
  if (auto delegate = animation->delegate()) delegate->animationDidStop(*animation, true);
}

void CALayer::stopEntry(size_t index) {
  // Copied because the erase below destroys the listed entry, whose serial, begin time and
  // animation are still needed. The index must be within the list.
  CALayerAnimation entry = animations_[index];
  animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
  RunLoop::main().cancelPerforms(this, endSelector(entry.serial));
  const double end = entry.beginTime + entry.animation->activeDuration();
  // An animation that already ran to its end (and was kept) has reported its stop.
  if (now() >= end) return;
  std::weak_ptr<CAAnimationDelegate> delegate = entry.animation->delegate();
  if (delegate.expired()) return;
  CAAnimationPtr animation = entry.animation;
  // The stop is reported from the run loop, not from inside the call that removed the animation,
  // so the delegate cannot change the list halfway through. With no target given, the report is
  // not tied to this layer's lifetime.
  RunLoop::main().performAfter(0, nullptr, [delegate, animation] {
    if (auto d = delegate.lock()) d->animationDidStop(*animation, false);
  });
}

CAAnimationPtr CALayer::animationForKey(std::string_view key) const {
  // An animation added without a key cannot be looked up, even by asking for the empty key.
  if (key.empty()) return nullptr;
  for (const auto& a : animations_) {
    // This is the layer's own running animation, not another copy.
    if (a.key == key) return a.animation;
  }
  return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& a : animations_) {
    if (!a.key.empty()) keys.push_back(a.key);
  }
  return keys;
}

void CALayer::removeAnimationForKey(std::string_view key) {
  if (key.empty()) return;
  for (size_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i].key == key) {
      stopEntry(i);
      // One match is enough since keys are unique, and the erase has shifted the indexes the loop
      // relies on.
      return;
    }
  }
}

// Takes keyless animations too, and works from the back so that no remaining entry has to move.
void CALayer::removeAllAnimations() {
  while (!animations_.empty()) stopEntry(animations_.size() - 1);
}

std::optional<AnimationValue> CALayer::presentationValueForKeyPath(std::string_view keyPath) const {
  std::optional<AnimationValue> value = valueForKeyPath(keyPath);
  if (!value) return std::nullopt;
  const double t = now();
  // Animations apply in the order they were added, each taking the result so far as its underlying
  // value. With a corner radius of 10, one animation now at 20 followed by an additive one now at
  // 5 shows 25. One that is outside its active time and not held by its fill mode is skipped.
  for (const auto& entry : animations_) {
    auto* property = dynamic_cast<const CAPropertyAnimation*>(entry.animation.get());
    if (!property || property->keyPath() != keyPath) continue;
    const auto progress = property->progressAt(t - entry.beginTime);
    if (!progress) continue;
    if (auto animated = property->valueAt(*progress, *value)) value = std::move(animated);
  }
  return value;
}

std::shared_ptr<CALayer> CALayer::presentationLayer() const {
  std::shared_ptr<CALayer> copy = makeCopy();
  // Set before any value is written, so that the setters used below neither start animations nor
  // reach the view code.
  copy->isPresentation_ = true;
  for (const auto& entry : animations_) {
    auto* property = dynamic_cast<const CAPropertyAnimation*>(entry.animation.get());
    if (!property) continue;
    // Several animations of one key path give the same combined value each time, so writing it
    // again changes nothing.
    if (auto value = presentationValueForKeyPath(property->keyPath())) {
      copy->setValueForKeyPath(property->keyPath(), *value);
    }
  }
  return copy;
}

std::shared_ptr<CALayer> CALayer::makeCopy() const {
  auto copy = std::make_shared<CALayer>();
  copyLayerValuesTo(*copy);
  return copy;
}

// Assigns the fields directly, bypassing the setters and their change reports. Tree links, the
// delegate view and running animations are left out. A new visible property has to be added here
// to appear in the presentation layer.
void CALayer::copyLayerValuesTo(CALayer& other) const {
  other.bounds_ = bounds_;
  other.position_ = position_;
  other.transform_ = transform_;
  other.opacity_ = opacity_;
  other.hidden_ = hidden_;
  other.masksToBounds_ = masksToBounds_;
  other.backgroundColor_ = backgroundColor_;
  other.cornerRadius_ = cornerRadius_;
  other.borderWidth_ = borderWidth_;
  other.borderColor_ = borderColor_;
  other.shadowColor_ = shadowColor_;
  other.shadowOpacity_ = shadowOpacity_;
  other.shadowOffset_ = shadowOffset_;
  other.shadowRadius_ = shadowRadius_;
  other.contentsScale_ = contentsScale_;
  other.name_ = name_;
}

// A layer counts as its own ancestor, which lets insertSublayer refuse both a layer put into
// itself and a cycle with a single check. Null gives false.
bool CALayer::isAncestorOf(const CALayer* layer) const {
  for (const CALayer* l = layer; l; l = l->superlayer_) {
    if (l == this) return true;
  }
  return false;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
  // The index lies past the end on purpose; insertSublayer cuts it back to the end of the list.
  insertSublayer(std::move(layer), sublayers_.size() + 1);
}

void CALayer::insertSublayer(std::shared_ptr<CALayer> layer, size_t index) {
  if (!layer) return;
  if (layer->isAncestorOf(this)) {
    qlog("A layer cannot become a sublayer of itself or of one of its sublayers");
    return;
  }
  auto keep = layer;
  if (layer->superlayer_) {
    if (layer->superlayer_ == this) {
      auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
      const size_t old = static_cast<size_t>(it - sublayers_.begin());
      // Removing the layer from a lower place moves the later ones down by one. With A, B, C,
      // moving A to index 2 becomes index 1 after the removal, giving B, A, C.
      if (old < index && index > 0) --index;
    }
    layer->removeFromSuperlayer();
  }
  // Clamped only after the removal, since that may have shortened this very list.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  layer->superlayer_ = this;
}

void CALayer::removeFromSuperlayer() {
  CALayer* parent = superlayer_;
  if (!parent) return;
  // Keeps this layer alive until it is unlinked.
  auto self = shared_from_this();
  auto& list = parent->sublayers_;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const auto& l) { return l.get() == this; }),
             list.end());
  // The erase may have dropped the last other reference, so this write relies on `self` still
  // holding the layer.
  superlayer_ = nullptr;
}

}  // namespace qimu
