/*
 * Answers string sizes from the text layout and passes drawing on to the current context. Each
 * draw looks that context up anew, and without one returns the size from the measuring overload
 * that follows the same line rule. The shorter drawInRect forms end in the longest one, so the
 * fallback for rectangles sits there alone.
 */
#include "platform/graphics/nsstring_drawing.h"

#include "platform/graphics/text_layout.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

CGSize sizeWithFont(const std::string& self, const UIFont& font) {
  return measureTextLine(self, font);
}

CGSize sizeWithFont(const std::string& self, const UIFont& font, CGSize constrainedToSize,
                    NSLineBreakMode lineBreakMode) {
  // A width or height of 0 or less means no limit, not an empty result. With a line height of 20,
  // a height of 50 fits two lines, and a height of 10 still gives one.
  return measureTextConstrained(self, font, constrainedToSize, lineBreakMode);
}

CGSize sizeWithFont(const std::string& self, const UIFont& font, double forWidth,
                    NSLineBreakMode lineBreakMode) {
  // A width of 0 or less gives width 0 but keeps the line's height.
  return measureTextLineForWidth(self, font, forWidth, lineBreakMode);
}

CGSize drawAtPoint(const std::string& self, CGPoint point, const UIFont& font) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return sizeWithFont(self, font);
  return context->drawTextAtPoint(self, point, font);
}

CGSize drawAtPoint(const std::string& self, CGPoint point, double forWidth, const UIFont& font,
                   NSLineBreakMode lineBreakMode) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return sizeWithFont(self, font, forWidth, lineBreakMode);
  return context->drawTextAtPointForWidth(self, point, forWidth, font, lineBreakMode);
}

CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font) {
  return drawInRect(self, rect, font, NSLineBreakMode::ByWordWrapping, NSTextAlignment::Left);
}

CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font,
                  NSLineBreakMode lineBreakMode) {
  return drawInRect(self, rect, font, lineBreakMode, NSTextAlignment::Left);
}

CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font,
                  NSLineBreakMode lineBreakMode, NSTextAlignment alignment) {
  CGContext* context = UIGraphicsGetCurrentContext();
  // Alignment is not passed on: measuring lays the text out left-aligned.
  if (!context) return sizeWithFont(self, font, rect.size, lineBreakMode);
  return context->drawTextInRect(self, rect, font, lineBreakMode, alignment);
}

}  // namespace qimu
