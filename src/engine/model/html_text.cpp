/*
 * Turns a piece of HTML into one line of plain text in two passes. The first walks the input by
 * byte position, dropping markup and decoding references into a raw buffer; the second folds white
 * space in that buffer. Folding comes last so that spaces put in for block tags and spaces decoded
 * from references merge with those of the text. Malformed markup is not an error: a "<" or "&"
 * that starts nothing recognisable stays as text.
 */
#include "engine/model/html_text.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/utf8_append.h"

namespace qimu {
namespace {

void appendCodePoint(std::string& out, uint32_t cp) {
  // Zero, surrogates and values above U+10FFFF are no valid characters for the output, so each
  // becomes the replacement character U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  appendUtf8(out, cp);
}

std::optional<uint32_t> namedEntity(std::string_view name) {
  static constexpr std::pair<std::string_view, uint32_t> kEntities[] = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},
      {"apos", '\''},    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},
      {"middot", 0xB7},  {"times", 0xD7},   {"divide", 0xF7},   {"yen", 0xA5},
      {"laquo", 0xAB},   {"raquo", 0xBB},   {"deg", 0xB0},      {"hellip", 0x2026},
      {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
      {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bull", 0x2022},   {"trade", 0x2122},
      {"emsp", 0x2003},  {"ensp", 0x2002},  {"thinsp", 0x2009}, {"hearts", 0x2665},
  };
  for (const auto& [entity, cp] : kEntities) {
    if (entity == name) return cp;
  }
  return std::nullopt;
}

// Tests single bytes, which is sound on UTF-8 because the bytes of a multi-byte character are all
// 0x80 or above. A decoded nbsp (U+00A0) is therefore not folded.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The name of the tag starting at html[pos] == '<' ("" when none; "/x" for an end tag).
std::string tagName(std::string_view html, size_t pos) {
  size_t i = pos + 1;
  std::string name;
  if (i < html.size() && html[i] == '/') {
    name += '/';
    ++i;
  }
  // Stops at the first byte that is no letter or digit, so "<BR/>" gives "br" and "a < b" gives
  // "".
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) != 0)) {
    name += html[i++];
  }
  return asciiLowercase(name);
}

// Decodes the character reference at html[pos] == '&'; answers the characters consumed.
size_t decodeReference(std::string_view html, size_t pos, std::string& out) {
  size_t end = html.find(';', pos);
  // A reference spans at most 12 bytes from "&" to ";". Beyond that the "&" is kept and only one
  // byte is consumed, so the following text is scanned normally.
  if (end == std::string_view::npos || end - pos > 12) {
    out += '&';
    return 1;
  }
  std::string_view body = html.substr(pos + 1, end - pos - 1);
  if (!body.empty() && body[0] == '#') {
    uint32_t cp = 0;
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) {
      out += '&';
      return 1;
    }
    for (char c : digits) {
      int v;
      if (c >= '0' && c <= '9') {
        v = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
      } else {
        out += '&';
        return 1;
      }
      // For "&#65;" the digits give 6, then 6 * 10 + 5 = 65, so "A" is appended and 5 bytes are
      // consumed.
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      // Holding the value just above the Unicode range keeps further digits from wrapping the
      // 32-bit number round to a valid character; it ends as U+FFFD.
      if (cp > 0x10FFFF) cp = 0x110000;
    }
    appendCodePoint(out, cp);
    return end - pos + 1;
  }
  if (std::optional<uint32_t> cp = namedEntity(body)) {
    appendCodePoint(out, *cp);
    return end - pos + 1;
  }
  out += '&';
  return 1;
}

}  // namespace

std::string htmlToText(std::string_view html) {
  std::string raw;
  size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        size_t end = html.find("-->", i + 4);
        // An unclosed comment swallows the rest of the input.
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      std::string name = tagName(html, i);
      bool tagLike = !name.empty() && name != "/";
      bool declaration = i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?');
      size_t close = html.find('>', i);
      // Without a closing ">" even a real tag name counts as text; moving on by one byte lets the
      // rest be read as usual.
      if ((!tagLike && !declaration) || close == std::string_view::npos) {
        raw += c;
        ++i;
        continue;
      }
      i = close + 1;
      if (name == "script" || name == "style") {
        // Skip the element's contents up to its end tag.
        std::string lowered = asciiLowercase(html.substr(i));
        // The offset found in the lowered copy is applied to html itself, so lowering must keep
        // the length. Without an end tag everything left is dropped.
        size_t end = lowered.find("</" + name);
        if (end == std::string::npos) {
          i = html.size();
        } else {
          size_t endClose = html.find('>', i + end);
          i = endClose == std::string_view::npos ? html.size() : endClose + 1;
        }
        continue;
      }
      // The space keeps words on either side of a break apart: "a<br>b" becomes "a b", while
      // "a<b>b</b>" becomes "ab".
      if (name == "br" || name == "p" || name == "/p" || name == "div" || name == "/div" ||
          name == "li" || name == "tr") {
        raw += ' ';
      }
      continue;
    }
    if (c == '&') {
      i += decodeReference(html, i, raw);
      continue;
    }
    raw += c;
    ++i;
  }
  // Collapse white space as a browser shows it.
  std::string out;
  out.reserve(raw.size());
  // Leading and trailing runs also become one space; nothing is trimmed.
  bool inSpace = false;
  for (char ch : raw) {
    if (isSpace(ch)) {
      if (!inSpace) out += ' ';
      inSpace = true;
    } else {
      out += ch;
      inSpace = false;
    }
  }
  return out;
}

}  // namespace qimu
