#pragma once
// A picture of the platform: its encoded bytes, with the format and the pixel size read from
// the PNG, JPEG or GIF header, and what the platform keeps beside them: the scale (pixels per
// point, 2 for an "@2x" picture), the orientation in which it is drawn, and the cap insets of
// a resizable picture. Bytes that are not such a picture make no image.
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/ui/geometry.h"

namespace qimu {

enum class ImageFormat { PNG, JPEG, GIF };

enum class UIImageOrientation {
  Up,
  Down,           // turned by 180 degrees
  Left,           // turned by 90 degrees anticlockwise
  Right,          // turned by 90 degrees clockwise
  UpMirrored,     // flipped left to right
  DownMirrored,   // flipped top to bottom
  LeftMirrored,   // flipped left to right, then turned anticlockwise
  RightMirrored,  // flipped left to right, then turned clockwise
};

// How the middle of a resizable picture fills a larger rectangle.
enum class UIImageResizingMode { Tile, Stretch };

class UIImage {
 public:
  // Nothing for bytes that are not a PNG, JPEG or GIF picture with a size above 0x0.
  static std::optional<UIImage> fromData(Data data, double scale = 1.0);
  // The same over shared bytes (a response body), kept without a copy.
  static std::optional<UIImage> fromData(SharedData data, double scale = 1.0);
  // Whether fromData would make a picture of the bytes.
  static bool isImageData(const Data& data);
  static std::optional<UIImage> fromFile(const std::string& path, double scale = 1.0);
  // A picture with no pixels (0x0 points), as a newly made image of the platform: drawing it
  // draws nothing, so a bar given it for its background or shadow shows none, and it has no
  // PNG or JPEG representation.
  static UIImage emptyImage() { return UIImage(); }

  ImageFormat format() const { return format_; }
  // Pixels of the stored picture, before its orientation is applied.
  int width() const { return width_; }
  int height() const { return height_; }
  const Data& data() const { return *data_; }
  // "image/png", "image/jpeg", "image/gif".
  std::string mimeType() const;

  // Points per side as drawn: pixels divided by the scale, width and height exchanged for
  // the four turned orientations.
  CGSize size() const;
  double scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }

  // The same picture drawn at another scale or in another orientation.
  UIImage withScale(double scale, UIImageOrientation orientation) const;

  // The name the picture was loaded by from the application's resources ("back.png"); empty
  // for a picture made otherwise. Shown in view dumps; not part of equality.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // A resizable copy: the corners (insets in points) keep their size when the picture is
  // drawn larger, the edges stretch (or tile) along one direction and the middle in both.
  UIImage resizableImageWithCapInsets(UIEdgeInsets insets,
                                      UIImageResizingMode mode = UIImageResizingMode::Tile) const;
  // The older form: a left cap and a top cap; the stretched middle is one point wide and high
  // (right cap = width - left - 1, bottom cap = height - top - 1) and stretches. A cap of 0
  // makes that direction stretch whole.
  UIImage stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
  const UIEdgeInsets& capInsets() const { return capInsets_; }
  UIImageResizingMode resizingMode() const { return resizingMode_; }
  int leftCapWidth() const { return leftCapWidth_; }
  int topCapHeight() const { return topCapHeight_; }
  bool isResizable() const { return capInsets_ != UIEdgeInsets{} || resizingMode_ == UIImageResizingMode::Stretch; }

  bool operator==(const UIImage& other) const {
    return (data_ == other.data_ || *data_ == *other.data_) && scale_ == other.scale_ &&
           orientation_ == other.orientation_ && capInsets_ == other.capInsets_ &&
           resizingMode_ == other.resizingMode_;
  }

 private:
  UIImage() = default;
  ImageFormat format_ = ImageFormat::PNG;
  int width_ = 0;
  int height_ = 0;
  SharedData data_ = std::make_shared<const Data>();
  double scale_ = 1.0;
  UIImageOrientation orientation_ = UIImageOrientation::Up;
  UIEdgeInsets capInsets_;
  UIImageResizingMode resizingMode_ = UIImageResizingMode::Tile;
  int leftCapWidth_ = 0;
  int topCapHeight_ = 0;
  std::string name_;
};

}  // namespace qimu
