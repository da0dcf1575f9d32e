#include "engine/parse/content_walk_rewriter.h"

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/bbs_video_rewriter.h"
#include "engine/parse/html_raw_xml.h"
#include "engine/parse/post_content_sanitizer.h"
#include "engine/parse/video_site_config.h"

namespace qimu {
namespace {

bool named(const xmlNode* n, const char* name) {
  return n->name && xmlStrEqual(n->name, BAD_CAST name);
}

// The sanitising reads element names without regard to case, the picture step with it: the
// walk reads lower-case names only.
bool lowerCaseName(const xmlNode* n) {
  if (!n->name) return false;
  for (const xmlChar* c = n->name; *c; ++c) {
    if (*c >= 'A' && *c <= 'Z') return false;
  }
  return true;
}

// What one read of the subtree found.
struct Notes {
  std::vector<xmlNodePtr> images;    // document order
  std::vector<xmlNodePtr> doomed;    // removed whole: scripts, style sheets, comments ...
  std::vector<xmlNodePtr> elements;  // every other element, children before their parents
  bool script = false;
  bool videoAddress = false;
  bool unsure = false;
};

// Whether an address attribute of the element calls a video step (as the steps' own
// gate reads "src", "href" and "value").
bool callsVideoStep(const xmlNode* element, const VideoSiteConfig& config) {
  for (const xmlAttr* a = element->properties; a; a = a->next) {
    if (!a->name || !a->children) continue;
    if (!xmlStrEqual(a->name, BAD_CAST "src") && !xmlStrEqual(a->name, BAD_CAST "href") &&
        !xmlStrEqual(a->name, BAD_CAST "value")) {
      continue;
    }
    const xmlNode* only = a->children;
    if (!only->next && only->type == XML_TEXT_NODE && only->content) {
      if (addressCallsVideoStep(config, reinterpret_cast<const char*>(only->content))) return true;
      continue;
    }
    xmlChar* joined = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    const bool calls =
        joined && addressCallsVideoStep(config, reinterpret_cast<const char*>(joined));
    xmlFree(joined);
    if (calls) return true;
  }
  return false;
}

// Reads the subtree below `top` once, in document order.
Notes read(xmlNodePtr top, const VideoSiteConfig& config) {
  Notes notes;
  xmlNodePtr n = top->children;
  while (n) {
    bool descend = false;
    if (n->type == XML_ELEMENT_NODE) {
      if (!lowerCaseName(n)) notes.unsure = true;
      if (xmlStrcasecmp(n->name, BAD_CAST "script") == 0) notes.script = true;
      if (named(n, "img")) {
        // Its attributes are read once it is rewritten.
        notes.images.push_back(n);
      } else if (!notes.videoAddress && callsVideoStep(n, config)) {
        notes.videoAddress = true;
      }
      const std::string_view name = n->name ? reinterpret_cast<const char*>(n->name) : "";
      if (contentElementDroppedWithContent(name)) {
        notes.doomed.push_back(n);
        for (const xmlNode* c = n->children; c; c = c->next) {
          if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) notes.unsure = true;
        }
      } else if (n->children) {
        descend = true;
      } else {
        notes.elements.push_back(n);
      }
    } else if (n->type != XML_TEXT_NODE) {
      notes.doomed.push_back(n);
      if (n->children || named(n, "img")) notes.unsure = true;
    }
    if (descend) {
      n = n->children;
      continue;
    }
    // On to the next node; an element whose last child is done is done itself.
    while (!n->next) {
      n = n->parent;
      if (!n || n == top) return notes;
      notes.elements.push_back(n);
    }
    n = n->next;
  }
  return notes;
}

// An element the post may not hold gives its content to its parent and goes; a player leaves
// a link to what it played after that content.
void unwrap(const HTMLNode& element, const std::string* playedAddress) {
  std::optional<HTMLNode> parent = element.parent();
  if (!parent) return;
  while (std::optional<HTMLNode> inner = element.firstChild()) {
    if (!element.addPrevSibling(*inner)) break;
  }
  if (playedAddress) leaveContentLinkBefore(element, *playedAddress);
  parent->removeChild(element.htmlNode());
}

}  // namespace

ContentRewriting rewriteContentNode(const BBSHtmlParser& parser, const HTMLNode& node) {
  if (!node) return ContentRewriting::walk;
  xmlNodePtr top = xmlOf(node.htmlNode());
  const std::string_view topName =
      top->type == XML_ELEMENT_NODE && top->name ? reinterpret_cast<const char*>(top->name) : "";
  const std::shared_ptr<const VideoSiteConfig> config = sharedVideoSiteConfig();
  Notes notes;
  if (top->type == XML_ELEMENT_NODE) notes = read(top, *config);
  if (top->type != XML_ELEMENT_NODE || !lowerCaseName(top) ||
      contentElementDroppedWithContent(topName) || notes.unsure) {
    handleContentNode(parser, node);
    return ContentRewriting::definition;
  }

  // The pictures, as the definition's first step leaves them.
  const bool loadImage = contentImageLoadingOn();
  const std::vector<std::string> addressAttributes = parser.imgAttributes();
  std::vector<HTMLNode> links;
  bool videoAddress = notes.videoAddress || callsVideoStep(top, *config);
  for (xmlNodePtr image : notes.images) {
    const HTMLNode handle(node.tree(), rawOf(image));
    if (std::optional<HTMLNode> link = rewriteImage(parser, handle, loadImage, addressAttributes)) {
      videoAddress = videoAddress || callsVideoStep(xmlOf(link->htmlNode()), *config);
      links.push_back(*link);
    }
    videoAddress = videoAddress || callsVideoStep(image, *config);
  }
  if (notes.script || videoAddress) {
    handleVideoNode(parser, node);
    sanitizeContentNode(node);
    return ContentRewriting::definition;
  }

  // The players that leave a link, read before anything of them is cleaned.
  std::vector<std::pair<xmlNodePtr, std::string>> players;
  for (xmlNodePtr element : notes.elements) {
    if (std::optional<std::string> address =
            contentPluginAddress(HTMLNode(node.tree(), rawOf(element)))) {
      players.emplace_back(element, std::move(*address));
    }
  }
  // The sanitising, children before their parents.
  for (xmlNodePtr doomed : notes.doomed) {
    HTMLNode(node.tree(), rawOf(doomed->parent)).removeChild(rawOf(doomed));
  }
  for (const HTMLNode& link : links) sanitizeContentAttributes(link);
  for (xmlNodePtr element : notes.elements) {
    const HTMLNode handle(node.tree(), rawOf(element));
    if (contentElementKeptIn(handle, node)) {
      sanitizeContentAttributes(handle);
      continue;
    }
    const std::string* played = nullptr;
    for (const auto& [player, address] : players) {
      if (player == element) played = &address;
    }
    unwrap(handle, played);
  }
  if (!contentElementKept(topName)) xmlNodeSetName(top, BAD_CAST "div");
  sanitizeContentAttributes(node);
  return ContentRewriting::walk;
}

}  // namespace qimu
