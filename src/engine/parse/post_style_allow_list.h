#pragma once
// The inline style and the classes a post's element may keep on the reader's page.
//
// A post's boxes stay in the post's own place: nothing may move a box off its place (position,
// transform, float, negative lengths), paint beyond it (shadows, outlines), or make a box
// bigger than the line or the post holding it. So a style keeps only declarations of an allow
// list, each value read as the browser reads it (numbers with their signs and units), and each
// length bounded for its property:
//  - font sizes up to 48px (36pt, 3rem); "em" and "%" only to shrink;
//  - line heights only as "normal" or a factor from 1.5 to 3 (a line at least as tall as its
//    glyphs, at every size, and inherited as a factor);
//  - padding and border widths of the top and bottom sides up to 4px on an inline box (they
//    reach over the lines above and below it), any side's up to 48px otherwise;
//  - margins, indents and spacing up to 48px, widths up to 100% or 1000px.
// A style that could load or bind anything or hide behind escapes and comments goes whole.
// The attributes that size an element are bounded as the style lengths they stand for: a width
// up to 100% or 1000px, a height up to 1000px, a border, a table's cell padding and spacing and
// a rule's thickness up to 48px.
//
// A class is the page's too: the thread page's style sheet places some of its own classes
// absolutely. The classes the site's posts use that the page leaves alone stay as they are;
// any other is given the "post-" prefix, which no rule of the page names, so it keeps its
// text (the parser finds a post's blocks by part of their class) and loses the page's rules.
#include <optional>
#include <string>
#include <string_view>

namespace qimu {

// The style an element (lower-case name) of a post keeps of `style`: the declarations it may
// set, as written; nothing when none is left or the style holds anything refused outright.
std::optional<std::string> keptPostStyle(std::string_view element, std::string_view style);

// Whether a post's element (lower-case name) keeps the value of an attribute (lower-case name)
// that gives it a size: a number as the browser reads it (spaces before it skipped, anything
// after it ignored) within the bound of its length, or a value without a digit, which gives no
// size. True for an attribute that gives none.
bool keptPostSizeAttribute(std::string_view element, std::string_view attribute,
                           std::string_view value);

// The class attribute a post's element keeps: each class the page leaves alone as it is, any
// other with the "post-" prefix, one space between them.
std::string keptPostClasses(std::string_view classes);

// The prefix a post's classes get.
inline constexpr std::string_view kPostClassPrefix = "post-";

}  // namespace qimu
