#include "platform/display/web_frame_pictures.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/foundation/ascii_text.h"
#include "platform/net/http_request.h"
#include "platform/net/post_resource_hosts.h"
#include "platform/web/web_document.h"

namespace qimu {

namespace {

// A picture is fetched for at most this long; a video or sound, longer.
constexpr double kPictureFetchSeconds = 10;
constexpr double kMediaFetchSeconds = 120;

bool startsWith(const Data& bytes, std::string_view magic, size_t at = 0) {
  if (bytes.size() < at + magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (bytes[at + i] != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

// Adds the address as written, when it resolves to an http or https address.
void addWebFrameAddress(const WebDocument& document, const std::string& written,
                        std::map<std::string, std::string>& addresses) {
  auto url = document.resolve(written);
  if (url && url->isHTTP()) addresses.emplace(written, url->absoluteString());
}

}  // namespace

WebFramePictures webFramePictures(const WebDocument& document) {
  WebFramePictures pictures;
  for (const std::string& written : document.imageSources()) addWebFrameAddress(document, written, pictures);
  for (WebElement video : document.getElementsByTagName("video")) {
    if (auto poster = document.attribute(video, "poster")) addWebFrameAddress(document, *poster, pictures);
  }
  return pictures;
}

WebFrameMedia webFrameMedia(const WebDocument& document) {
  WebFrameMedia media;
  for (const char* tag : {"video", "audio", "source"}) {
    for (WebElement element : document.getElementsByTagName(tag)) {
      if (auto src = document.attribute(element, "src")) addWebFrameAddress(document, *src, media);
    }
  }
  return media;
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

std::string webFrameMediaType(const std::string& contentType, const Data& bytes) {
  std::string type = asciiLowercase(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  if (type.rfind("video/", 0) == 0 || type.rfind("audio/", 0) == 0) return type;
  if (!type.empty() && type != "application/octet-stream") return "";
  if (startsWith(bytes, "ftyp", 4)) return "video/mp4";
  if (startsWith(bytes, "\x1a\x45\xdf\xa3")) return "video/webm";
  if (startsWith(bytes, "OggS")) return "audio/ogg";
  if (startsWith(bytes, "ID3") || (bytes.size() > 1 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0)) {
    return "audio/mpeg";
  }
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8)) return "audio/wav";
  return "";
}

namespace {

// What the browser hears of a fetched part: a part at the start is told by its type or first
// bytes as a whole is; a later one has no first bytes to tell, and goes as the type it was
// sent with when that is a video or sound, else as bytes no browser shows as a page.
std::string mediaPartType(const std::string& contentType, const Data& bytes, uint64_t first) {
  if (first == 0) return webFrameMediaType(contentType, bytes);
  const std::string type = webFrameMediaType(contentType, Data());
  return type.empty() ? "application/octet-stream" : type;
}

}  // namespace

void fetchWebFramePicture(const std::string& url, const std::string& referer,
                          std::function<void(std::optional<WebFramePicture>)> done) {
  auto address = URL::parse(url);
  if (!address || !address->isHTTP() || !isFetchableForAPost(*address)) {
    done(std::nullopt);
    return;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  // Whatever its name resolves to, and wherever it redirects.
  request->setPublicAddressesOnly(true);
  if (!referer.empty()) request->addRequestHeader("Referer", referer);
  request->setTimeOutSeconds(kPictureFetchSeconds);
  request->setMaximumBodyBytes(kWebFramePictureBytes);
  request->setMaximumExpansion(kMaximumPictureExpansion);
  // The request holds itself until it ends.
  auto finished = [done](HttpRequest& r) {
    std::optional<WebFramePicture> picture;
    const int status = r.responseStatusCode();
    if (!r.error() && status >= 200 && status < 300) {
      // The request's own bytes, shared on to the browser: no copy of them is made.
      SharedData bytes = r.responseBody();
      std::string type = webFramePictureType(r.responseHeader("Content-Type").value_or(""), *bytes);
      if (!type.empty() && !bytes->empty()) picture = WebFramePicture{std::move(type), std::move(bytes)};
    }
    done(std::move(picture));
  };
  request->setCompletionBlock(finished);
  request->setFailedBlock(finished);
  request->startAsynchronous();
}

std::optional<WebFrameMediaPart> webFrameMediaAnswer(const WebFrameMediaRange& asked, int status,
                                                     const std::string& contentType,
                                                     const std::string& contentRange, const SharedData& body) {
  if (!(status == 200 || status == 206 || status == 416)) return std::nullopt;
  const Data& bytes = *body;
  if (bytes.size() > kWebFrameMediaPartBytes) return std::nullopt;
  WebFrameMediaPart part;
  if (status == 416) {
    part.status = 416;
    part.contentRange = contentRange.empty() ? "bytes */*" : contentRange;
    return part;
  }
  uint64_t first = 0;
  if (status == 206) {
    // Only the part asked for.
    auto span = webFrameContentRangeSpan(contentRange);
    if (!span || span->second - span->first + 1 != bytes.size()) return std::nullopt;
    const bool fits = asked.suffix ? bytes.size() <= *asked.suffix
                                   : span->first == asked.first && span->second <= *asked.last;
    if (!fits) return std::nullopt;
    part.status = 206;
    part.contentRange = contentRange;
    first = span->first;
    part.bytes = body;
  } else {
    // The whole came (its server takes no ranges; it is no larger than a part): the part
    // asked for of it, or the whole when that is what was asked. Nothing is in an empty whole,
    // and no range asks for nothing: no part of it can be answered.
    const uint64_t total = bytes.size();
    if (total == 0 || (!asked.suffix && asked.first >= total)) {
      part.status = 416;
      part.contentRange = "bytes */" + std::to_string(total);
      return part;
    }
    uint64_t last = total - 1;
    if (asked.suffix) {
      first = total - std::min<uint64_t>(*asked.suffix, total);
    } else {
      first = asked.first;
      if (asked.last) last = std::min(last, *asked.last);
    }
    if (first == 0 && last + 1 == total) {
      part.bytes = body;
    } else {
      part.status = 206;
      part.contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total);
      part.bytes = std::make_shared<const Data>(bytes.begin() + static_cast<ptrdiff_t>(first),
                                                bytes.begin() + static_cast<ptrdiff_t>(last + 1));
    }
  }
  part.mimeType = mediaPartType(contentType, *part.bytes, first);
  if (part.mimeType.empty() || part.bytes->empty()) return std::nullopt;
  return part;
}

std::shared_ptr<HttpRequest> fetchWebFrameMedia(const std::string& url, const std::string& referer,
                                                const WebFrameMediaRange& range,
                                                std::function<void(std::optional<WebFrameMediaPart>)> done) {
  auto address = URL::parse(url);
  if (!address || !address->isHTTP() || !isFetchableForAPost(*address)) {
    done(std::nullopt);
    return nullptr;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  // Whatever its name resolves to, and wherever it redirects.
  request->setPublicAddressesOnly(true);
  if (!referer.empty()) request->addRequestHeader("Referer", referer);
  // Byte ranges are of the bytes as they are stored.
  request->setAllowCompressedResponse(false);
  request->setTimeOutSeconds(kMediaFetchSeconds);
  const WebFrameMediaRange asked = webFrameMediaPart(range);
  request->addRequestHeader("Range", webFrameMediaRangeHeader(asked));
  request->setMaximumBodyBytes(kWebFrameMediaPartBytes);
  // The request holds itself until it ends.
  auto finished = [done, asked](HttpRequest& r) {
    if (r.error()) return done(std::nullopt);
    done(webFrameMediaAnswer(asked, r.responseStatusCode(), r.responseHeader("Content-Type").value_or(""),
                             r.responseHeader("Content-Range").value_or(""), r.responseBody()));
  };
  request->setCompletionBlock(finished);
  request->setFailedBlock(finished);
  request->startAsynchronous();
  return request;
}

}  // namespace qimu
