#include "platform/ui/ca_layer.h"

#include <algorithm>

#include "platform/foundation/log.h"

namespace qimu {

CALayer::~CALayer() {
  for (const auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

CGRect CALayer::frame() const {
  const CGRect centred = CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2,
                                    bounds_.size.width, bounds_.size.height);
  const CGRect turned = CGAffineTransformIsIdentity(transform_)
                            ? centred
                            : CGRectApplyAffineTransform(centred, transform_);
  return CGRectOffset(turned, position_.x, position_.y);
}

void CALayer::setFrame(const CGRect& frame) {
  const CGRect f = CGRectStandardize(frame);
  position_ = CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f));
  bounds_.size = f.size;
}

void CALayer::setOpacity(double opacity) { opacity_ = std::clamp(opacity, 0.0, 1.0); }

void CALayer::setShadowOpacity(double opacity) {
  shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
}

bool CALayer::isAncestorOf(const CALayer* layer) const {
  for (const CALayer* l = layer; l; l = l->superlayer_) {
    if (l == this) return true;
  }
  return false;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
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
      if (old < index && index > 0) --index;
    }
    layer->removeFromSuperlayer();
  }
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
  superlayer_ = nullptr;
}

}  // namespace qimu
