/*
 * Builds a title button that draws its own arrow and flips it on each tap. The factory sets state,
 * font, title and colour, then registers the button's own toggle ahead of the caller's action. The
 * toggle only changes menuDown_ and asks for a redraw; drawRect picks the arrow image from that
 * flag and the theme.
 */
#include "kit/navigtion_title_button.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"

namespace qimu {
namespace {

UIColor defaultPadTitleColor() { return UIColor::colorWithWhite(0.4, 1.0); }

}  // namespace

std::shared_ptr<NavigtionTitleButton> NavigtionTitleButton::navigationTitleButtonWithString(
    const std::string& title, std::optional<UIColor> titleColor, bool status, TargetAction action) {
  auto button = std::make_shared<NavigtionTitleButton>(CGRectMake(0, 0, 320, 44));
  button->menuDown_ = status;
  button->titleLabel()->setTextAlignment(NSTextAlignment::Center);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  // The padded title and the font have to be in place before sizeToFit, which replaces the
  // starting 320 x 44 size with one that fits them.
  button->updateTitle(title);
  button->sizeToFit();
  button->updateTitleColor(std::move(titleColor));
  // The button stores this target, so a strong pointer in the closure would make the button own
  // itself and never be freed.
  std::weak_ptr<Object> weak = button->weak_from_this();
  button->addTarget(TargetAction(weak, "toggerSection:",
                                 [weak](const ObjectPtr& sender) {
                                   if (auto self = std::static_pointer_cast<NavigtionTitleButton>(
                                           weak.lock())) {
                                     self->toggerSection(sender);
                                   }
                                 }),
                    UIControlEventTouchUpInside);
  if (!action.isEmpty()) button->addTarget(std::move(action), UIControlEventTouchUpInside);
  return button;
}

void NavigtionTitleButton::setMenuDown(bool down) {
  menuDown_ = down;
  setNeedsDisplay();
}

void NavigtionTitleButton::toggerSection(const ObjectPtr& /*sender*/) { setMenuDown(!menuDown_); }

void NavigtionTitleButton::updateTitle(const std::string& title) {
  setTitle(paddedTitle(title), UIControlStateNormal);
}

// On a phone, passing no colour leaves the present title colour as it is.
void NavigtionTitleButton::updateTitleColor(std::optional<UIColor> color) {
  if (Utility::isiPad()) {
    setTitleColor(color ? *color : defaultPadTitleColor(), UIControlStateNormal);
  } else if (color) {
    setTitleColor(*color, UIControlStateNormal);
  }
}

void NavigtionTitleButton::drawRect(const CGRect& rect) {
  // The base class draws first, so the arrow lands on top, and a missing image still leaves the
  // button drawn.
  UIButton::drawRect(rect);
  const bool night = Settings::defaultSetting()->night();
  const char* name = menuDown_ ? (night ? "nav_title_down_nt.png" : "nav_title_down.png")
                               : (night ? "nav_title_up_nt.png" : "nav_title_up.png");
  std::optional<UIImage> arrow = imageNamed(name);
  if (!arrow) return;
  const double w = rect.size.width;
  const double h = rect.size.height;
  // In a 100 x 44 rect the 12 point arrow starts at x = 90 or 88, depending on the system version,
  // and at y = (44 - 12) / 2 = 16, centred vertically.
  const double x = Utility::IOSVersion70Late() ? w - 10 : w - 12;
  drawInRect(*arrow, CGRectMake(x, (h - 12) / 2, 12, 12));
}

}  // namespace qimu
