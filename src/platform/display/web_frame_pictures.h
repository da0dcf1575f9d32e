#pragma once
// The pictures of a web view's frame, as the page shows them. The person's browser cannot
// reach the site's hosts (only the application's network knows where they are), so the
// frame asks the display for each picture of its page, by the address the page writes, and
// the display fetches it through the application's network, as the web view's own browser
// engine would (with the page as the referrer and the shared cookies). Only the pictures of
// the document the frame shows are fetched; an answer that is no picture is none.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace qimu {

class WebDocument;

// The pictures a page may ask for: the address as written -> the address it resolves to
// (http and https only).
using WebFramePictures = std::map<std::string, std::string>;
WebFramePictures webFramePictures(const WebDocument& document);

struct WebFramePicture {
  std::string mimeType;
  Data bytes;
};

// Fetches `url` with `referer` (may be empty) through the application's network, on the main
// thread; `done` hears the picture, or nothing when the fetch failed or its answer is no
// picture. `done` runs on the main thread.
void fetchWebFramePicture(const std::string& url, const std::string& referer,
                          std::function<void(std::optional<WebFramePicture>)> done);

// The picture type of the bytes, told by the answer's Content-Type ("image/...") or, without
// one, by their first bytes (PNG, JPEG, GIF, WebP, BMP); "" when they are no picture.
std::string webFramePictureType(const std::string& contentType, const Data& bytes);

}  // namespace qimu
