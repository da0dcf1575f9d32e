/*
 * Builds share pictures from bytes, a URL or a path, and turns pictures and media kinds into the
 * plain values that share records hold.
 */
#include "platform/services/ss_publish_content.h"

namespace qimu {

std::string mediaTypeName(SSPublishContentMediaType type) {
  switch (type) {
    case SSPublishContentMediaType::Text: return "text";
    case SSPublishContentMediaType::Image: return "image";
    case SSPublishContentMediaType::News: return "news";
    case SSPublishContentMediaType::Gif: return "gif";
    case SSPublishContentMediaType::Auto: return "auto";
  }
  // Reached only by a number cast to the enum that matches none of its values.
  return "text";
}

// Fills only the fields its kind uses; location stays empty, just as data and the names do in the
// other two factories.
SSPublishImage SSPublishImage::withData(Data data, std::string fileName, std::string mimeType) {
  SSPublishImage image;
  image.kind = Kind::Bytes;
  image.data = std::move(data);
  image.fileName = std::move(fileName);
  image.mimeType = std::move(mimeType);
  return image;
}

SSPublishImage SSPublishImage::withUrl(std::string url) {
  SSPublishImage image;
  image.kind = Kind::Url;
  image.location = std::move(url);
  return image;
}

SSPublishImage SSPublishImage::withPath(std::string path) {
  SSPublishImage image;
  image.kind = Kind::Path;
  image.location = std::move(path);
  return image;
}

// Bytes are reduced to their count: a 2048-byte "a.png" gives its name, its MIME type and size
// 2048, not the picture itself.
Dictionary SSPublishImage::summary() const {
  switch (kind) {
    case Kind::Bytes:
      return Dictionary{{"fileName", fileName}, {"mimeType", mimeType},
                        {"size", static_cast<int64_t>(data.size())}};
    case Kind::Url: return Dictionary{{"url", location}};
    case Kind::Path: return Dictionary{{"path", location}};
  }
  return Dictionary();
}

}  // namespace qimu
