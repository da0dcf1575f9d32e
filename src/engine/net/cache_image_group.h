#pragma once
// CacheImageGroup: two CacheImage records archived together under "img1" and "img2".
#include <memory>
#include <string>

#include "engine/net/cache_image.h"

namespace qimu {

class CacheImageGroup : public Object, public Coding {
 public:
  CacheImageGroup() = default;
  std::string className() const override { return "CacheImageGroup"; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  CacheImagePtr img1;
  CacheImagePtr img2;
};

}  // namespace qimu
