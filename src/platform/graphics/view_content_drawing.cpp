/*
 * Paints the built-in look of the standard views: bars, labels, pictures, text fields and
 * controls. One entry point saves the context's state, picks the painter by the view's class and
 * restores the state afterwards. The painters only read from the view and draw in its bounds'
 * coordinates, using the view's own pictures and colours where set and fixed defaults otherwise.
 * Later drawing covers earlier drawing, so backgrounds come first and thumbs or text last.
 * Pictures are placed by a content mode function that is also usable from outside.
 */
#include "platform/graphics/view_content_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/text_layout.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_page_control.h"
#include "platform/ui/ui_progress_view.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_toolbar.h"

namespace qimu {
namespace {

UIColor platformTint() { return UIColor(0.0, 122.0 / 255.0, 1.0, 1.0); }
UIColor hairline() { return UIColor(0.0, 0.3); }
UIColor lightBar() { return UIColor(247.0 / 255.0, 1.0); }
UIColor placeholderGrey() { return UIColor(0.7, 1.0); }

// ---- bars ----

// A bar's background: its picture, else its bar tint, else the style's colour; then the
// hairline on the edge towards the content (its shadow picture when it has one).
void drawBar(CGContext& context, const CGRect& bounds, const std::optional<UIImage>& background,
             const std::optional<UIColor>& barTint, bool black,
             const std::optional<UIImage>& shadow, bool hairlineAtBottom) {
  if (background) {
    context.drawUIImage(bounds, *background);
  } else {
    context.setFillColor(barTint ? *barTint : (black ? UIColor::blackColor() : lightBar()));
    context.fillRect(bounds);
  }
  // A shadow picture lies outside the bounds: for a bar from 0 to 44 and a picture 3 high it
  // covers 44 to 47 below, or -3 to 0 above.
  if (shadow) {
    const double height = shadow->size().height;
    // A picture with no area draws nothing, yet the return below still skips the hairline, so an
    // empty shadow picture removes the line altogether.
    if (height > 0 && shadow->size().width > 0) {
      context.drawUIImage(
          CGRectMake(bounds.origin.x,
                     hairlineAtBottom ? CGRectGetMaxY(bounds) : bounds.origin.y - height,
                     bounds.size.width, height),
          *shadow);
    }
    return;
  }
  context.setFillColor(hairline());
  // Unlike the shadow picture, the hairline stays inside the bounds: for a bar ending at 44 it
  // covers 43.5 to 44.
  context.fillRect(CGRectMake(bounds.origin.x,
                              hairlineAtBottom ? CGRectGetMaxY(bounds) - 0.5 : bounds.origin.y,
                              bounds.size.width, 0.5));
}

void drawNavigationBar(const UINavigationBar& bar, CGContext& context) {
  // Every style other than Default gets the black background, unless a picture or bar tint takes
  // its place. The last argument puts the line at the bottom.
  drawBar(context, bar.bounds(), bar.backgroundImageForBarMetrics(UIBarMetrics::Default),
          bar.barTintColor(), bar.barStyle() != UIBarStyle::Default, bar.shadowImage(), true);
}

void drawToolbar(const UIToolbar& bar, CGContext& context) {
  // Passes no background picture and no shadow, so a toolbar gets a plain colour and a hairline
  // along its top.
  drawBar(context, bar.bounds(), std::nullopt, bar.barTintColor(),
          bar.barStyle() != UIBarStyle::Default, std::nullopt, false);
}

void drawTabBar(const UITabBar& bar, CGContext& context) {
  drawBar(context, bar.bounds(), bar.backgroundImage(), bar.barTintColor(),
          bar.barStyle() != UIBarStyle::Default, bar.shadowImage(), false);
  // Drawn after the background so that the indicator lies on top of it.
  const auto indicator = bar.selectionIndicatorImage();
  const auto selected = bar.selectedItem();
  if (!indicator || !selected) return;
  for (const auto& view : bar.itemViews()) {
    // The view must be a direct child of this bar, because its frame is used as a rectangle in the
    // bar's own coordinates.
    if (view->item() == selected && view->superview() == &bar) {
      context.drawUIImage(view->frame(), *indicator);
    }
  }
}

void drawSearchBar(const UISearchBar& bar, CGContext& context) {
  drawBar(context, bar.bounds(), bar.backgroundImage(), bar.barTintColor(),
          bar.barStyle() != UIBarStyle::Default, std::nullopt, true);
}

// ---- text and pictures ----

void drawLabel(const UILabel& label, CGContext& context) {
  const auto& text = label.text();
  if (!text || text->empty()) return;
  // The label decides where the text sits within its bounds, given its line limit. An empty
  // rectangle means there is nothing to draw.
  const CGRect rect = label.textRectForBounds(label.bounds(), label.numberOfLines());
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  context.saveGState();
  if (const auto& shadow = label.shadowColor()) {
    // Set before the text so that drawing the text casts it. The blur of 0 gives a sharp copy, and
    // the restore below keeps the shadow off later drawing.
    context.setShadowWithColor(label.shadowOffset(), 0, *shadow);
  }
  context.setFillColor(label.currentTextColor());
  context.drawTextInRect(*text, rect, label.fittedFont(), label.lineBreakMode(),
                         label.textAlignment());
  context.restoreGState();
}

void drawImageView(const UIImageView& view, CGContext& context) {
  const auto image = view.displayedImage();
  if (!image) return;
  const CGSize size = image->size();
  // Keeps pictures without an area away from the content mode scaling and the drawing call.
  if (size.width <= 0 || size.height <= 0) return;
  context.drawUIImage(contentModeRect(size, view.bounds(), view.contentMode()), *image);
}

void drawTextField(const UITextField& field, CGContext& context) {
  const CGRect b = field.bounds();
  // Space kept between the bounds and the text on every side. It stays 0 for a field without a
  // border.
  double pad = 0;
  switch (field.borderStyle()) {
    case UITextBorderStyle::None: {
      // The disabled picture is used only when the field is disabled and has one; otherwise the
      // normal background serves both states.
      const auto& background = field.isEnabled() || !field.disabledBackground()
                                   ? field.background()
                                   : field.disabledBackground();
      if (background) context.drawUIImage(b, *background);
      break;
    }
    case UITextBorderStyle::Line:
      context.setStrokeColor(UIColor::blackColor());
      context.setLineWidth(1);
      // A stroke is centred on its path, so insetting by half of the 1 point line keeps the whole
      // line inside the bounds.
      context.strokeRect(CGRectInset(b, 0.5, 0.5));
      pad = 2;
      break;
    case UITextBorderStyle::Bezel:
      context.setStrokeColor(UIColor(0.5, 1.0));
      context.setLineWidth(1);
      context.strokeRect(CGRectInset(b, 0.5, 0.5));
      // A darker row painted over the top edge of the grey frame gives the sunken look.
      context.setFillColor(UIColor(0.3, 1.0));
      context.fillRect(CGRectMake(b.origin.x, b.origin.y, b.size.width, 1));
      pad = 2;
      break;
    case UITextBorderStyle::RoundedRect: {
      CGPath path;
      path.addRoundedRect(CGRectInset(b, 0.5, 0.5), UIRectCornerAllCorners, CGSize{5, 5});
      context.setFillColor(UIColor::whiteColor());
      context.beginPath();
      context.addPath(path);
      context.fillPath();
      context.setStrokeColor(UIColor(0.8, 1.0));
      context.setLineWidth(1);
      // Filling uses up the context's current path, so the path is added again for the outline.
      context.beginPath();
      context.addPath(path);
      context.strokePath();
      pad = 6;
      break;
    }
  }
  // The stored text decides the colour, while the displayed text decides whether anything is
  // drawn, since the two can differ.
  const bool placeholder = field.text().empty();
  const std::string shown = field.displayedText();
  if (shown.empty()) return;
  CGRect room = CGRectInset(b, pad, pad);
  // Side views count only while they are children of the field. With bounds 200 wide and a pad of
  // 6, the room runs from 6 to 194; a left view ending at 30 leaves 30 to 194, and a right view
  // starting at 170 cuts the width to 140.
  if (const auto& left = field.leftView(); left && left->superview() == &field) {
    const double edge = CGRectGetMaxX(left->frame());
    // The width must shrink before the origin moves, because the amount taken off is measured from
    // the old origin.
    room.size.width -= std::max(0.0, edge - room.origin.x);
    room.origin.x = std::max(room.origin.x, edge);
  }
  if (const auto& right = field.rightView(); right && right->superview() == &field) {
    room.size.width = std::min(room.size.width, right->frame().origin.x - room.origin.x);
  }
  // Wide side views can bring the width to zero or below, in which case there is no place for
  // text.
  if (room.size.width <= 0 || room.size.height <= 0) return;
  const double line = fontMetrics(field.font()).lineHeight;
  // One line, centred vertically: in a room 28 high, a line of 18 starts 5 below the top of the
  // room.
  const CGRect rect = CGRectMake(room.origin.x, room.origin.y + (room.size.height - line) / 2,
                                 room.size.width, std::min(line, room.size.height));
  context.saveGState();
  // Keeps glyphs out of the padding and the side views.
  context.clipToRect(room);
  context.setFillColor(placeholder ? placeholderGrey()
                                   : field.textColor().value_or(UIColor::blackColor()));
  context.drawTextInRect(shown, rect, field.font(), NSLineBreakMode::ByTruncatingTail,
                         field.textAlignment());
  context.restoreGState();
}

// ---- controls ----

void fillRounded(CGContext& context, const CGRect& rect, double radius) {
  CGPath path;
  path.addRoundedRect(rect, UIRectCornerAllCorners, CGSize{radius, radius});
  context.beginPath();
  context.addPath(path);
  context.fillPath();
}

void strokeRounded(CGContext& context, const CGRect& rect, double radius) {
  CGPath path;
  path.addRoundedRect(rect, UIRectCornerAllCorners, CGSize{radius, radius});
  context.beginPath();
  context.addPath(path);
  context.strokePath();
}

void drawSwitch(const UISwitch& control, CGContext& context) {
  const CGRect b = control.bounds();
  // Half the height as corner radius makes the ends full semicircles.
  const double radius = b.size.height / 2;
  if (control.isOn()) {
    context.setFillColor(control.onTintColor().value_or(UIColor(76.0 / 255, 217.0 / 255, 100.0 / 255, 1)));
    fillRounded(context, b, radius);
  } else {
    context.setFillColor(UIColor::whiteColor());
    fillRounded(context, b, radius);
    context.setStrokeColor(UIColor(0.9, 1.0));
    context.setLineWidth(1.5);
    // The inset is half the line width and the radius shrinks by the same amount, so the outer
    // edge of the stroke follows the filled shape. At a height of 31 the radii are 15.5 and 14.75.
    strokeRounded(context, CGRectInset(b, 0.75, 0.75), radius - 0.75);
  }
  // The thumb keeps 2 points clear of the edge. In bounds of 51 by 31 it is 27 across, starting at
  // 2 when off and at 51 - 2 - 27 = 22 when on.
  const double thumb = b.size.height - 4;
  const double x = control.isOn() ? CGRectGetMaxX(b) - 2 - thumb : b.origin.x + 2;
  context.saveGState();
  // Saved and restored around the thumb alone, so that the shadow does not apply to anything drawn
  // afterwards.
  context.setShadowWithColor(CGSize{0, 2}, 2, UIColor(0.0, 0.3));
  context.setFillColor(control.thumbTintColor().value_or(UIColor::whiteColor()));
  context.fillEllipseInRect(CGRectMake(x, b.origin.y + 2, thumb, thumb));
  context.restoreGState();
}

void drawSegmentedControl(const UISegmentedControl& control, CGContext& context) {
  const UIColor tint = control.tintColor().value_or(platformTint());
  const auto frames = control.segmentFrames();
  const CGRect b = control.bounds();
  context.saveGState();
  CGPath outline;
  outline.addRoundedRect(CGRectInset(b, 0.5, 0.5), UIRectCornerAllCorners, CGSize{4, 4});
  context.beginPath();
  context.addPath(outline);
  // Clipping to the outline cuts the square corners of the first and last segments to the rounded
  // shape.
  context.clip();
  const long selected = control.selectedSegmentIndex();
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool on = static_cast<long>(i) == selected;
    if (on) {
      context.setFillColor(tint);
      context.fillRect(frames[i]);
    }
    // The divider is 1 point wide and centred on the boundary between two segments, so the first
    // segment needs none. It is drawn after the preceding segment's fill, which would otherwise
    // cover half of it.
    if (i > 0) {
      context.setFillColor(tint);
      context.fillRect(CGRectMake(frames[i].origin.x - 0.5, b.origin.y, 1, b.size.height));
    }
    const long index = static_cast<long>(i);
    // A picture takes precedence over a title for the same segment.
    if (auto image = control.imageForSegmentAtIndex(index)) {
      context.drawUIImage(contentModeRect(image->size(), frames[i], UIViewContentMode::Center),
                          *image);
    } else if (auto title = control.titleForSegmentAtIndex(index)) {
      const UIFont font = UIFont::systemFontOfSize(13);
      const double line = fontMetrics(font).lineHeight;
      // White on the selected segment, because that segment is already filled with the tint.
      context.setFillColor(on ? UIColor::whiteColor() : tint);
      context.drawTextInRect(*title,
                             CGRectMake(frames[i].origin.x + 4,
                                        frames[i].origin.y + (frames[i].size.height - line) / 2,
                                        std::max(0.0, frames[i].size.width - 8), line),
                             font, NSLineBreakMode::ByTruncatingTail, NSTextAlignment::Center);
    }
  }
  // Lifts the clip before the outline is stroked. The line is centred on the clip's edge, so its
  // outer half would be cut off otherwise.
  context.restoreGState();
  context.setStrokeColor(tint);
  context.setLineWidth(1);
  context.beginPath();
  context.addPath(outline);
  context.strokePath();
}

void drawPageControl(const UIPageControl& control, CGContext& context) {
  if (!control.showsDots()) return;
  constexpr double kDot = 7;
  constexpr double kPitch = 16;
  const CGRect b = control.bounds();
  const long pages = control.numberOfPages();
  // The pitch runs from one dot's left edge to the next, so the last dot adds only its own width.
  // Three pages take 7 + 2 * 16 = 39 points; in bounds 100 wide the dots start at 30.5, 46.5 and
  // 62.5.
  const double width = kDot + kPitch * static_cast<double>(pages - 1);
  const double x0 = b.origin.x + (b.size.width - width) / 2;
  const double y = b.origin.y + (b.size.height - kDot) / 2;
  for (long i = 0; i < pages; ++i) {
    // Follows the page the control is showing, as reported by the control itself.
    const bool current = i == control.displayedPage();
    context.setFillColor(current ? control.currentPageIndicatorTintColor().value_or(UIColor::whiteColor())
                                 : control.pageIndicatorTintColor().value_or(UIColor(1.0, 0.2)));
    context.fillEllipseInRect(CGRectMake(x0 + kPitch * static_cast<double>(i), y, kDot, kDot));
  }
}

void drawProgressView(const UIProgressView& view, CGContext& context) {
  const CGRect b = view.bounds();
  // The control works out how much of the bar is filled; only the painting happens here.
  const CGRect filled = view.filledRect();
  if (const auto& track = view.trackImage()) {
    context.drawUIImage(b, *track);
  } else {
    context.setFillColor(view.trackTintColor().value_or(UIColor(183.0 / 255, 1.0)));
    context.fillRect(b);
  }
  // With no progress only the track is visible, and no picture is drawn into an empty rectangle.
  if (filled.size.width <= 0) return;
  if (const auto& progress = view.progressImage()) {
    context.drawUIImage(filled, *progress);
  } else {
    context.setFillColor(view.progressTintColor().value_or(platformTint()));
    context.fillRect(filled);
  }
}

void drawActivityIndicator(const UIActivityIndicatorView& view, CGContext& context) {
  // A stopped indicator is still drawn when it is not set to hide.
  if (!view.isAnimating() && view.hidesWhenStopped()) return;
  const CGRect b = view.bounds();
  const auto style = view.activityIndicatorViewStyle();
  // 37 points for the large style and 20 for the others, reduced to the shorter side when the
  // bounds are smaller.
  const double size = std::min({b.size.width, b.size.height,
                                style == UIActivityIndicatorViewStyle::WhiteLarge ? 37.0 : 20.0});
  const UIColor color = view.color().value_or(
      style == UIActivityIndicatorViewStyle::Gray ? UIColor(0.5, 1.0) : UIColor::whiteColor());
  const CGPoint c = {CGRectGetMidX(b), CGRectGetMidY(b)};
  const double outer = size / 2;
  const double inner = outer / 2;
  context.saveGState();
  context.setLineWidth(std::max(1.0, size / 10));
  context.setLineCap(CGLineCap::Round);
  // Twelve spokes fading round the circle.
  for (int i = 0; i < 12; ++i) {
    // Subtracting a quarter turn puts the first spoke at the top. With y growing downwards the
    // spokes then go clockwise: spoke 3 has angle 0 and points right.
    const double angle = 2 * std::numbers::pi * i / 12.0 - std::numbers::pi / 2;
    // Opacity falls by a sixteenth per spoke, from the full alpha for the first to 5/16 of it for
    // the last, so none vanishes entirely.
    context.setStrokeColor(color.colorWithAlphaComponent(color.alpha() * (1.0 - i / 16.0)));
    context.beginPath();
    context.moveToPoint(c.x + inner * std::cos(angle), c.y + inner * std::sin(angle));
    context.addLineToPoint(c.x + (outer - size / 20) * std::cos(angle),
                           c.y + (outer - size / 20) * std::sin(angle));
    context.strokePath();
  }
  context.restoreGState();
}

void drawSlider(const UISlider& slider, CGContext& context) {
  const CGRect b = slider.bounds();
  // `left` and `right` bound the space for the track. Each end picture, drawn at its own size and
  // centred vertically, narrows it by its width and a gap of 4 points.
  double left = b.origin.x;
  double right = CGRectGetMaxX(b);
  if (const auto& image = slider.minimumValueImage()) {
    const CGSize s = image->size();
    context.drawUIImage(CGRectMake(left, CGRectGetMidY(b) - s.height / 2, s.width, s.height), *image);
    left += s.width + 4;
  }
  if (const auto& image = slider.maximumValueImage()) {
    const CGSize s = image->size();
    // Moved before drawing, because the picture's left edge is needed; the gap is taken off
    // afterwards.
    right -= s.width;
    context.drawUIImage(CGRectMake(right, CGRectGetMidY(b) - s.height / 2, s.width, s.height), *image);
    right -= 4;
  }
  const auto thumbImage = slider.thumbImageForState(slider.state());
  // Without a picture for the current state, the thumb is a circle 28 points across.
  const CGSize thumb = thumbImage ? thumbImage->size() : CGSize{28, 28};
  const double span = slider.maximumValue() - slider.minimumValue();
  // An empty or reversed range would divide by zero or turn the direction round, so the thumb then
  // rests at the minimum end. Values outside the range are held at the nearer end.
  const double fraction =
      span > 0 ? std::clamp((slider.value() - slider.minimumValue()) / span, 0.0, 1.0) : 0.0;
  // The thumb's left edge moves over the space less its own width, so the thumb stays between the
  // ends. With 200 points and a thumb of 28 the travel is 172; halfway puts the edge at 86 and the
  // centre at 100.
  const double travel = std::max(0.0, right - left - thumb.width);
  const double thumbX = left + travel * fraction;
  const double trackY = CGRectGetMidY(b) - 1;
  context.setFillColor(slider.minimumTrackTintColor().value_or(platformTint()));
  // The two track colours meet under the thumb's centre, and the thumb is painted last to cover
  // the join.
  context.fillRect(CGRectMake(left, trackY, thumbX + thumb.width / 2 - left, 2));
  context.setFillColor(slider.maximumTrackTintColor().value_or(UIColor(183.0 / 255, 1.0)));
  // Stops at 0 when the space is narrower than the thumb and its centre lies past the right end.
  context.fillRect(CGRectMake(thumbX + thumb.width / 2, trackY,
                              std::max(0.0, right - thumbX - thumb.width / 2), 2));
  const CGRect thumbRect =
      CGRectMake(thumbX, CGRectGetMidY(b) - thumb.height / 2, thumb.width, thumb.height);
  if (thumbImage) {
    context.drawUIImage(thumbRect, *thumbImage);
    // A thumb picture is drawn as it is; only the built-in circle gets a drop shadow.
    return;
  }
  context.saveGState();
  context.setShadowWithColor(CGSize{0, 2}, 2, UIColor(0.0, 0.3));
  context.setFillColor(UIColor::whiteColor());
  context.fillEllipseInRect(thumbRect);
  context.restoreGState();
}

}  // namespace

