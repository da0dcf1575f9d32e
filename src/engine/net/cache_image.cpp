/*
 * Archives a picture record's addresses, description and size and reads them back; each key must
 * be spelled the same on both sides, and decoding leaves an already loaded image as it was.
 */
#include "engine/net/cache_image.h"

namespace qimu {

void CacheImage::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(imageURL), "imageURL");
  coder.encodeObject(textValue(imageDesc), "imageDesc");
  coder.encodeObject(textValue(bbsURL), "bbsURL");
  coder.encodeInt32(width, "width");
  coder.encodeInt32(height, "height");
}

void CacheImage::initWithCoder(KeyedUnarchiver& coder) {
  imageURL = decodeText(coder, "imageURL");
  imageDesc = decodeText(coder, "imageDesc");
  bbsURL = decodeText(coder, "bbsURL");
  width = coder.decodeInt32("width");
  height = coder.decodeInt32("height");
}

}  // namespace qimu
