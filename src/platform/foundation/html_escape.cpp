/*
 * Copies text byte by byte into the caller's string, swapping markup characters for references;
 * with the default escapes quotes are replaced too, while a carriage return passes unchanged.
 */
#include "platform/foundation/html_escape.h"

namespace qimu {

void appendEscapedMarkup(std::string& out, std::string_view text, MarkupEscapes escapes) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += escapes.quotes ? "&quot;" : "\"";
        break;
      case '\'':
        out += escapes.quotes ? "&#39;" : "'";
        break;
      case '\r':
        out += escapes.carriageReturn ? "&#13;" : "\r";
        break;
      default:
        out += c;
    }
  }
}

std::string escapeHTML(std::string_view text) {
  std::string out;
  // A lower bound, since each replacement is longer than its character.
  out.reserve(text.size());
  appendEscapedMarkup(out, text);
  return out;
}

}  // namespace qimu
