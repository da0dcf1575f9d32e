/*
 * Finds flash objects in HTML with one regular expression and splices an embed frame in place of
 * each match. The search runs on a UTF-16 copy, whose units the match locations count, and each
 * piece is converted back as it is appended.
 */
#include "engine/parse/youtube_embed.h"

#include <optional>

#include "common/text/icu_regex.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

// Characters that could end the attribute value or begin markup, percent-escaped.
std::string attributeSafe(std::string_view text) {
  std::string safe;
  for (char c : text) {
    // A percent sign passes through, so escapes already in the ID are not escaped twice; a&b
    // becomes a%26b.
    switch (c) {
      case '"': safe += "%22"; break;
      case '\'': safe += "%27"; break;
      case '<': safe += "%3C"; break;
      case '>': safe += "%3E"; break;
      case '&': safe += "%26"; break;
      default: safe.push_back(c);
    }
  }
  return safe;
}

}  // namespace

std::string extendYouTubeSupportInHtml(std::string_view html) {
  static const std::optional<IcuRegex> object = IcuRegex::compile(
      "<object.*src.*/v/(.*?)['|\"].*object\\s*>", IcuRegex::kCaseInsensitive);
  // Without a usable pattern the input goes back unchanged.
  if (!object) return std::string(html);
  std::u16string text = toUTF16(html);
  std::vector<IcuRegex::Match> matches = object->allMatches(std::u16string_view(text));
  if (matches.empty()) return std::string(html);

  const std::string host = videoSiteConfig().youtubeEmbedHost;
  std::string result;
  size_t done = 0;  // UTF-16 units of the text already copied or replaced
  for (const IcuRegex::Match& match : matches) {
    const IcuRegex::Group& whole = match[0];
    // With done at 10 and a match at 25 of length 40, units 10 to 24 are copied here and done
    // becomes 65.
    result += fromUTF16(std::u16string_view(text).substr(done, whole.location - done));
    result += "<iframe src=\"http://" + host + "/embed/" + attributeSafe(match[1].text) +
              "\" frameborder=\"0\" allowfullscreen></iframe>";
    done = whole.location + whole.length;
  }
  result += fromUTF16(std::u16string_view(text).substr(done));
  return result;
}

}  // namespace qimu
