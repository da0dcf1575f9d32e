#include "platform/web/web_content_extent.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace qimu {
namespace {

constexpr double kExtentCharacterWidth = 16;
constexpr double kExtentLineHeight = 24;
constexpr double kExtentBlockMargin = 10;
constexpr double kExtentPicturePlaceholder = 100;

// Characters (code points) of UTF-8 text, leaving out white space, which a page collapses.
size_t visibleCharacters(const std::string& text) {
  size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80 || byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r') continue;
    ++count;
  }
  return count;
}

}  // namespace

double estimatedContentExtent(const WebDocument& document, const WebGeometry& geometry,
                              double width) {
  const WebElement body = document.body();
  if (!body) return 0;
  const double perLine = std::max(1.0, width / kExtentCharacterWidth);
  double extent = static_cast<double>(visibleCharacters(document.textContent(body))) / perLine *
                  kExtentLineHeight;
  for (const WebElement& picture : document.getElementsByTagName("img")) {
    const std::string source = document.attribute(picture, "src").value_or("");
    if (auto box = geometry.imageBox(source)) {
      extent += box->size.height;
    } else if (auto height = document.attribute(picture, "height")) {
      extent += std::max(0.0, std::atof(height->c_str()));
    } else {
      extent += kExtentPicturePlaceholder;
    }
  }
  static constexpr std::array<const char*, 6> kBlocks = {"p", "div", "li", "tr", "h1", "h2"};
  for (const char* tag : kBlocks) {
    extent += static_cast<double>(document.getElementsByTagName(tag).size()) * kExtentBlockMargin;
  }
  return extent;
}

}  // namespace qimu
