#pragma once
// CacheImage: a picture record of the framework's small loaders (a description, the page and
// picture addresses, the size, and the picture itself, which is not archived).
#include <memory>
#include <optional>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class CacheImage : public Object, public Coding {
 public:
  CacheImage() = default;
  static std::shared_ptr<CacheImage> create() { return std::make_shared<CacheImage>(); }

  std::string className() const override { return "CacheImage"; }
  // Keys "imageURL", "imageDesc", "bbsURL", "width", "height", in this order.
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  bool isTopItem() const { return false; }

  OptString imageDesc;
  OptString bbsURL;
  OptString imageURL;
  int32_t width = 0;
  int32_t height = 0;
  std::optional<UIImage> image;
};

using CacheImagePtr = std::shared_ptr<CacheImage>;

}  // namespace qimu
