#include "kit/custom_header.h"

#include <numbers>

#include "engine/app/settings.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"

namespace qimu {

namespace {
constexpr const char* kArrowImage = "topic_btn_left.png";
}  // namespace

CustomHeader::CustomHeader(const CGRect& frame) : UIView(frame) {
  const Settings& settings = *Settings::defaultSetting();
  image_ = std::make_shared<UIImageView>(CGRectMake(8, 14, 12, 12));
  image_->setImage(imageNamed(kArrowImage));
  label_ = std::make_shared<UILabel>(
      CGRectMake(25, 0, frame.size.width - 5, frame.size.height));
  label_->setBackgroundColor(UIColor::clearColor());
  label_->setTextColor(settings.frontColor());
  setBackgroundColor(settings.backgroundColor2());
  addSubview(label_);
  addSubview(image_);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  // Made before the header is held by a shared_ptr: the action finds it through the
  // recogniser's view.
  UITapGestureRecognizer* recognizer = tap.get();
  tap->addTarget(TargetAction([recognizer](const ObjectPtr&) {
    if (auto* header = dynamic_cast<CustomHeader*>(recognizer->view())) header->onTap();
  }));
  addGestureRecognizer(tap);
}

CustomHeader::~CustomHeader() = default;

void CustomHeader::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  label_->setText(title_);
}

void CustomHeader::setCollapse(bool collapse) {
  image_->setTransform(collapse ? CGAffineTransformIdentity
                                : CGAffineTransformMakeRotation(std::numbers::pi / 2));
}

// A header is its own kind of receiver only so that it answers to what it sends; the tap's
// work is the delegate's.
void CustomHeader::headerTap(CustomHeader& /*header*/) {}

void CustomHeader::onTap() {
  std::shared_ptr<Object> target = delegate();
  if (auto* receiver = dynamic_cast<CustomHeaderDelegate*>(target.get())) receiver->headerTap(*this);
}

void CustomHeader::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const double w = rect.size.width;
  const double h = rect.size.height;
  context->setStrokeColor(UIColor::colorWithWhite(0.4, 0.5));
  context->setShouldAntialias(false);
  context->setLineDash(0, {2, 2});
  context->strokeLineSegments({CGPoint{20, h}, CGPoint{w - 20, h}});
}

}  // namespace qimu
