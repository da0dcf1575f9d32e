#include "engine/parse/bbs_content_rewriter.h"

#include <cctype>
#include <vector>

#include "common/utility.h"
#include "engine/app/settings.h"
#include "engine/parse/bbs_video_rewriter.h"

namespace qimu {
namespace {

bool imageLoadingOn() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  return settings ? settings->loadImage() : true;
}

// The tap-to-load link that stands in for a hidden image.
std::optional<HTMLNode> hiddenImageLink(const std::string& imageId) {
  std::optional<HTMLNode> link = HTMLNode::initWithName("a", kHiddenImageLinkText);
  if (!link) return std::nullopt;
  link->addAttribute("class", "append");
  link->addAttribute("href", std::string(kShowImagePrefix) + imageId);
  link->addAttribute("onclick", kDisplayImageHandler);
  return link;
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Whether an address would run script: "javascript:" once the white space and control
// characters a browser skips or drops inside the scheme are gone, whatever the case.
bool isScriptAddress(std::string_view value) {
  std::string scheme;
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) continue;
    scheme.push_back(static_cast<char>(std::tolower(u)));
    if (scheme.size() >= 11) break;
  }
  return scheme == "javascript:";
}

bool isOwnImageLink(const HTMLNode& element, std::string_view attribute, std::string_view value) {
  if (attribute != "onclick" || value != kDisplayImageHandler) return false;
  if (element.tagName() != "a") return false;
  std::optional<std::string> href = element.getAttributeNamed("href");
  return element.className() == std::optional<std::string>("append") && href &&
         href->starts_with(kShowImagePrefix);
}

void sanitizeElement(const HTMLNode& element) {
  Dictionary attributes = element.allAttributeInfo();
  std::vector<std::string> doomed;
  for (const auto& [name, value] : attributes) {
    std::string lower = asciiLower(name);
    std::string text = value.stringValue();
    if (lower.starts_with("on")) {
      if (!isOwnImageLink(element, lower, text)) doomed.push_back(name);
    } else if ((lower == "href" || lower == "src") && isScriptAddress(text)) {
      doomed.push_back(name);
    }
  }
  for (const std::string& name : doomed) element.removeAttributeForName(name);
}

}  // namespace

void handleContentNode(const BBSHtmlParser& parser, const HTMLNode& node) {
  if (!node) return;
  handleImgNode(parser, node);
  handleVideoNode(parser, node);
  sanitizeContentNode(node);
}

void handleImgNode(const BBSHtmlParser& parser, const HTMLNode& node) {
  if (!node) return;
  const bool loadImage = imageLoadingOn();
  const std::vector<std::string> addressAttributes = parser.imgAttributes();
  for (const HTMLNode& image : node.findChildTags("img")) {
    std::optional<std::string> address;
    for (const std::string& name : addressAttributes) {
      address = image.getAttributeNamed(std::string_view(name), false, true);
      if (address) break;
    }
    std::optional<std::string> source = image.getAttributeNamed("src", false, true);
    const bool smiley = parser.isEmotionPhoto(source.value_or(""));

    image.removeAllAttribute();
    std::string imageAddress;
    if (address && !address->empty()) {
      image.addAttribute("src", *address);
      imageAddress = *address;
    } else {
      imageAddress = source.value_or("");
    }

    if (smiley || loadImage) continue;
    image.removeAttributeForName("src");
    if (!imageAddress.empty()) image.addAttribute("original", imageAddress);
    std::string imageId = Utility::UUID();
    image.addAttribute("id", imageId);
    if (std::optional<HTMLNode> link = hiddenImageLink(imageId)) image.addPrevSibling(*link);
  }
}

bool addNode(const HTMLNode& node, std::optional<std::string_view> videoURL) {
  if (!node || !videoURL || videoURL->empty() || !node.parent()) return false;
  std::optional<HTMLNode> video = HTMLNode::initWithName("video");
  if (!video) return false;
  video->addAttribute("src", *videoURL);
  return node.addPrevSibling(*video);
}

void sanitizeContentNode(const HTMLNode& node) {
  if (!node) return;
  node.removeChildWithTags("script");
  sanitizeElement(node);
  if (std::optional<std::vector<HTMLNode>> elements = node.nodesForXPath("//*")) {
    for (const HTMLNode& element : *elements) sanitizeElement(element);
  }
}

}  // namespace qimu
