/*
 * Checks cutting, white washing and saving of pictures on small bitmaps whose pixels are known one
 * by one. Pictures are built by imageOf, passed through the function under test and read back by
 * pixelsOf. PNG is lossless, so the values can be compared exactly.
 */
#include "common/drawing/uiimage_tddf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/ui/image_codec.h"

namespace qimu {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Pixels are given row by row from the top, width * height of them. The picture takes a trip
// through PNG data, and both results are dereferenced unchecked, so the bitmap must be one that
// can be encoded.
UIImage imageOf(int width, int height, const std::vector<Pixel>& pixels) {
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  for (const Pixel& p : pixels) bitmap.rgba.insert(bitmap.rgba.end(), p.begin(), p.end());
  return *UIImage::fromData(*encodePNG(bitmap));
}

std::vector<Pixel> pixelsOf(const UIImage& image) {
  const Bitmap bitmap = *decodeImage(image);
  std::vector<Pixel> pixels;
  for (size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) {
    pixels.push_back({bitmap.rgba[i], bitmap.rgba[i + 1], bitmap.rgba[i + 2], bitmap.rgba[i + 3]});
  }
  return pixels;
}

// The number sits in the red byte, so it must be within 0 to 255; full opacity leaves it unchanged
// by alpha.
Pixel numbered(int n) {
  return {static_cast<uint8_t>(n), 0, 0, 255};
}

// A 4 x 3 picture whose pixel at (x, y) has the red value 10 * y + x.
UIImage grid() {
  std::vector<Pixel> pixels;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) pixels.push_back(numbered(10 * y + x));
  }
  return imageOf(4, 3, pixels);
}

TEST(UIImageTddfTest, PartsAreCutToTheImage) {
  // The reds name the pixels expected in the part, row by row. {2, 1, 5, 5} on the 4 x 3 grid
  // keeps columns 2 and 3 of rows 1 and 2; {-1, -1, 2, 2} keeps only the pixel at (0, 0).
  struct Case {
    PixelRect rect;
    int width, height;
    std::vector<int> reds;
  } cases[] = {
      {{1, 1, 2, 2}, 2, 2, {11, 12, 21, 22}},
      {{2, 1, 5, 5}, 2, 2, {12, 13, 22, 23}},  // beyond the right and bottom edges
      {{-1, -1, 2, 2}, 1, 1, {0}},             // before the left and top edges
  };
  for (const Case& c : cases) {
    const std::optional<UIImage> part = getImagePartRect(grid(), c.rect);
    ASSERT_TRUE(part.has_value()) << c.rect.x << "," << c.rect.y;
    EXPECT_EQ(part->width(), c.width);
    EXPECT_EQ(part->height(), c.height);
    std::vector<int> reds;
    for (const Pixel& p : pixelsOf(*part)) reds.push_back(p[0]);
    EXPECT_EQ(reds, c.reds);
  }
  // Column 4 is the first one past the right edge, so nothing is left after cutting.
  EXPECT_FALSE(getImagePartRect(grid(), {4, 0, 2, 2}).has_value());  // outside
  EXPECT_FALSE(getImagePartRect(grid(), {0, 0, 0, 2}).has_value());  // empty
}

TEST(UIImageTddfTest, PicturesWithoutBitmapGiveNothing) {
  // A GIF header is a picture, but it is not decoded to pixels.
  const Data gif{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, ';'};
  const std::optional<UIImage> image = UIImage::fromData(gif);
  ASSERT_TRUE(image.has_value());
  EXPECT_FALSE(getImagePartRect(*image, {0, 0, 1, 1}).has_value());
  EXPECT_FALSE(imageBlendWhiteColor(*image, 0.5).has_value());
}

TEST(UIImageTddfTest, WhiteBlendWashesTheShapeOnly) {
  // One opaque red pixel and one fully transparent pixel, whose hidden blue must not turn into
  // visible white.
  const UIImage image = imageOf(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 0}});
  struct Case {
    double alpha;
    Pixel red;
  } cases[] = {
      {0.0, {255, 0, 0, 255}},
      {0.4, {255, 102, 102, 255}},
      {1.0, {255, 255, 255, 255}},
  };
  // The wash mixes towards white: at 0.4 green and blue go from 0 to 0.4 * 255 = 102, while red is
  // already at 255.
  for (const Case& c : cases) {
    const std::optional<UIImage> washed = imageBlendWhiteColor(image, c.alpha);
    ASSERT_TRUE(washed.has_value());
    EXPECT_EQ(washed->width(), 2);
    const std::vector<Pixel> pixels = pixelsOf(*washed);
    EXPECT_EQ(pixels[0], c.red) << c.alpha;
    EXPECT_EQ(pixels[1][3], 0) << c.alpha;  // no shape, no white
  }
}

TEST(UIImageTddfTest, SavedPngReadsBackEitherWay) {
  ScopedTestHome home;
  const UIImage image = grid();
  for (const bool atomically : {true, false}) {
    const std::string path = home.path() + (atomically ? "/a.png" : "/b.png");
    ASSERT_TRUE(savePNGToPath(image, path, atomically));
    const std::optional<UIImage> read = UIImage::fromFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(pixelsOf(*read), pixelsOf(image));
    // The missing folder is not created; the save reports failure in both modes.
    EXPECT_FALSE(savePNGToPath(image, home.path() + "/missing/c.png", atomically));
  }
}

}  // namespace
}  // namespace qimu