// Answers where a picture of the given size goes within `b`. Apart from the scaling modes the size
// is kept, so a picture larger than the bounds reaches past them; nothing is clipped here.
CGRect contentModeRect(CGSize size, const CGRect& b, UIViewContentMode mode) {
  const double w = size.width, h = size.height;
  const double left = b.origin.x, top = b.origin.y;
  // These offsets turn negative when the picture is larger, which makes it overhang equally on
  // both sides.
  const double midX = left + (b.size.width - w) / 2, midY = top + (b.size.height - h) / 2;
  const double right = CGRectGetMaxX(b) - w, bottom = CGRectGetMaxY(b) - h;
  switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw:
      return b;
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill: {
      // Without an area there is no ratio to keep, and the divisions below would be by zero.
      if (w <= 0 || h <= 0) return b;
      const double sx = b.size.width / w, sy = b.size.height / h;
      // The smaller factor fits the whole picture in, the larger covers the bounds. For 100 by 50
      // in 200 by 200 the factors are 2 and 4: fitting gives 200 by 100 at (0, 50), filling gives
      // 400 by 200 at (-100, 0).
      const double s = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return CGRectMake(left + (b.size.width - w * s) / 2, top + (b.size.height - h * s) / 2,
                        w * s, h * s);
    }
    case UIViewContentMode::Center: return CGRectMake(midX, midY, w, h);
    case UIViewContentMode::Top: return CGRectMake(midX, top, w, h);
    case UIViewContentMode::Bottom: return CGRectMake(midX, bottom, w, h);
    case UIViewContentMode::Left: return CGRectMake(left, midY, w, h);
    case UIViewContentMode::Right: return CGRectMake(right, midY, w, h);
    case UIViewContentMode::TopLeft: return CGRectMake(left, top, w, h);
    case UIViewContentMode::TopRight: return CGRectMake(right, top, w, h);
    case UIViewContentMode::BottomLeft: return CGRectMake(left, bottom, w, h);
    case UIViewContentMode::BottomRight: return CGRectMake(right, bottom, w, h);
  }
  // Reached only by a value that is not one of the listed modes; it is treated like ScaleToFill.
  return b;
}

