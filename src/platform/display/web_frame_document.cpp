#include "platform/display/web_frame_document.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/display/display_browser_files.h"
#include "platform/foundation/secure_random.h"
#include "platform/net/url.h"
#include "platform/web/web_document.h"

namespace qimu {

namespace {

std::string jsNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

size_t afterDoctype(std::string_view html) {
  size_t i = 0;
  while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
  constexpr std::string_view kDoctype = "<!doctype";
  if (html.size() - i < kDoctype.size()) return 0;
  for (size_t k = 0; k < kDoctype.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(html[i + k])) != kDoctype[k]) return 0;
  }
  const size_t end = html.find('>', i);
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

std::string freshNonce() {
  return secureRandomHex(16);
}

std::string webFrameDocument(std::string_view snapshot, std::string_view nonce, std::string_view key,
                             CGPoint start) {
  const size_t at = afterDoctype(snapshot);
  std::string out;
  out.reserve(snapshot.size() + webFrameScript().size() + 64);
  out.append(snapshot.substr(0, at));
  // Which document of its view this is and where its page starts, on our script's element:
  // the script reads them there, and so does the frame when this document comes to take the
  // place of another one in it.
  out += "<script nonce=\"";
  out += nonce;
  out += "\" data-qimu-key=\"";
  // The key is hex: nothing in it needs escaping.
  for (char c : key) {
    if (std::isxdigit(static_cast<unsigned char>(c))) out += c;
  }
  out += "\" data-qimu-start=\"" + jsNumber(start.x) + " " + jsNumber(start.y) + "\">";
  out += webFrameScript();
  out += "</script>";
  out.append(snapshot.substr(at));
  return out;
}

std::string spareWebFrameDocument(std::string_view nonce, std::string_view key) {
  static const std::string empty =
      WebDocument::parseString("<html><head><meta charset=\"utf-8\"></head><body></body></html>", URL())->serialize();
  return webFrameDocument(empty, nonce, key);
}

void holdFramePictures(WebDocument& snapshot) {
  for (WebElement img : snapshot.getElementsByTagName("img")) {
    // What the page itself wrote there is no address of its pictures.
    snapshot.removeAttribute(img, "data-qimu-src");
    std::optional<std::string> src = snapshot.attribute(img, "src");
    if (!src) continue;
    snapshot.setAttribute(img, "data-qimu-src", *src);
    snapshot.removeAttribute(img, "src");
  }
}

std::string webFramePolicy(std::string_view nonce, int port) {
  // The display by either of the names a browser may have opened it with.
  const std::string display = "http://127.0.0.1:" + std::to_string(port) + " http://localhost:" + std::to_string(port);
  return "sandbox allow-scripts; default-src 'none'; script-src 'nonce-" + std::string(nonce) +
         "'; style-src 'unsafe-inline'; img-src " + display + " data: blob:; font-src data:; media-src " +
         display + " data: blob:; connect-src 'none'; form-action 'none'; frame-ancestors 'self'";
}

}  // namespace qimu
