#pragma once
// NSString(UIStringDrawing): measuring a text in a font and drawing it into the current
// context in the context's fill colour (see text_layout.h for the line rules). Drawing
// without a current context draws nothing and answers the size the text would take.
#include <string>

#include "platform/graphics/drawing_operation.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_font.h"

namespace qimu {

// One line.
CGSize sizeWithFont(const std::string& self, const UIFont& font);
// Lines broken to the width, as many as fit the height.
CGSize sizeWithFont(const std::string& self, const UIFont& font, CGSize constrainedToSize,
                    NSLineBreakMode lineBreakMode);
// One line at most `width` wide.
CGSize sizeWithFont(const std::string& self, const UIFont& font, double forWidth,
                    NSLineBreakMode lineBreakMode);

CGSize drawAtPoint(const std::string& self, CGPoint point, const UIFont& font);
CGSize drawAtPoint(const std::string& self, CGPoint point, double forWidth, const UIFont& font,
                   NSLineBreakMode lineBreakMode);
CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font);
CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font,
                  NSLineBreakMode lineBreakMode);
CGSize drawInRect(const std::string& self, const CGRect& rect, const UIFont& font,
                  NSLineBreakMode lineBreakMode, NSTextAlignment alignment);

}  // namespace qimu
