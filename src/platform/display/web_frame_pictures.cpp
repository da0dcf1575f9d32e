#include "platform/display/web_frame_pictures.h"

#include <string_view>

#include "platform/foundation/ascii_text.h"
#include "platform/net/http_request.h"
#include "platform/web/web_document.h"

namespace qimu {

namespace {

// A picture is fetched for at most this long.
constexpr double kFetchSeconds = 10;

bool startsWith(const Data& bytes, std::string_view magic, size_t at = 0) {
  if (bytes.size() < at + magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (bytes[at + i] != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

}  // namespace

WebFramePictures webFramePictures(const WebDocument& document) {
  WebFramePictures pictures;
  for (const std::string& written : document.imageSources()) {
    auto url = document.resolve(written);
    if (url && url->isHTTP()) pictures.emplace(written, url->absoluteString());
  }
  return pictures;
}

std::string webFramePictureType(const std::string& contentType, const Data& bytes) {
  std::string type = asciiLowercase(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  // A picture the page cannot run: no SVG (it may carry script).
  if (type.rfind("image/", 0) == 0 && type.find("svg") == std::string::npos) return type;
  if (!type.empty() && type != "application/octet-stream") return "";
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (startsWith(bytes, "\xff\xd8\xff")) return "image/jpeg";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "image/gif";
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return "image/webp";
  if (startsWith(bytes, "BM")) return "image/bmp";
  return "";
}

void fetchWebFramePicture(const std::string& url, const std::string& referer,
                          std::function<void(std::optional<WebFramePicture>)> done) {
  auto address = URL::parse(url);
  if (!address || !address->isHTTP()) {
    done(std::nullopt);
    return;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  if (!referer.empty()) request->addRequestHeader("Referer", referer);
  request->setTimeOutSeconds(kFetchSeconds);
  // The request holds itself until it ends.
  auto finished = [done](HttpRequest& r) {
    std::optional<WebFramePicture> picture;
    const int status = r.responseStatusCode();
    if (!r.error() && status >= 200 && status < 300) {
      const Data& bytes = r.responseData();
      std::string type = webFramePictureType(r.responseHeader("Content-Type").value_or(""), bytes);
      if (!type.empty() && !bytes.empty()) picture = WebFramePicture{std::move(type), bytes};
    }
    done(std::move(picture));
  };
  request->setCompletionBlock(finished);
  request->setFailedBlock(finished);
  request->startAsynchronous();
}

}  // namespace qimu
