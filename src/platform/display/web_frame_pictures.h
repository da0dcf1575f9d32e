#pragma once
// The pictures, videos and sounds of a web view's frame, as the page shows them. The
// person's browser cannot reach the site's hosts (only the application's network knows where
// they are) and must not fetch from a poster's hosts itself, so the frame asks the display
// for each of them, by the address the page writes, and the display fetches it through the
// application's network, as the web view's own browser engine would (with the page as the
// referrer and the shared cookies). Only those of the document the frame shows are fetched;
// an answer of another kind is none.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/web_frame_media_range.h"
#include "platform/foundation/data.h"

namespace qimu {

class HttpRequest;
class WebDocument;

// The pictures a page may ask for (its pictures and its videos' posters): the address as
// written -> the address it resolves to (http and https only).
using WebFramePictures = std::map<std::string, std::string>;
WebFramePictures webFramePictures(const WebDocument& document);
// The same for its videos and sounds (<video>, <audio> and their <source>s).
using WebFrameMedia = std::map<std::string, std::string>;
WebFrameMedia webFrameMedia(const WebDocument& document);

// The largest picture the display fetches for a frame, decoded: far less than a page may be,
// and more than any photograph a member posts needs.
inline constexpr uint64_t kWebFramePictureBytes = 6ull << 20;

struct WebFramePicture {
  std::string mimeType;
  // The fetch's own bytes, shared.
  SharedData bytes;
};

// Fetches `url` with `referer` (may be empty) through the application's network, on the main
// thread; `done` hears the picture, or nothing when the fetch failed or its answer is no
// picture: larger than kWebFramePictureBytes, or coded to decode to more than
// kMaximumPictureExpansion times its size, is none. `done` runs on the main thread.
void fetchWebFramePicture(const std::string& url, const std::string& referer,
                          std::function<void(std::optional<WebFramePicture>)> done);

// What a fetch of a video or sound answers: the whole (200), a part (206, with its
// Content-Range "bytes FIRST-LAST/TOTAL") or nothing there (416, "bytes */TOTAL").
struct WebFrameMediaPart {
  int status = 200;
  std::string mimeType;
  SharedData bytes = std::make_shared<const Data>();
  std::string contentRange;
};
// The part the browser hears of the site's answer (`status`, its Content-Type and
// Content-Range, and `body`) to a fetch of `asked` (a part, webFrameMediaPart): a 206 of just
// that part, a 416, or a 200 whole that holds no more than a part, cut to what was asked (416
// when nothing of it was: an empty whole, or a start beyond its end). Nothing for any other
// answer, a part that is not the one asked for, or bytes that are no video or sound.
std::optional<WebFrameMediaPart> webFrameMediaAnswer(const WebFrameMediaRange& asked, int status,
                                                     const std::string& contentType,
                                                     const std::string& contentRange, const SharedData& body);
// Fetches a video or sound the same way, of `range` one part at most (webFrameMediaPart):
// the site is asked for that part, and an answer that holds more than a part (a site that
// takes no ranges sends the whole) ends the fetch as soon as it passes that size, nothing of
// it kept. `done` hears the part, or nothing when the fetch failed or its answer is neither.
// The fetch is the returned request (null when none started): clearDelegatesAndCancel() on
// it stops it, and then `done` is not called.
std::shared_ptr<HttpRequest> fetchWebFrameMedia(const std::string& url, const std::string& referer,
                                                const WebFrameMediaRange& range,
                                                std::function<void(std::optional<WebFrameMediaPart>)> done);

// The picture type of the bytes, told by the answer's Content-Type ("image/...") or, without
// one, by their first bytes (PNG, JPEG, GIF, WebP, BMP); "" when they are no picture.
std::string webFramePictureType(const std::string& contentType, const Data& bytes);
// The video or sound type of the bytes, told by the answer's Content-Type ("video/...",
// "audio/...") or, without one, by their first bytes (MP4, WebM, Ogg, MP3, WAV); "" when they
// are neither.
std::string webFrameMediaType(const std::string& contentType, const Data& bytes);

}  // namespace qimu
