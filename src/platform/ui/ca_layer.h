#pragma once
// A layer: the rectangle a view draws into, with what the view itself does not describe
// (rounded corners, a border, a shadow, clipping of sublayers) and the sublayers added to it.
// Every view owns one (UIView::layer()); the view's geometry, opacity, visibility,
// background and clipping live in its layer, so both sides always agree.
//
// Geometry: the layer's position is the centre of its frame in the superlayer (the anchor is
// the middle), its bounds give its own coordinates, and its transform turns it about its
// position. The sublayers of a view's layer are the layers added to it, drawn above the
// view's own content and below its subviews. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"

namespace qimu {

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
  void setBounds(const CGRect& bounds) { bounds_ = bounds; }
  CGPoint position() const { return position_; }
  void setPosition(CGPoint position) { position_ = position; }
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const CGAffineTransform& t) { transform_ = t; }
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
  void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = std::move(color); }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  // Opaque black unless set.
  const std::optional<UIColor>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<UIColor> color) { borderColor_ = std::move(color); }

  // The shadow: none while its opacity is 0 (the default); opaque black, offset (0, -3),
  // radius 3 unless set.
  const std::optional<UIColor>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<UIColor> color) { shadowColor_ = std::move(color); }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }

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

 private:
  bool isAncestorOf(const CALayer* layer) const;

  CGRect bounds_;
  CGPoint position_;
  CGAffineTransform transform_;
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
};

}  // namespace qimu
