/*
 * Round-trips a generated bitmap through the PNG and JPEG encoders and decoders, then feeds them
 * input they must refuse. Encoded bytes are wrapped by UIImage::fromData, which reads the header,
 * and decodeImage then goes on to the pixels. PNG must come back byte for byte, while JPEG is
 * allowed a bounded error per channel.
 */
#include "platform/ui/image_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qimu {
namespace {

Bitmap gradient(int w, int h) {
  Bitmap b;
  b.width = w;
  b.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red grows with x and green with y, so swapped axes or channels would show. Red stays below
      // 255: at width 32 the last column gets 31 * 255 / 32 = 247.
      b.rgba.insert(b.rgba.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), 128, 255});
    }
  }
  return b;
}

TEST(ImageCodecTest, PngRoundTripsExactlyAndJpegClosely) {
  Bitmap source = gradient(32, 16);
  auto png = encodePNG(source);
  ASSERT_TRUE(png);
  auto pngImage = UIImage::fromData(*png);
  ASSERT_TRUE(pngImage);
  EXPECT_EQ(pngImage->format(), ImageFormat::PNG);
  EXPECT_EQ(pngImage->width(), 32);
  auto back = decodeImage(*pngImage);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, source.rgba);
  EXPECT_EQ(pngRepresentation(*pngImage), *png);

  auto jpeg = jpegRepresentation(*pngImage, 0.95);
  ASSERT_TRUE(jpeg);
  auto jpegImage = UIImage::fromData(*jpeg);
  ASSERT_TRUE(jpegImage);
  EXPECT_EQ(jpegImage->format(), ImageFormat::JPEG);
  EXPECT_EQ(jpegImage->height(), 16);
  auto decoded = decodeImage(*jpegImage);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->rgba.size(), source.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < source.rgba.size(); ++i)
    worst = std::max(worst, std::abs(decoded->rgba[i] - source.rgba[i]));
  EXPECT_LT(worst, 24);

  // A JPEG handed on as PNG is re-encoded.
  auto asPng = pngRepresentation(*jpegImage);
  ASSERT_TRUE(asPng);
  EXPECT_EQ(UIImage::fromData(*asPng)->format(), ImageFormat::PNG);
  EXPECT_EQ(UIImage::fromData(*asPng)->width(), 32);
}

TEST(ImageCodecTest, DamagedOrUnsupportedPicturesGiveNothing) {
  auto png = *encodePNG(gradient(8, 8));
  // Forty bytes cover the 8-byte signature and the 25-byte IHDR chunk, then stop 7 bytes into the
  // next chunk. The size stays readable but the pixel data does not.
  Data damagedPng(png.begin(), png.begin() + 40);
  damagedPng.resize(60, 0xee);
  // A JPEG frame header with nothing after it: the decoder fails (it must not end the process).
  Data headerOnlyJpeg = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03};
  Data gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0};
  for (const Data& d : {damagedPng, headerOnlyJpeg, gif}) {
    auto image = UIImage::fromData(d);
    ASSERT_TRUE(image);  // the header alone reads fine
    EXPECT_FALSE(decodeImage(*image));
    EXPECT_FALSE(jpegRepresentation(*image, 0.8));
  }
  EXPECT_FALSE(pngRepresentation(*UIImage::fromData(gif)));
  EXPECT_FALSE(pngRepresentation(*UIImage::fromData(headerOnlyJpeg)));
  EXPECT_FALSE(encodePNG(Bitmap{}));
  // A 2 by 2 picture needs 16 bytes of RGBA, so 3 are refused.
  EXPECT_FALSE(encodeJPEG(Bitmap{2, 2, {1, 2, 3}}, 1));
}

}  // namespace
}  // namespace qimu
