#pragma once
// A picture of the platform: its encoded bytes, with the format and the pixel size read from
// the PNG, JPEG or GIF header. Bytes that are not such a picture make no image.
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace qimu {

enum class ImageFormat { PNG, JPEG, GIF };

class UIImage {
 public:
  // Nothing for bytes that are not a PNG, JPEG or GIF picture with a size above 0x0.
  static std::optional<UIImage> fromData(Data data);
  static std::optional<UIImage> fromFile(const std::string& path);

  ImageFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const Data& data() const { return data_; }
  // "image/png", "image/jpeg", "image/gif".
  std::string mimeType() const;

  bool operator==(const UIImage& other) const { return data_ == other.data_; }

 private:
  UIImage() = default;
  ImageFormat format_ = ImageFormat::PNG;
  int width_ = 0;
  int height_ = 0;
  Data data_;
};

}  // namespace qimu
