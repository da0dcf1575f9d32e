/*
 * Builds pictures from encoded bytes by reading just enough of the header to learn the format and
 * pixel size; no pixels are decoded here. The factories all rely on headerOf, which tries PNG,
 * JPEG and GIF in turn, so bytes it rejects make no picture. The methods that alter a picture
 * return a changed copy that shares the same encoded bytes.
 */
#include "platform/ui/ui_image.h"

#include <algorithm>

#include "platform/foundation/file_manager.h"

namespace qimu {

namespace {

// These readers do not check bounds; callers make sure that the bytes at the offset exist.
uint32_t be16(const Data& d, size_t at) {
  return (uint32_t(d[at]) << 8) | d[at + 1];
}
uint32_t be32(const Data& d, size_t at) {
  return (be16(d, at) << 16) | be16(d, at + 2);
}
uint32_t le16(const Data& d, size_t at) {
  return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8);
}

bool pngSize(const Data& d, uint32_t& w, uint32_t& h) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // 24 bytes cover the signature (8), the chunk length and type (4 each), and the width and height
  // (4 each).
  if (d.size() < 24 || !std::equal(sig, sig + 8, d.begin())) return false;
  if (d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return false;
  w = be32(d, 16);
  h = be32(d, 20);
  return true;
}

bool gifSize(const Data& d, uint32_t& w, uint32_t& h) {
  if (d.size() < 10 || d[0] != 'G' || d[1] != 'I' || d[2] != 'F' || d[3] != '8' ||
      (d[4] != '7' && d[4] != '9') || d[5] != 'a')
    return false;
  // GIF stores its sizes low byte first: 0x40 0x01 is 64 + 256 = 320.
  w = le16(d, 6);
  h = le16(d, 8);
  return true;
}

// Walks from segment to segment until a frame header gives the size. Bytes that run out first, or
// a missing 0xff where a marker is due, give no size.
bool jpegSize(const Data& d, uint32_t& w, uint32_t& h) {
  if (d.size() < 4 || d[0] != 0xff || d[1] != 0xd8) return false;
  size_t at = 2;
  while (at + 1 < d.size()) {
    if (d[at] != 0xff) return false;
    uint8_t marker = d[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    // These markers stand alone with no length field, so the next marker follows at once.
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
    if (marker == 0xd9 || marker == 0xda) return false;  // end or scan data before any frame header
    if (at + 2 > d.size()) return false;
    uint32_t length = be16(d, at);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) return false;
    // The three codes left out lie in the frame range but do not start a frame.
    bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      // Length (2), precision (1), height (2) and width (2) must all be present; height comes
      // before width.
      if (at + 7 > d.size()) return false;
      h = be16(d, at + 3);
      w = be16(d, at + 5);
      return true;
    }
    // Lands on the next marker: a segment whose length field is at 4 and holds 16 is followed by a
    // marker at 20.
    at += length;
  }
  return false;
}

}  // namespace

namespace {

// The format and pixel size the header of the bytes names; nothing when they are not a PNG,
// JPEG or GIF picture with a size above 0x0.
struct Header {
  ImageFormat format;
  int width;
  int height;
};

std::optional<Header> headerOf(const Data& data) {
  uint32_t w = 0, h = 0;
  ImageFormat format;
  if (pngSize(data, w, h)) {
    format = ImageFormat::PNG;
  } else if (jpegSize(data, w, h)) {
    format = ImageFormat::JPEG;
  } else if (gifSize(data, w, h)) {
    format = ImageFormat::GIF;
  } else {
    return std::nullopt;
  }
  // The upper bound keeps the casts to int in range; a PNG's 32-bit fields could exceed it.
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  return Header{format, static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

std::optional<UIImage> UIImage::fromData(Data data, double scale) {
  // Checked before the move, so rejected bytes are not put into a shared buffer.
  if (!headerOf(data)) return std::nullopt;
  return fromData(std::make_shared<const Data>(std::move(data)), scale);
}

std::optional<UIImage> UIImage::fromData(SharedData data, double scale) {
  if (!data) return std::nullopt;
  const std::optional<Header> header = headerOf(*data);
  if (!header) return std::nullopt;
  UIImage image;
  image.format_ = header->format;
  image.width_ = header->width;
  image.height_ = header->height;
  image.data_ = std::move(data);
  // A zero, negative or NaN scale becomes 1, which keeps the divisions in size() meaningful.
  image.scale_ = scale > 0 ? scale : 1.0;
  return image;
}

bool UIImage::isImageData(const Data& data) { return headerOf(data).has_value(); }

std::optional<UIImage> UIImage::fromFile(const std::string& path, double scale) {
  auto data = FileManager::defaultManager().contentsAtPath(path);
  // An unreadable file and a file that is no picture give the caller the same empty result.
  if (!data) return std::nullopt;
  return fromData(std::move(*data), scale);
}

CGSize UIImage::size() const {
  const double w = width_ / scale_;
  const double h = height_ / scale_;
  // A picture of 200x100 pixels at scale 2 is 100x50 points upright and 50x100 when turned right.
  switch (orientation_) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
      return CGSize{h, w};
    default:
      return CGSize{w, h};
  }
}

UIImage UIImage::withScale(double scale, UIImageOrientation orientation) const {
  UIImage copy = *this;
  copy.scale_ = scale > 0 ? scale : 1.0;
  copy.orientation_ = orientation;
  return copy;
}

UIImage UIImage::resizableImageWithCapInsets(UIEdgeInsets insets,
                                             UIImageResizingMode mode) const {
  UIImage copy = *this;
  copy.capInsets_ = insets;
  copy.resizingMode_ = mode;
  // The whole-number caps drop any fraction: a left inset of 10.5 gives a cap of 10, while
  // capInsets_ keeps 10.5.
  copy.leftCapWidth_ = static_cast<int>(insets.left);
  copy.topCapHeight_ = static_cast<int>(insets.top);
  return copy;
}

UIImage UIImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
  const CGSize points = size();
  UIEdgeInsets insets;
  if (leftCapWidth > 0) {
    insets.left = leftCapWidth;
    // Leaves one point to stretch: a width of 21 with a left cap of 10 gives a right inset of 10.
    // A cap wider than the picture gives 0, not a negative inset.
    insets.right = std::max(0.0, points.width - leftCapWidth - 1);
  }
  if (topCapHeight > 0) {
    insets.top = topCapHeight;
    insets.bottom = std::max(0.0, points.height - topCapHeight - 1);
  }
  UIImage copy = resizableImageWithCapInsets(insets, UIImageResizingMode::Stretch);
  copy.leftCapWidth_ = std::max(0, leftCapWidth);
  copy.topCapHeight_ = std::max(0, topCapHeight);
  return copy;
}

std::string UIImage::mimeType() const {
  switch (format_) {
    case ImageFormat::PNG:
      return "image/png";
    case ImageFormat::JPEG:
      return "image/jpeg";
    case ImageFormat::GIF:
      return "image/gif";
  }
  return "application/octet-stream";
}

}  // namespace qimu
