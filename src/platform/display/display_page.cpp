#include "platform/display/display_page.h"

#include "platform/display/display_browser_files.h"
#include "platform/display/display_css.h"
#include "platform/foundation/html_escape.h"

namespace qimu {

namespace {

// A phone with a lit screen, as an SVG picture in a data: address.
constexpr std::string_view kDisplayPageIcon =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'%3E"
    "%3Crect x='3' y='0.5' width='10' height='15' rx='2' fill='%23333'/%3E"
    "%3Crect x='4.5' y='2.5' width='7' height='10' fill='%2359b7f0'/%3E"
    "%3Ccircle cx='8' cy='14' r='0.8' fill='%23ccc'/%3E%3C/svg%3E";

// The node's facts as data attributes (" data-name=\"value\"").
std::string dataAttributes(const DisplayNode& node) {
  std::string out;
  for (const auto& [name, value] : node.data) {
    out += " data-" + escapeHTML(name) + "=\"" + escapeHTML(value) + "\"";
  }
  return out;
}

// `shift`: the origin of the parent's bounds, which the node is moved by.
void renderNode(const DisplayTree& tree, const DisplayNode& node, std::string& out,
                CGPoint shift = CGPointZero) {
  std::string style = node.style;
  if (shift != CGPointZero) {
    style += "translate:" + cssPx(0 - shift.x) + " " + cssPx(0 - shift.y) + ";";
  }
  out += "<div class=\"v\" data-id=\"" + std::to_string(node.id) + "\" data-class=\"" +
         escapeHTML(node.className) + "\" style=\"" + escapeHTML(style) + "\"" +
         dataAttributes(node);
  // Where its bounds start (its children are moved by it); the page's script reads it once.
  if (node.boundsOrigin) {
    out += " data-origin=\"" + cssNumber(node.boundsOrigin->x) + " " +
           cssNumber(node.boundsOrigin->y) + "\"";
  }
  out += ">";
  if (!node.content.empty()) {
    std::string content = node.content;
    if (node.value) {
      // The input's text: an attribute of an input, the body of a text area.
      const std::string value = escapeHTML(*node.value);
      if (content.rfind("<input", 0) == 0) {
        content.insert(6, " value=\"" + value + "\" data-sent=\"" + value + "\" data-model=\"" +
                              value + "\"");
      } else if (content.rfind("<textarea", 0) == 0) {
        const size_t close = content.find("></textarea>");
        if (close != std::string::npos) content.insert(close + 1, value);
        content.insert(9, " data-sent=\"" + value + "\" data-model=\"" + value + "\"");
      }
    }
    if (node.focused) {
      const size_t space = content.find(' ');
      if (space != std::string::npos) content.insert(space, " autofocus");
    }
    out += "<div class=\"c\">" + content + "</div>";
  }
  for (uint64_t child : node.children) {
    if (const DisplayNode* c = tree.node(child)) {
      renderNode(tree, *c, out, node.boundsOrigin.value_or(CGPointZero));
    }
  }
  out += "</div>";
}

}  // namespace

std::string renderDisplayPage(const DisplayTree& tree, std::string_view epoch, uint64_t version,
                              std::string_view token, std::string_view nonce) {
  std::string out;
  out.reserve(4096 + tree.nodes.size() * 200);
  out += "<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\">";
  out += "<meta name=\"qimu-token\" content=\"" + escapeHTML(token) + "\">";
  // The page's own icon, drawn here (a phone): the browser asks the server for none.
  out += "<link rel=\"icon\" href=\"" + std::string(kDisplayPageIcon) + "\">";
  out += "<title>qimu</title><style>";
  out += displayPageStyle();
  out += "</style></head><body>";
  // Said at once when the application cannot be reached; the page tries again for a while,
  // then offers a button.
  out += "<div id=\"gone\" role=\"alert\"><span id=\"gone-text\"></span> "
         "<button id=\"retry\" type=\"button\">重试 / Retry</button></div><div id=\"note\"></div>";
  const DisplayNode* screen = tree.node(DisplayTree::kScreenId);
  out += "<div id=\"phone\"><div id=\"screen\" data-epoch=\"" + escapeHTML(epoch) +
         "\" data-version=\"" + std::to_string(version) +
         "\" data-scale=\"" + cssNumber(tree.screenScale) + "\"" +
         (screen ? dataAttributes(*screen) : std::string()) + " style=\"width:" +
         cssPx(tree.screenWidth) + ";height:" + cssPx(tree.screenHeight) + "\">";
  if (screen) {
    for (uint64_t child : screen->children) {
      if (const DisplayNode* node = tree.node(child)) renderNode(tree, *node, out);
    }
  }
  // The screen's brightness, over everything it shows.
  out += "<div id=\"dim\"></div>";
  out += "</div></div><script nonce=\"" + std::string(nonce) + "\">";
  out += displayPageScript();
  out += "</script></body></html>\n";
  return out;
}

std::string displayPagePolicy(std::string_view nonce) {
  return "default-src 'none'; script-src 'nonce-" + std::string(nonce) +
         "'; style-src 'unsafe-inline'; img-src 'self' data:; frame-src 'self'; connect-src "
         "'self'; font-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors "
         "'none'";
}

}  // namespace qimu
