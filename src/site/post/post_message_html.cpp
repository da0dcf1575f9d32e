/*
 * Builds the body HTML in three passes, each working on the result of the one before:
 * escapePostText, then StringFlattenSmile, then the split at line breaks in
 * HandlePostMessageLinToHtml. The order matters: escaping after the other two would turn the tags
 * they add into visible text. The passes share no state, and each builds a new string.
 */
#include "site/post/post_message_html.h"

#include <algorithm>

#include "platform/foundation/html_escape.h"
#include "platform/foundation/ustring.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

constexpr std::string_view kPictureStart = "<div><img src=\"";
constexpr std::string_view kPictureEnd = "\"></div>";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the editor's picture markup at the start of `text`, 0 when it is not there.
size_t pictureMarkupLength(std::string_view text) {
  if (!text.starts_with(kPictureStart)) return 0;
  const std::string_view rest = text.substr(kPictureStart.size());
  if (!rest.starts_with("http://") && !rest.starts_with("https://")) return 0;
  const size_t end = rest.find(kPictureEnd);
  if (end == std::string_view::npos) return 0;
  const std::string_view address = rest.substr(0, end);
  // An address that could close the attribute or the element is not the editor's.
  if (address.find_first_of("\"'<> \t\r\n") != std::string_view::npos) return 0;
  return kPictureStart.size() + end + kPictureEnd.size();
}

}  // namespace

std::string escapePostText(std::string_view text) {
  std::string out;
  size_t plainFrom = 0;
  // plainFrom marks where the text not yet copied begins, and at is the search position. A start
  // mark that fails the check moves only at, so it is escaped later together with the plain text
  // around it.
  for (size_t at = text.find(kPictureStart); at != std::string_view::npos;
       at = text.find(kPictureStart, at)) {
    const size_t length = pictureMarkupLength(text.substr(at));
    if (length == 0) {
      ++at;
      continue;
    }
    out += escapeHTML(text.substr(plainFrom, at - plainFrom));
    out += text.substr(at, length);
    at += length;
    plainFrom = at;
  }
  out += escapeHTML(text.substr(plainFrom));
  return out;
}

std::optional<std::string> StringFlattenSmile(const std::optional<std::string>& text) {
  if (!text || text->empty()) return text;
  std::string working = *text;
  // The scan reads the untouched text while the replacements go into working, so inserted markup
  // never shifts the positions.
  const std::string& scanned = *text;
  const std::string origin = "http://" + site::smileyHost() + "/public/images/face/";
  size_t position = 0;
  while (position < scanned.size()) {
    const size_t brace = scanned.find('{', position);
    if (brace == std::string::npos) break;
    const size_t close = scanned.find('}', brace);
    const std::string piece =
        scanned.substr(brace, close == std::string::npos ? std::string::npos : close - brace);
    position = close == std::string::npos ? scanned.size() : close;
    // piece has the opening brace but not the closing one: "{0012}" gives "{0012", five
    // characters, and the picture 0012.gif.
    if (piece.size() != 5 || !std::all_of(piece.begin() + 1, piece.end(), isDigit)) continue;
    working = replaceOccurrences(working, piece + "}",
                                 "<img src=\"" + origin + piece.substr(1) + ".gif\">");
  }
  return working;
}

std::optional<std::string> HandlePostMessageLinToHtml(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string flat = StringFlattenSmile(escapePostText(*text)).value_or(std::string());
  std::string html;
  size_t start = 0;
  // "a\r\n\r\nb" gives "a<p></p><p>b</p>". After a final break start equals the size, which substr
  // accepts, so the text ends in an empty paragraph.
  for (bool first = true;; first = false) {
    const size_t end = flat.find("\r\n", start);
    const std::string line = flat.substr(start, end == std::string::npos ? std::string::npos : end - start);
    html += first ? line : "<p>" + line + "</p>";
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return html;
}

}  // namespace qimu
