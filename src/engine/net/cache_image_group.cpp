/*
 * Archives two picture records as nested objects; a missing one is written as an empty Value, and
 * decoding replaces both pointers, whatever they held before.
 */
#include "engine/net/cache_image_group.h"

namespace qimu {

void CacheImageGroup::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(img1 ? Value(img1) : Value(), "img1");
  coder.encodeObject(img2 ? Value(img2) : Value(), "img2");
}

void CacheImageGroup::initWithCoder(KeyedUnarchiver& coder) {
  img1 = coder.decodeObject("img1").objectAs<CacheImage>();
  img2 = coder.decodeObject("img2").objectAs<CacheImage>();
}

}  // namespace qimu
