#include "engine/parse/post_style_allow_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

#include "platform/foundation/ascii_text.h"

namespace qimu {
namespace {

bool styleListed(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Inline style: anything that can load a resource, run script, bind behaviour or hide itself
// behind escapes and comments takes the whole attribute with it.
bool styleRefused(std::string_view lower) {
  constexpr std::array<std::string_view, 10> kRefused = {
      "url(", "expression", "@import", "behavior", "binding", "javascript",
      "position", "\\", "/*", "image("};
  for (std::string_view bad : kRefused) {
    if (lower.find(bad) != std::string_view::npos) return true;
  }
  return false;
}

// One token of a declaration's value, read as the browser reads it.
struct ValueToken {
  enum class Kind { word, number, hash, quoted, function, close, comma, slash };
  Kind kind;
  std::string_view text;  // a word's or function's name, a hash's name, a number's unit
  double number = 0;
  bool negative = false;
};

bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-'; }

unsigned char byteAt(std::string_view text, size_t at) {
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
}

// Whether a name (a word, a unit) starts at `at`: a letter, or a dash before a letter. (A name
// of two dashes names a custom property, which no value of a post's uses.)
bool nameStartsAt(std::string_view text, size_t at) {
  const unsigned char c = byteAt(text, at);
  if (isNameStart(c)) return true;
  return c == '-' && isNameStart(byteAt(text, at + 1));
}

// Whether a number starts at `at`: digits, a point before a digit, either after a sign.
bool numberStartsAt(std::string_view text, size_t at) {
  size_t i = at;
  if (byteAt(text, i) == '+' || byteAt(text, i) == '-') ++i;
  if (std::isdigit(byteAt(text, i))) return true;
  return byteAt(text, i) == '.' && std::isdigit(byteAt(text, i + 1));
}

size_t nameEnd(std::string_view text, size_t at) {
  while (at < text.size() && isNameChar(byteAt(text, at))) ++at;
  return at;
}

// The number of digits, with a fraction when a point and a digit follow them, at `at`; moves
// `at` past it.
double unsignedNumberAt(std::string_view text, size_t& at) {
  double whole = 0;
  while (std::isdigit(byteAt(text, at))) whole = whole * 10 + (text[at++] - '0');
  if (byteAt(text, at) == '.' && std::isdigit(byteAt(text, at + 1))) {
    double scale = 0.1;
    for (++at; std::isdigit(byteAt(text, at)); ++at, scale /= 10) whole += (text[at] - '0') * scale;
  }
  return whole;
}

// The tokens of a (lower-case) value; nothing when it holds anything else (a bracket, a
// semicolon's stand-ins, a quote left open, a line break in a quoted name ...). A minus sign
// starting a number makes it negative wherever it stands: "0-300px" is "0" and "-300px".
std::optional<std::vector<ValueToken>> valueTokens(std::string_view value) {
  std::vector<ValueToken> tokens;
  size_t i = 0;
  while (i < value.size()) {
    const unsigned char c = byteAt(value, i);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      ++i;
    } else if (c == ',' || c == '/' || c == ')') {
      tokens.push_back({c == ',' ? ValueToken::Kind::comma
                                 : c == '/' ? ValueToken::Kind::slash : ValueToken::Kind::close,
                        value.substr(i, 1)});
      ++i;
    } else if (c == '"' || c == '\'') {
      const size_t close = value.find(static_cast<char>(c), i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view inside = value.substr(i + 1, close - i - 1);
      if (inside.find_first_of("\n\r\f") != std::string_view::npos) return std::nullopt;
      tokens.push_back({ValueToken::Kind::quoted, inside});
      i = close + 1;
    } else if (c == '#') {
      const size_t end = nameEnd(value, i + 1);
      tokens.push_back({ValueToken::Kind::hash, value.substr(i + 1, end - i - 1)});
      i = end;
    } else if (numberStartsAt(value, i)) {
      ValueToken token{ValueToken::Kind::number, {}};
      if (c == '+' || c == '-') {
        token.negative = c == '-';
        ++i;
      }
      token.number = unsignedNumberAt(value, i);
      if (byteAt(value, i) == '%') {
        token.text = value.substr(i, 1);
        ++i;
      } else if (nameStartsAt(value, i)) {
        const size_t end = nameEnd(value, i);
        token.text = value.substr(i, end - i);
        i = end;
      }
      tokens.push_back(token);
    } else if (nameStartsAt(value, i)) {
      const size_t end = nameEnd(value, i);
      const bool function = byteAt(value, end) == '(';
      tokens.push_back({function ? ValueToken::Kind::function : ValueToken::Kind::word,
                        value.substr(i, end - i)});
      i = end + (function ? 1 : 0);
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

// How long a length of a property may be: in CSS pixels, and as a percentage (0: none).
struct LengthBound {
  double pixels;
  double percent;
};

constexpr LengthBound kSpacingBound = {48, 0};
constexpr LengthBound kInlineEdgeBound = {4, 0};
constexpr LengthBound kWidthBound = {1000, 100};
constexpr LengthBound kHeightBound = {1000, 0};
constexpr LengthBound kRadiusBound = {48, 50};

// A length within its bound: not negative, in a unit of a fixed size or of the font's, no
// longer than the bound. A number without a unit is a length only when it is 0.
bool lengthWithin(const ValueToken& token, LengthBound bound) {
  if (token.kind != ValueToken::Kind::number || token.negative) return false;
  if (token.text.empty()) return token.number == 0;
  if (token.text == "%") return token.number <= bound.percent;
  struct Unit {
    std::string_view name;
    double pixels;
  };
  constexpr Unit kUnits[] = {{"px", 1}, {"pt", 4.0 / 3}, {"pc", 16}, {"em", 16}, {"rem", 16},
                             {"ex", 8}, {"ch", 8}};
  for (const Unit& unit : kUnits) {
    if (unit.name == token.text) return token.number * unit.pixels <= bound.pixels;
  }
  return false;
}

// The attributes that give an element of a post a size, with the bound of the length each
// stands for (on every element that has it, but for the one element named).
struct SizeAttribute {
  std::string_view element;
  std::string_view attribute;
  LengthBound bound;
};

constexpr SizeAttribute kSizeAttributes[] = {
    {"", "width", kWidthBound},
    {"", "height", kHeightBound},
    {"", "border", kSpacingBound},
    {"", "cellpadding", kSpacingBound},
    {"", "cellspacing", kSpacingBound},
    {"hr", "size", kSpacingBound},  // a rule's thickness (a font's size is a step from 1 to 7)
};

// Whether a size attribute's value is within its bound, read as the browsers read length and
// number attributes: spaces and control characters before it skipped, a plus sign, digits with
// a fraction, a percentage when "%" follows, anything after that ignored. A value without any
// digit gives no size (a table's "border" without one is the browser's 1px); one whose digits
// come after anything else may read as any number, and is not within a bound.
bool attributeLengthWithin(std::string_view value, LengthBound bound) {
  if (std::none_of(value.begin(), value.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return true;
  }
  size_t at = 0;
  while (at < value.size() && byteAt(value, at) <= 0x20) ++at;
  if (byteAt(value, at) == '+') ++at;
  if (!std::isdigit(byteAt(value, at))) return false;
  const double number = unsignedNumberAt(value, at);
  return number <= (byteAt(value, at) == '%' ? bound.percent : bound.pixels);
}

// A font size: up to 48px in a fixed unit, "em" and "%" only to shrink (they compound in
// nested elements), the keywords but the growing one.
bool fontSizeAllowed(const ValueToken& token) {
  if (token.kind == ValueToken::Kind::word) return token.text != "larger";
  if (token.kind != ValueToken::Kind::number || token.negative) return false;
  if (token.text == "em") return token.number <= 1;
  if (token.text == "%") return token.number <= 100;
  return lengthWithin(token, {48, 0});
}

// A line height: "normal", or a factor of the font size from 1.5 to 3 (a line at least as tall
// as its glyphs at any size, which the elements inside inherit as a factor too).
bool lineHeightAllowed(const ValueToken& token) {
  if (token.kind == ValueToken::Kind::word) return token.text == "normal";
  return token.kind == ValueToken::Kind::number && !token.negative && token.text.empty() &&
         token.number >= 1.5 && token.number <= 3;
}

// Colours: words ("red", "transparent"), "#" and hex digits, and the colour functions with
// numbers, percentages and angles inside.
bool colourTokensAllowed(std::span<const ValueToken> tokens, size_t& at) {
  const ValueToken& token = tokens[at];
  if (token.kind == ValueToken::Kind::hash) {
    ++at;
    return std::all_of(token.text.begin(), token.text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  }
  if (token.kind != ValueToken::Kind::function) return false;
  constexpr std::string_view kColourFunctions[] = {"rgb", "rgba", "hsl", "hsla"};
  if (!styleListed(kColourFunctions, token.text)) return false;
  for (++at; at < tokens.size(); ++at) {
    const ValueToken& inner = tokens[at];
    if (inner.kind == ValueToken::Kind::close) {
      ++at;
      return true;
    }
    if (inner.kind == ValueToken::Kind::comma || inner.kind == ValueToken::Kind::slash) continue;
    if (inner.kind != ValueToken::Kind::number || inner.negative) return false;
    if (!inner.text.empty() && inner.text != "%" && inner.text != "deg") return false;
  }
  return false;
}

// What the value of a property a post may set may hold.
enum class StyleValue {
  colour,       // words and colours
  words,        // words only
  font,         // the shorthand: words, quoted names, a font size and a line height
  fontFamily,   // words and quoted names, with commas between
  fontSize,     // fontSizeAllowed
  lineHeight,   // lineHeightAllowed
  spacing,      // words and lengths up to kSpacingBound
  sideEdges,    // the padding or border widths of the four sides, "top right bottom left" as
                // in the padding shorthand: the top and bottom ones up to kInlineEdgeBound on
                // an inline box (they reach over the lines around it), all up to kSpacingBound
  verticalEdge,  // the padding of the top or bottom side
  border,        // the border of all sides: widths as the top's, words and colours
  verticalBorder,    // the border of the top or bottom side
  horizontalBorder,  // the border of the left or right side
  radius,       // kRadiusBound
  width,        // kWidthBound
  minHeight,    // kHeightBound
  boxHeight,    // kHeightBound, on an element whose content cannot spill out of it (a picture,
                // a video, a table and its cells, where a height is the least they take)
  display,      // one of kStyleDisplays
  alignment,    // one of kStyleAlignments
};

struct StyleProperty {
  std::string_view name;
  StyleValue value;
};

// The properties a post may set: colours, fonts, text, spacing inside its own place, borders,
// widths, and how a box is shown. Everything that moves a box off its place or paints beyond it
// (position, transform, translate, float, shadows, outlines, heights of boxes that overflow) is
// not among them.
constexpr StyleProperty kStyleProperties[] = {
    {"color", StyleValue::colour},
    {"background", StyleValue::colour},
    {"background-color", StyleValue::colour},
    {"font", StyleValue::font},
    {"font-family", StyleValue::fontFamily},
    {"font-size", StyleValue::fontSize},
    {"font-style", StyleValue::words},
    {"font-variant", StyleValue::words},
    {"font-weight", StyleValue::font},
    {"line-height", StyleValue::lineHeight},
    {"letter-spacing", StyleValue::spacing},
    {"word-spacing", StyleValue::spacing},
    {"text-align", StyleValue::words},
    {"text-indent", StyleValue::spacing},
    {"text-transform", StyleValue::words},
    {"text-decoration", StyleValue::colour},
    {"text-decoration-line", StyleValue::words},
    {"text-decoration-style", StyleValue::words},
    {"text-decoration-color", StyleValue::colour},
    {"white-space", StyleValue::words},
    {"word-wrap", StyleValue::words},
    {"word-break", StyleValue::words},
    {"overflow-wrap", StyleValue::words},
    {"vertical-align", StyleValue::alignment},
    {"margin", StyleValue::spacing},
    {"margin-top", StyleValue::spacing},
    {"margin-right", StyleValue::spacing},
    {"margin-bottom", StyleValue::spacing},
    {"margin-left", StyleValue::spacing},
    {"padding", StyleValue::sideEdges},
    {"padding-top", StyleValue::verticalEdge},
    {"padding-right", StyleValue::spacing},
    {"padding-bottom", StyleValue::verticalEdge},
    {"padding-left", StyleValue::spacing},
    {"border", StyleValue::border},
    {"border-top", StyleValue::verticalBorder},
    {"border-right", StyleValue::horizontalBorder},
    {"border-bottom", StyleValue::verticalBorder},
    {"border-left", StyleValue::horizontalBorder},
    {"border-width", StyleValue::sideEdges},
    {"border-top-width", StyleValue::verticalEdge},
    {"border-right-width", StyleValue::spacing},
    {"border-bottom-width", StyleValue::verticalEdge},
    {"border-left-width", StyleValue::spacing},
    {"border-style", StyleValue::words},
    {"border-color", StyleValue::colour},
    {"border-collapse", StyleValue::words},
    {"border-spacing", StyleValue::spacing},
    {"border-radius", StyleValue::radius},
    {"width", StyleValue::width},
    {"min-width", StyleValue::width},
    {"max-width", StyleValue::width},
    {"min-height", StyleValue::minHeight},
    {"height", StyleValue::boxHeight},
    {"max-height", StyleValue::boxHeight},
    {"display", StyleValue::display},
    {"list-style-type", StyleValue::words},
};

constexpr std::string_view kStyleDisplays[] = {
    "none",      "inline",       "block",     "inline-block", "list-item",
    "table",     "inline-table", "table-row", "table-cell",   "table-caption"};
constexpr std::string_view kStyleAlignments[] = {"baseline", "sub",    "super",  "top",
                                                 "text-top", "middle", "bottom", "text-bottom"};
// The elements a height keeps inside its place.
constexpr std::string_view kStyleHeightElements[] = {"img", "video", "table", "tr", "td", "th"};
// The elements of a post shown as inline boxes unless their style says otherwise: their
// padding and borders reach over the lines above and below.
constexpr std::string_view kInlineElements[] = {
    "a",     "abbr", "b",      "big",    "cite", "code",   "del", "em",  "font", "i",
    "ins",   "mark", "q",      "s",      "small", "span",  "strike", "strong", "sub", "sup",
    "tt",    "u"};

// The value without a trailing "!important".
std::string_view withoutPriority(std::string_view value) {
  const size_t bang = value.find('!');
  if (bang == std::string_view::npos) return value;
  if (trimAscii(value.substr(bang + 1)) != "important") return {};
  return trimAscii(value.substr(0, bang));
}

// Whether every token passes `each`; colour tokens pass too where `colours`.
template <typename Check>
bool tokensAllowed(std::span<const ValueToken> tokens, bool colours, Check each) {
  for (size_t at = 0; at < tokens.size();) {
    const ValueToken& token = tokens[at];
    if (colours && (token.kind == ValueToken::Kind::hash ||
                    token.kind == ValueToken::Kind::function)) {
      if (!colourTokensAllowed(tokens, at)) return false;
      continue;
    }
    if (token.kind == ValueToken::Kind::function || token.kind == ValueToken::Kind::close ||
        token.kind == ValueToken::Kind::hash || !each(token)) {
      return false;
    }
    ++at;
  }
  return true;
}

bool isWord(const ValueToken& token) { return token.kind == ValueToken::Kind::word; }

// The font shorthand: words and quoted names, with commas between names, one size with a line
// height after a slash, and unit-less weights.
bool fontShorthandAllowed(std::span<const ValueToken> tokens) {
  bool afterSlash = false;
  return tokensAllowed(tokens, false, [&](const ValueToken& token) {
    const bool lineHeight = afterSlash;
    afterSlash = token.kind == ValueToken::Kind::slash;
    if (afterSlash || isWord(token) || token.kind == ValueToken::Kind::quoted ||
        token.kind == ValueToken::Kind::comma) {
      return !lineHeight || lineHeightAllowed(token);
    }
    if (lineHeight) return lineHeightAllowed(token);
    if (token.kind == ValueToken::Kind::number && token.text.empty()) {
      return !token.negative && token.number >= 1 && token.number <= 1000;  // a weight
    }
    return fontSizeAllowed(token);
  });
}

bool valueAllowed(StyleValue kind, std::span<const ValueToken> tokens, bool inlineBox) {
  const LengthBound edge = inlineBox ? kInlineEdgeBound : kSpacingBound;
  auto lengthsOrWords = [&](LengthBound bound) {
    return tokensAllowed(tokens, false, [bound](const ValueToken& token) {
      return isWord(token) || lengthWithin(token, bound);
    });
  };
  switch (kind) {
    case StyleValue::colour:
      return tokensAllowed(tokens, true, [](const ValueToken& token) {
        return isWord(token) || token.kind == ValueToken::Kind::comma;
      });
    case StyleValue::words:
      return tokensAllowed(tokens, false, isWord);
    case StyleValue::font:
      return fontShorthandAllowed(tokens);
    case StyleValue::fontFamily:
      return tokensAllowed(tokens, false, [](const ValueToken& token) {
        return isWord(token) || token.kind == ValueToken::Kind::quoted ||
               token.kind == ValueToken::Kind::comma;
      });
    case StyleValue::fontSize:
      return tokens.size() == 1 && fontSizeAllowed(tokens[0]);
    case StyleValue::lineHeight:
      return tokens.size() == 1 && lineHeightAllowed(tokens[0]);
    case StyleValue::spacing:
      return lengthsOrWords(kSpacingBound);
    case StyleValue::sideEdges: {
      // One to four sides; the first and the third are the top and the bottom.
      if (tokens.size() > 4) return false;
      size_t side = 0;
      return tokensAllowed(tokens, false, [&](const ValueToken& token) {
        const bool vertical = side == 0 || side == 2;
        ++side;
        return isWord(token) || lengthWithin(token, vertical ? edge : kSpacingBound);
      });
    }
    case StyleValue::verticalEdge:
      return lengthsOrWords(edge);
    case StyleValue::border:
    case StyleValue::verticalBorder:
    case StyleValue::horizontalBorder: {
      const LengthBound width = kind == StyleValue::horizontalBorder ? kSpacingBound : edge;
      return tokensAllowed(tokens, true, [width](const ValueToken& token) {
        return isWord(token) || lengthWithin(token, width);
      });
    }
    case StyleValue::radius:
      return tokensAllowed(tokens, false, [](const ValueToken& token) {
        return isWord(token) || token.kind == ValueToken::Kind::slash ||
               lengthWithin(token, kRadiusBound);
      });
    case StyleValue::width:
      return lengthsOrWords(kWidthBound);
    case StyleValue::minHeight:
    case StyleValue::boxHeight:
      return lengthsOrWords(kHeightBound);
    case StyleValue::display:
      return tokens.size() == 1 && isWord(tokens[0]) && styleListed(kStyleDisplays, tokens[0].text);
    case StyleValue::alignment:
      return tokens.size() == 1 && isWord(tokens[0]) &&
             styleListed(kStyleAlignments, tokens[0].text);
  }
  return false;
}

const StyleProperty* knownProperty(std::string_view property) {
  for (const StyleProperty& entry : kStyleProperties) {
    if (entry.name == property) return &entry;
  }
  return nullptr;
}

// One declaration of a style: its text as written and its property and value in lower case.
struct Declaration {
  std::string_view written;
  std::string_view property;
  std::string_view value;
};

std::vector<Declaration> declarationsOf(std::string_view style, std::string_view lower) {
  std::vector<Declaration> out;
  size_t start = 0;
  while (start <= style.size()) {
    size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    Declaration declaration;
    declaration.written = trimAscii(style.substr(start, end - start));
    const std::string_view lowered = trimAscii(lower.substr(start, end - start));
    start = end + 1;
    if (declaration.written.empty()) continue;
    const size_t colon = lowered.find(':');
    if (colon != std::string_view::npos) {
      declaration.property = trimAscii(lowered.substr(0, colon));
      declaration.value = trimAscii(lowered.substr(colon + 1));
    }
    out.push_back(declaration);
  }
  return out;
}

bool declarationAllowed(std::string_view element, std::string_view property,
                        std::string_view value, bool inlineBox) {
  const StyleProperty* known = knownProperty(property);
  if (!known || value.empty()) return false;
  if (known->value == StyleValue::boxHeight && !styleListed(kStyleHeightElements, element)) {
    return false;
  }
  const std::string_view bare = withoutPriority(value);
  if (bare.empty()) return false;
  std::optional<std::vector<ValueToken>> tokens = valueTokens(bare);
  return tokens && !tokens->empty() && valueAllowed(known->value, *tokens, inlineBox);
}

// Whether the element is shown as an inline box: an inline element whose style shows it no
// other way, or any element the style shows inline. The last display the style keeps decides,
// an "!important" one over any other (one it drops decides nothing, as the browser ignores it).
bool showsInline(std::string_view element, std::span<const Declaration> declarations) {
  bool inlineBox = styleListed(kInlineElements, element);
  bool important = false;
  for (const Declaration& declaration : declarations) {
    if (declaration.property != "display" ||
        !declarationAllowed(element, declaration.property, declaration.value, false)) {
      continue;
    }
    const std::string_view bare = withoutPriority(declaration.value);
    const bool thisImportant = bare.size() != declaration.value.size();
    if (important && !thisImportant) continue;
    important = thisImportant;
    inlineBox = bare == "inline";
  }
  return inlineBox;
}

// The classes of the site's posts that the thread page leaves alone, kept as they are; the
// tap-to-load link of a hidden picture is "append", which the page styles as a button.
constexpr std::string_view kPostClassesKept[] = {"append", "c999", "inner-txt", "quote", "sign"};

}  // namespace

std::optional<std::string> keptPostStyle(std::string_view element, std::string_view style) {
  const std::string lower = asciiLowercase(style);
  if (styleRefused(lower)) return std::nullopt;
  const std::vector<Declaration> declarations = declarationsOf(style, lower);
  const bool inlineBox = showsInline(element, declarations);
  std::string kept;
  bool droppedAny = false;
  for (const Declaration& declaration : declarations) {
    if (declarationAllowed(element, declaration.property, declaration.value, inlineBox)) {
      if (!kept.empty()) kept += ';';
      kept += declaration.written;
    } else {
      droppedAny = true;
    }
  }
  if (kept.empty()) return std::nullopt;
  if (!droppedAny) return std::string(style);
  return kept;
}

bool keptPostSizeAttribute(std::string_view element, std::string_view attribute,
                           std::string_view value) {
  for (const SizeAttribute& size : kSizeAttributes) {
    if (size.attribute == attribute && (size.element.empty() || size.element == element)) {
      return attributeLengthWithin(value, size.bound);
    }
  }
  return true;
}

std::string keptPostClasses(std::string_view classes) {
  std::string kept;
  size_t at = 0;
  while (at < classes.size()) {
    const size_t start = classes.find_first_not_of(kAsciiWhitespace, at);
    if (start == std::string_view::npos) break;
    size_t end = classes.find_first_of(kAsciiWhitespace, start);
    if (end == std::string_view::npos) end = classes.size();
    const std::string_view name = classes.substr(start, end - start);
    at = end;
    if (!kept.empty()) kept += ' ';
    if (styleListed(kPostClassesKept, name) || name.starts_with(kPostClassPrefix)) {
      kept += name;
    } else {
      kept += kPostClassPrefix;
      kept += name;
    }
  }
  return kept;
}

}  // namespace qimu
