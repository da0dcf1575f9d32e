#include "engine/parse/post_content_sanitizer.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/html_raw_xml.h"
#include "engine/parse/post_style_allow_list.h"
#include "platform/foundation/ascii_text.h"

namespace qimu {
namespace {

constexpr std::string_view kElements[] = {
    "a",       "abbr",  "address", "b",     "big",   "blockquote", "br",      "caption",
    "center",  "cite",  "code",    "col",   "colgroup", "dd",      "del",     "div",
    "dl",      "dt",    "em",      "font",  "h1",    "h2",         "h3",      "h4",
    "h5",      "h6",    "hr",      "i",     "img",   "ins",        "li",      "mark",
    "ol",      "p",     "pre",     "q",     "s",     "small",      "source",  "span",
    "strike",  "strong", "sub",    "sup",   "table", "tbody",      "td",      "tfoot",
    "th",      "thead", "tr",      "tt",    "u",     "ul",      "video"};

// Elements whose content is code, not text: they go with everything they hold.
constexpr std::string_view kDroppedWithContent[] = {"script", "style"};

// Elements whose font the browser makes larger than their parent's: one inside another grows
// again, so forty of them make a glyph of thousands of pixels.
constexpr std::string_view kEnlargingElements[] = {"big", "h1", "h2", "h3"};

constexpr std::string_view kGlobalAttributes[] = {"class", "title", "lang", "dir", "align"};

struct ElementAttributes {
  std::string_view element;
  std::string_view attributes;  // space separated
};

// Attributes beyond the global ones; "href", "src" and "original" are addresses.
constexpr std::array<ElementAttributes, 16> kElementAttributes = {{
    {"a", "href target"},
    {"img", "src original id alt width height border"},
    {"video", "src controls width height"},
    {"source", "src type"},
    {"font", "color face size"},
    {"table", "width height border cellpadding cellspacing bgcolor"},
    {"td", "width height colspan rowspan valign bgcolor nowrap"},
    {"th", "width height colspan rowspan valign bgcolor nowrap"},
    {"tr", "height valign bgcolor"},
    {"col", "span width"},
    {"colgroup", "span width"},
    {"ol", "start type"},
    {"ul", "type"},
    {"li", "type value"},
    {"hr", "width size"},
    {"blockquote", ""},
}};

bool listed(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool wordIn(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    size_t space = words.find(' ');
    if (words.substr(0, space) == word) return true;
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return false;
}

bool attributeAllowed(std::string_view element, std::string_view attribute) {
  if (listed(kGlobalAttributes, attribute)) return true;
  if (attribute == "style") return true;  // its value is checked on its own
  for (const ElementAttributes& entry : kElementAttributes) {
    if (entry.element == element) return wordIn(entry.attributes, attribute);
  }
  return false;
}

bool isAddressAttribute(std::string_view attribute) {
  return attribute == "href" || attribute == "src" || attribute == "original";
}

// The scheme of an address read as a browser reads it: surrounding white space and control
// characters skipped, tabs and line breaks inside dropped, case ignored; `rest` is what follows
// its colon. Nothing for an address without one (a relative address).
std::optional<std::string> addressScheme(std::string_view value, std::string_view& rest) {
  std::string scheme;
  for (size_t at = 0; at < value.size(); ++at) {
    const unsigned char u = static_cast<unsigned char>(value[at]);
    if (u <= 0x20 || u == 0x7f) continue;
    if (u == ':') {
      rest = value.substr(at + 1);
      return scheme;
    }
    if (!std::isalnum(u) && u != '+' && u != '-' && u != '.') return std::nullopt;
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  return std::nullopt;
}

// An address is kept only with the scheme http or https, or as the reader's "showimg:" command
// with such an address after it (the picture it shows). Relative addresses would resolve
// against the reader's local page and are not kept either.
bool addressAllowed(std::string_view value) {
  std::string_view rest;
  const std::optional<std::string> scheme = addressScheme(value, rest);
  if (scheme == "showimg") {
    std::string_view ignored;
    const std::optional<std::string> shown = addressScheme(rest, ignored);
    return shown == "http" || shown == "https";
  }
  return scheme == "http" || scheme == "https";
}

// An address as a browser reads it from its attribute: without the spaces and control
// characters around it.
std::string_view trimmedAddress(std::string_view value) {
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && static_cast<unsigned char>(value[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(value[end - 1]) <= 0x20) --end;
  return value.substr(begin, end - begin);
}

// The image id the rewriting gives a hidden picture: hex digits and dashes only, so no id of a
// post can stand for an element of the page itself.
bool isImageId(std::string_view value) {
  if (value.empty()) return false;
  return std::all_of(value.begin(), value.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == '-';
  });
}

// The tap-to-load link of a hidden image, the one element that keeps a handler.
bool isOwnImageLink(xmlNodePtr element, std::string_view attribute, std::string_view value) {
  if (attribute != "onclick" || value != kDisplayImageHandler) return false;
  if (asciiLowercase(reinterpret_cast<const char*>(element->name)) != "a") return false;
  HTMLNode handle = HTMLNode::HTMLNodeWithXMLNode(rawOf(element));
  std::optional<std::string> href = handle.getAttributeNamed("href");
  return handle.className() == std::optional<std::string>("append") && href &&
         href->starts_with(kShowImagePrefix);
}

std::string attributeValue(xmlAttrPtr attribute) {
  xmlChar* raw = xmlNodeListGetString(attribute->doc, attribute->children, 1);
  std::string value = raw ? reinterpret_cast<const char*>(raw) : "";
  xmlFree(raw);
  return value;
}

void sanitizeAttributes(const HTMLNode& node, bool elementAllowed) {
  xmlNodePtr element = xmlOf(node.htmlNode());
  const std::string name = asciiLowercase(reinterpret_cast<const char*>(element->name));
  std::vector<xmlAttrPtr> doomed;
  std::vector<std::pair<xmlAttrPtr, std::string>> rewritten;
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    const std::string attributeName =
        asciiLowercase(reinterpret_cast<const char*>(attribute->name));
    const std::string value = attributeValue(attribute);
    bool keep = false;
    if (!elementAllowed || attribute->ns) {
      keep = false;
    } else if (attributeName == "onclick") {
      keep = isOwnImageLink(element, attributeName, value);
    } else if (!attributeAllowed(name, attributeName)) {
      keep = false;
    } else if (isAddressAttribute(attributeName)) {
      keep = addressAllowed(value);
      // Written back as the browser reads it, so the page gets the address itself.
      const std::string_view address = trimmedAddress(value);
      if (keep && address.size() != value.size()) rewritten.emplace_back(attribute, address);
    } else if (attributeName == "style") {
      std::optional<std::string> style = keptPostStyle(name, value);
      keep = style.has_value();
      if (keep && *style != value) rewritten.emplace_back(attribute, std::move(*style));
    } else if (attributeName == "class") {
      keep = true;
      std::string classes = keptPostClasses(value);
      if (classes != value) rewritten.emplace_back(attribute, std::move(classes));
    } else if (attributeName == "id") {
      keep = isImageId(value);
    } else {
      keep = keptPostSizeAttribute(name, attributeName, value);
    }
    if (!keep) doomed.push_back(attribute);
  }
  for (auto& [attribute, value] : rewritten) {
    node.setAttributeNamed(reinterpret_cast<const char*>(attribute->name), value);
  }
  for (xmlAttrPtr attribute : doomed) node.removeAttribute(rawOf(attribute));
}

bool elementAllowed(std::string_view name) { return listed(kElements, name); }

// Whether an element that enlarges its font stands inside another that does, up to the post's
// own node.
bool enlargesInsideEnlarging(xmlNodePtr element, xmlNodePtr post) {
  if (!listed(kEnlargingElements, asciiLowercase(reinterpret_cast<const char*>(element->name)))) {
    return false;
  }
  for (xmlNodePtr up = element; up != post && up->parent; ) {
    up = up->parent;
    if (up->type == XML_ELEMENT_NODE && up->name &&
        listed(kEnlargingElements, asciiLowercase(reinterpret_cast<const char*>(up->name)))) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> attributeOf(xmlNodePtr element, const char* name) {
  xmlChar* raw = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
  if (!raw) return std::nullopt;
  std::string value = reinterpret_cast<const char*>(raw);
  xmlFree(raw);
  return value;
}

bool isElementNamed(xmlNodePtr node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         asciiLowercase(reinterpret_cast<const char*>(node->name)) == name;
}

// The address a plug-in element plays, when it is one a post may link to: an embed's "src",
// an object's "data" or its movie parameter. An object holding an embed leaves that embed's
// link alone (the same video, named twice); a player right after a video element (the video
// rewriting's) leaves none.
std::optional<std::string> pluginAddress(xmlNodePtr element, std::string_view name) {
  // A player the video rewriting put a video before plays there already.
  xmlNodePtr before = element->prev;
  while (before && before->type != XML_ELEMENT_NODE) before = before->prev;
  if (before && isElementNamed(before, "video")) return std::nullopt;
  std::optional<std::string> address;
  if (name == "embed") {
    address = attributeOf(element, "src");
  } else if (name == "object") {
    for (xmlNodePtr c = element->children; c; c = c->next) {
      if (isElementNamed(c, "embed")) return std::nullopt;
    }
    address = attributeOf(element, "data");
    for (xmlNodePtr c = element->children; c && !address; c = c->next) {
      if (!isElementNamed(c, "param")) continue;
      const std::string param = asciiLowercase(attributeOf(c, "name").value_or(""));
      if (param == "movie" || param == "src" || param == "url") address = attributeOf(c, "value");
    }
  }
  if (!address) return std::nullopt;
  std::string trimmed(trimAscii(*address));
  if (trimmed.empty() || !addressAllowed(trimmed)) return std::nullopt;
  if (trimmed.starts_with(kShowImagePrefix)) return std::nullopt;
  return trimmed;
}

// A plain link to the address, in place of the plug-in that played it.
void leaveLinkBefore(const HTMLNode& element, const std::string& address) {
  std::optional<HTMLNode> link = HTMLNode::initWithName("a", address);
  if (!link) return;
  link->addAttribute("href", address);
  element.addPrevSibling(*link);
}

void sanitizeChildren(const HTMLNode& node, xmlNodePtr post);

// Cleans one child of a cleaned element of the post; a refused element leaves its cleaned
// content behind.
void sanitizeChild(const HTMLNode& parent, const HTMLNode& child, xmlNodePtr post) {
  xmlNodePtr raw = xmlOf(child.htmlNode());
  switch (raw->type) {
    case XML_TEXT_NODE:
      return;
    case XML_ELEMENT_NODE:
      break;
    default:  // comments, processing instructions, CDATA, entity references ...
      parent.removeChild(child.htmlNode());
      return;
  }
  const std::string name = asciiLowercase(reinterpret_cast<const char*>(raw->name));
  if (listed(kDroppedWithContent, name)) {
    parent.removeChild(child.htmlNode());
    return;
  }
  // Where a video's player goes, a link to it stays (read before its parameters go).
  const std::optional<std::string> played = pluginAddress(raw, name);
  sanitizeChildren(child, post);
  if (elementAllowed(name) && !enlargesInsideEnlarging(raw, post)) {
    sanitizeAttributes(child, true);
    return;
  }
  while (std::optional<HTMLNode> inner = child.firstChild()) {
    if (!child.addPrevSibling(*inner)) break;
  }
  if (played) leaveLinkBefore(child, *played);
  parent.removeChild(child.htmlNode());
}

void sanitizeChildren(const HTMLNode& node, xmlNodePtr post) {
  std::vector<HTMLNode> children;
  for (std::optional<HTMLNode> child = node.firstChild(); child; child = child->nextSibling()) {
    children.push_back(*child);
  }
  for (const HTMLNode& child : children) sanitizeChild(node, child, post);
}

}  // namespace

void sanitizeContentNode(const HTMLNode& node) {
  if (!node || xmlOf(node.htmlNode())->type != XML_ELEMENT_NODE) return;
  xmlNodePtr element = xmlOf(node.htmlNode());
  const std::string name = asciiLowercase(reinterpret_cast<const char*>(element->name));
  if (!elementAllowed(name)) {
    if (listed(kDroppedWithContent, name)) {
      while (std::optional<HTMLNode> inner = node.firstChild()) node.removeChild(inner->htmlNode());
    }
    xmlNodeSetName(element, reinterpret_cast<const xmlChar*>("div"));
  }
  sanitizeChildren(node, element);
  sanitizeAttributes(node, true);
}

bool contentElementKept(std::string_view name) { return elementAllowed(name); }

bool contentElementKeptIn(const HTMLNode& element, const HTMLNode& post) {
  if (!element || !post || xmlOf(element.htmlNode())->type != XML_ELEMENT_NODE) return false;
  xmlNodePtr raw = xmlOf(element.htmlNode());
  return elementAllowed(asciiLowercase(reinterpret_cast<const char*>(raw->name))) &&
         !enlargesInsideEnlarging(raw, xmlOf(post.htmlNode()));
}

std::optional<std::string> contentPluginAddress(const HTMLNode& element) {
  if (!element || xmlOf(element.htmlNode())->type != XML_ELEMENT_NODE) return std::nullopt;
  xmlNodePtr raw = xmlOf(element.htmlNode());
  return pluginAddress(raw, asciiLowercase(reinterpret_cast<const char*>(raw->name)));
}

void leaveContentLinkBefore(const HTMLNode& element, const std::string& address) {
  leaveLinkBefore(element, address);
}

bool contentElementDroppedWithContent(std::string_view name) {
  return listed(kDroppedWithContent, name);
}

void sanitizeContentAttributes(const HTMLNode& element) {
  if (!element || xmlOf(element.htmlNode())->type != XML_ELEMENT_NODE) return;
  sanitizeAttributes(element, true);
}

}  // namespace qimu
