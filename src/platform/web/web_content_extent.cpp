#include "platform/web/web_content_extent.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/ascii_text.h"

namespace qimu {
namespace {

constexpr double kExtentCharacterWidth = 16;
constexpr double kExtentLineHeight = 24;
constexpr double kExtentBlockMargin = 10;
constexpr double kExtentPicturePlaceholder = 100;
constexpr std::array<std::string_view, 6> kExtentBlocks = {"p", "div", "li", "tr", "h1", "h2"};

// Characters (code points) of UTF-8 text, leaving out white space, which a page collapses.
size_t visibleCharacters(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    // Counted without a branch per byte, so that the loop runs on whole vectors of bytes.
    const auto byte = static_cast<unsigned char>(c);
    count += static_cast<size_t>((byte & 0xC0) != 0x80) & static_cast<size_t>(byte != ' ') &
             static_cast<size_t>(byte != '\n') & static_cast<size_t>(byte != '\t') &
             static_cast<size_t>(byte != '\r');
  }
  return count;
}

// What the estimate reads of a document, in one walk: the body's visible characters, the
// pictures' heights in document order and the block elements of each kind.
class ExtentTally : public WebNodeVisitor {
 public:
  ExtentTally(const WebDocument& document, const WebGeometry& geometry, WebElement body)
      : document_(document), geometry_(geometry), body_(body) {}

  bool enterElement(WebElement element, std::string_view tag) override {
    if (element == body_) inBody_ = true;
    if (asciiEqualsIgnoringCase(tag, "img")) {
      pictureHeights_.push_back(pictureHeight(element));
      return true;
    }
    for (size_t i = 0; i < kExtentBlocks.size(); ++i) {
      if (asciiEqualsIgnoringCase(tag, kExtentBlocks[i])) {
        ++blocks_[i];
        break;
      }
    }
    return true;
  }
  void leaveElement(WebElement element) override {
    if (element == body_) inBody_ = false;
  }
  void text(std::string_view text) override {
    if (inBody_) characters_ += visibleCharacters(text);
  }

  size_t characters() const { return characters_; }
  const std::vector<double>& pictureHeights() const { return pictureHeights_; }
  size_t blocks(size_t kind) const { return blocks_[kind]; }

 private:
  double pictureHeight(WebElement picture) const {
    const std::string source = document_.attribute(picture, "src").value_or("");
    if (auto box = geometry_.imageBox(source)) return box->size.height;
    if (auto height = document_.attribute(picture, "height")) {
      return std::max(0.0, std::atof(height->c_str()));
    }
    return kExtentPicturePlaceholder;
  }

  const WebDocument& document_;
  const WebGeometry& geometry_;
  const WebElement body_;
  bool inBody_ = false;
  size_t characters_ = 0;
  std::vector<double> pictureHeights_;
  std::array<size_t, kExtentBlocks.size()> blocks_{};
};

}  // namespace

double estimatedContentExtent(const WebDocument& document, const WebGeometry& geometry,
                              double width) {
  const WebElement body = document.body();
  if (!body) return 0;
  ExtentTally tally(document, geometry, body);
  document.visit(WebElement(), tally);
  const double perLine = std::max(1.0, width / kExtentCharacterWidth);
  // Summed in this order: text, each picture in document order, then each kind of block.
  double extent = static_cast<double>(tally.characters()) / perLine * kExtentLineHeight;
  for (const double height : tally.pictureHeights()) extent += height;
  for (size_t i = 0; i < kExtentBlocks.size(); ++i) {
    extent += static_cast<double>(tally.blocks(i)) * kExtentBlockMargin;
  }
  return extent;
}

}  // namespace qimu
