// The backslash-u escapes of the string category filter: decoding them (the texts of the
// native-ad network arrive escaped) and writing a text's UTF-16 units as escapes.
#include <cstdio>
#include <string>

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

std::u16string replaceAll16(std::u16string_view text, std::u16string_view target,
                            std::u16string_view replacement) {
  std::u16string out;
  out.reserve(text.size());
  size_t from = 0;
  while (true) {
    const size_t at = text.find(target, from);
    if (at == std::u16string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + target.size();
  }
  out.append(text.substr(from));
  return out;
}

// Reads the quoted string that starts at quoted[0] (a double quote) the way the old text
// format of property lists reads one: backslash escapes for the C control letters, octal
// bytes, "\U" with up to four hexadecimal digits, and any other character quoted as itself.
// nullopt when the closing quote is missing.
std::optional<std::u16string> readQuotedPropertyListString(std::u16string_view quoted) {
  if (quoted.empty() || quoted[0] != u'"') return std::nullopt;
  std::u16string out;
  size_t i = 1;
  while (i < quoted.size()) {
    const char16_t c = quoted[i++];
    if (c == u'"') return i == quoted.size() ? std::optional(out) : std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (i >= quoted.size()) return std::nullopt;
    const char16_t e = quoted[i++];
    switch (e) {
      case u'a':
        out += u'\a';
        break;
      case u'b':
        out += u'\b';
        break;
      case u'f':
        out += u'\f';
        break;
      case u'n':
        out += u'\n';
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      case u'v':
        out += u'\v';
        break;
      case u'U': {
        char16_t unit = 0;
        for (int n = 0; n < 4 && i < quoted.size() && hexValue(quoted[i]) >= 0; ++n, ++i) {
          unit = static_cast<char16_t>(unit * 16 + hexValue(quoted[i]));
        }
        out += unit;
        break;
      }
      default:
        if (e >= u'0' && e <= u'7') {
          unsigned value = static_cast<unsigned>(e - u'0');
          for (int n = 1; n < 3 && i < quoted.size() && quoted[i] >= u'0' && quoted[i] <= u'7';
               ++n, ++i) {
            value = value * 8 + static_cast<unsigned>(quoted[i] - u'0');
          }
          out += static_cast<char16_t>(value & 0xFF);
        } else {
          out += e;
        }
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string unescapeUnicode(std::string_view self) {
  static const std::optional<IcuRegex> percentU = IcuRegex::compile("%u([a-zA-Z0-9]{4})");
  std::u16string text = toUTF16(self);
  if (percentU && percentU->isFound(std::u16string_view(text))) {
    text = percentU->replaceAll(std::u16string_view(text), u"\\\\u$1");
  }
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // An escape needs its four characters; a shorter tail is kept as it stands.
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'u' && i + 6 <= text.size()) {
      char16_t unit = 0;
      for (size_t k = i + 2; k < i + 6; ++k) {
        const int digit = hexValue(text[k]);
        unit = static_cast<char16_t>(unit * 16 + (digit < 0 ? 0 : digit));
      }
      out += unit;
      i += 6;
    } else {
      out += text[i++];
    }
  }
  // A lone surrogate has no UTF-8 form: it becomes U+FFFD.
  return fromUTF16(out);
}

std::optional<std::string> StringWithReplaceUnicode(std::string_view text) {
  std::u16string units = toUTF16(text);
  units = replaceAll16(units, u"%", u"\"");
  units = replaceAll16(units, u"\\u", u"\\U");
  units = replaceAll16(units, u"\"", u"\\\"");
  const std::u16string quoted = u"\"" + units + u"\"";
  auto read = readQuotedPropertyListString(quoted);
  if (!read) return std::nullopt;
  return fromUTF16(replaceAll16(*read, u"\\r\\n", u"\n"));
}

std::optional<std::string> StringWithUnicodeString(std::string_view text, bool percentEscapes) {
  if (text.empty()) return std::nullopt;
  const std::u16string units = toUTF16(text);
  std::string out;
  out.reserve(units.size() * 6);
  for (char16_t unit : units) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%4X", static_cast<unsigned>(unit));
    out += percentEscapes ? "%u" : "\\u";
    out += buffer;
  }
  return out;
}

}  // namespace qimu
