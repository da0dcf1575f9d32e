/*
 * Prepares a post's content node for display by editing its tree in place. Images are rewritten
 * first, then videos, and the sanitizer runs last over the result, including the links put in by
 * the image step. The parser supplies the site's image rules, while the user's setting decides
 * whether images other than smileys are hidden.
 */
#include "engine/parse/bbs_content_rewriter.h"

#include <vector>

#include "common/app/utility.h"
#include "engine/model/reading_choices.h"
#include "engine/parse/bbs_video_rewriter.h"
#include "engine/parse/post_content_sanitizer.h"

namespace qimu {
namespace {

// The tap-to-load link that stands in for a hidden image.
std::optional<HTMLNode> hiddenImageLink(const std::string& imageId) {
  std::optional<HTMLNode> link = HTMLNode::initWithName("a", kHiddenImageLinkText);
  if (!link) return std::nullopt;
  link->addAttribute("class", "append");
  link->addAttribute("href", std::string(kShowImagePrefix) + imageId);
  link->addAttribute("onclick", kDisplayImageHandler);
  return link;
}

}  // namespace

void handleContentNode(const BBSHtmlParser& parser, const HTMLNode& node) {
  if (!node) return;
  handleImgNode(parser, node);
  handleVideoNode(parser, node);
  sanitizeContentNode(node);
}

bool contentImageLoadingOn() {
  return readingChoices()->loadImage();
}

void handleImgNode(const BBSHtmlParser& parser, const HTMLNode& node) {
  if (!node) return;
  // The setting and the attribute names are read once, so one pass treats all images of the node
  // alike.
  const bool loadImage = contentImageLoadingOn();
  const std::vector<std::string> addressAttributes = parser.imgAttributes();
  for (const HTMLNode& image : node.findChildTags("img")) {
    rewriteImage(parser, image, loadImage, addressAttributes);
  }
}

std::optional<HTMLNode> rewriteImage(const BBSHtmlParser& parser, const HTMLNode& image,
                                     bool loadImage,
                                     const std::vector<std::string>& addressAttributes) {
  std::optional<std::string> address;
  for (const std::string& name : addressAttributes) {
    // The first attribute present ends the search, even if its value is empty, so the order of the
    // names is their priority.
    address = image.getAttributeNamed(std::string_view(name), NameMatch::NoCase);
    if (address) break;
  }
  // Read before the attributes are wiped below; the smiley test goes by this original "src", not
  // by the address chosen above.
  std::optional<std::string> source = image.getAttributeNamed("src", NameMatch::NoCase);
  const bool smiley = parser.isEmotionPhoto(source.value_or(""));

  image.removeAllAttribute();
  std::string imageAddress;
  if (address && !address->empty()) {
    image.addAttribute("src", *address);
    imageAddress = *address;
  } else {
    imageAddress = source.value_or("");
  }

  if (smiley || loadImage) return std::nullopt;
  image.removeAttributeForName("src");
  if (!imageAddress.empty()) image.addAttribute("original", imageAddress);
  std::string imageId = Utility::UUID();
  image.addAttribute("id", imageId);
  std::optional<HTMLNode> link = hiddenImageLink(imageId);
  if (link && image.addPrevSibling(*link)) return link;
  return std::nullopt;
}

bool addNode(const HTMLNode& node, std::optional<std::string_view> videoURL) {
  // A parent is required because the video goes in as a sibling.
  if (!node || !videoURL || videoURL->empty() || !node.parent()) return false;
  std::optional<HTMLNode> video = HTMLNode::initWithName("video");
  if (!video) return false;
  video->addAttribute("src", *videoURL);
  return node.addPrevSibling(*video);
}

}  // namespace qimu