// The casts also match subclasses, and the first match wins, so a class derived from another one
// listed here has to be tested before its base. A view of no listed class draws nothing.
void drawViewContent(UIView& view, CGContext& context) {
  // Several painters set colours and line widths without saving first, so this pair is what keeps
  // their changes from reaching the caller's drawing.
  context.saveGState();
  if (auto* label = dynamic_cast<UILabel*>(&view)) {
    drawLabel(*label, context);
  } else if (auto* image = dynamic_cast<UIImageView*>(&view)) {
    drawImageView(*image, context);
  } else if (auto* field = dynamic_cast<UITextField*>(&view)) {
    drawTextField(*field, context);
  } else if (auto* control = dynamic_cast<UISwitch*>(&view)) {
    drawSwitch(*control, context);
  } else if (auto* segments = dynamic_cast<UISegmentedControl*>(&view)) {
    drawSegmentedControl(*segments, context);
  } else if (auto* pages = dynamic_cast<UIPageControl*>(&view)) {
    drawPageControl(*pages, context);
  } else if (auto* progress = dynamic_cast<UIProgressView*>(&view)) {
    drawProgressView(*progress, context);
  } else if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&view)) {
    drawActivityIndicator(*spinner, context);
  } else if (auto* slider = dynamic_cast<UISlider*>(&view)) {
    drawSlider(*slider, context);
  } else if (auto* navigationBar = dynamic_cast<UINavigationBar*>(&view)) {
    drawNavigationBar(*navigationBar, context);
  } else if (auto* toolbar = dynamic_cast<UIToolbar*>(&view)) {
    drawToolbar(*toolbar, context);
  } else if (auto* tabBar = dynamic_cast<UITabBar*>(&view)) {
    drawTabBar(*tabBar, context);
  } else if (auto* searchBar = dynamic_cast<UISearchBar*>(&view)) {
    drawSearchBar(*searchBar, context);
  }
  context.restoreGState();
}

}  // namespace qimu
