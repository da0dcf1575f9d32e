#include "platform/display/web_frame_pictures.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/foundation/ascii_text.h"
#include "platform/net/http_request.h"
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

// Fetches `url` through the application's network; `done` hears the answer when it is of the
// kind `typeOf` names ("" for none).
void fetchWebFrameResource(const std::string& url, const std::string& referer,
                           std::string (*typeOf)(const std::string&, const Data&), double seconds,
                           std::function<void(std::optional<WebFramePicture>)> done) {
  auto address = URL::parse(url);
  if (!address || !address->isHTTP()) {
    done(std::nullopt);
    return;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  if (!referer.empty()) request->addRequestHeader("Referer", referer);
  request->setTimeOutSeconds(seconds);
  // The request holds itself until it ends.
  auto finished = [done, typeOf](HttpRequest& r) {
    std::optional<WebFramePicture> picture;
    const int status = r.responseStatusCode();
    if (!r.error() && status >= 200 && status < 300) {
      const Data& bytes = r.responseData();
      std::string type = typeOf(r.responseHeader("Content-Type").value_or(""), bytes);
      if (!type.empty() && !bytes.empty()) picture = WebFramePicture{std::move(type), bytes};
    }
    done(std::move(picture));
  };
  request->setCompletionBlock(finished);
  request->setFailedBlock(finished);
  request->startAsynchronous();
}

}  // namespace

void fetchWebFramePicture(const std::string& url, const std::string& referer,
                          std::function<void(std::optional<WebFramePicture>)> done) {
  fetchWebFrameResource(url, referer, &webFramePictureType, kPictureFetchSeconds, std::move(done));
}

std::optional<WebFrameMediaRange> parseWebFrameMediaRange(std::string_view header) {
  const auto number = [](std::string_view text) -> std::optional<uint64_t> {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
  };
  std::string_view spec = trimAscii(header, " \t");
  if (!spec.starts_with("bytes=")) return std::nullopt;
  spec = trimAscii(spec.substr(6), " \t");
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return std::nullopt;
  auto first = number(trimAscii(spec.substr(0, dash), " \t"));
  const std::string_view lastText = trimAscii(spec.substr(dash + 1), " \t");
  if (!first) return std::nullopt;
  WebFrameMediaRange range{*first, std::nullopt};
  if (!lastText.empty()) {
    range.last = number(lastText);
    if (!range.last || *range.last < range.first) return std::nullopt;
  }
  return range;
}

namespace {

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"): FIRST and LAST; nothing for another form.
std::optional<std::pair<uint64_t, uint64_t>> contentRangeSpan(std::string_view header) {
  header = trimAscii(header, " \t");
  if (!header.starts_with("bytes ")) return std::nullopt;
  std::string_view span = header.substr(6);
  span = span.substr(0, span.find('/'));
  auto range = parseWebFrameMediaRange("bytes=" + std::string(span));
  if (!range || !range->last) return std::nullopt;
  return std::make_pair(range->first, *range->last);
}

// What the browser hears of a fetched part: a part at the start is told by its type or first
// bytes as a whole is; a later one has no first bytes to tell, and goes as the type it was
// sent with when that is a video or sound, else as bytes no browser shows as a page.
std::string mediaPartType(const std::string& contentType, const Data& bytes, uint64_t first) {
  if (first == 0) return webFrameMediaType(contentType, bytes);
  const std::string type = webFrameMediaType(contentType, Data());
  return type.empty() ? "application/octet-stream" : type;
}

}  // namespace

std::shared_ptr<HttpRequest> fetchWebFrameMedia(const std::string& url, const std::string& referer,
                                                std::optional<WebFrameMediaRange> range,
                                                std::function<void(std::optional<WebFrameMediaPart>)> done) {
  auto address = URL::parse(url);
  if (!address || !address->isHTTP()) {
    done(std::nullopt);
    return nullptr;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  if (!referer.empty()) request->addRequestHeader("Referer", referer);
  // Byte ranges are of the bytes as they are stored.
  request->setAllowCompressedResponse(false);
  request->setTimeOutSeconds(kMediaFetchSeconds);
  if (range) {
    const uint64_t last = std::min(range->last.value_or(UINT64_MAX), range->first + kWebFrameMediaPartBytes - 1);
    request->addRequestHeader("Range", "bytes=" + std::to_string(range->first) + "-" + std::to_string(last));
  }
  // The request holds itself until it ends.
  auto finished = [done, range](HttpRequest& r) {
    const int status = r.responseStatusCode();
    if (r.error() || !(status == 200 || status == 206 || status == 416)) return done(std::nullopt);
    const std::string contentType = r.responseHeader("Content-Type").value_or("");
    const Data& bytes = r.responseData();
    WebFrameMediaPart part;
    if (status == 416) {
      part.status = 416;
      part.contentRange = r.responseHeader("Content-Range").value_or("bytes */*");
      return done(std::move(part));
    }
    uint64_t first = 0;
    if (status == 206) {
      // Only the part asked for.
      auto span = contentRangeSpan(r.responseHeader("Content-Range").value_or(""));
      if (!range || !span || span->first != range->first || span->second - span->first + 1 != bytes.size()) {
        return done(std::nullopt);
      }
      const std::string header = *r.responseHeader("Content-Range");
      part.status = 206;
      part.contentRange = header;
      first = span->first;
      part.bytes = bytes;
    } else if (range && (range->first > 0 || range->last)) {
      // The whole came (its server takes no ranges): the part asked for of it.
      if (range->first >= bytes.size()) {
        part.status = 416;
        part.contentRange = "bytes */" + std::to_string(bytes.size());
        return done(std::move(part));
      }
      const uint64_t last = std::min<uint64_t>(range->last.value_or(UINT64_MAX), bytes.size() - 1);
      part.status = 206;
      part.contentRange = "bytes " + std::to_string(range->first) + "-" + std::to_string(last) + "/" +
                          std::to_string(bytes.size());
      first = range->first;
      part.bytes.assign(bytes.begin() + static_cast<ptrdiff_t>(first), bytes.begin() + static_cast<ptrdiff_t>(last + 1));
    } else {
      part.bytes = bytes;
    }
    part.mimeType = mediaPartType(contentType, part.bytes, first);
    if (part.mimeType.empty() || part.bytes.empty()) return done(std::nullopt);
    done(std::move(part));
  };
  request->setCompletionBlock(finished);
  request->setFailedBlock(finished);
  request->startAsynchronous();
  return request;
}

}  // namespace qimu
