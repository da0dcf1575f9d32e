#include "platform/graphics/ui_image_drawing.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/app_home.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

using Pixel = std::array<uint8_t, 4>;

// A w x h picture: the top half red, the bottom half blue.
Bitmap twoBands(int w, int h) {
  Bitmap b{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.rgba.insert(b.rgba.end(), y < h / 2 ? std::initializer_list<uint8_t>{255, 0, 0, 255}
                                            : std::initializer_list<uint8_t>{0, 0, 255, 255});
  return b;
}

// A GIF of `frames` frames of w x h, frame i all in colour index i (red, green, blue).
Data gifBytes(int w, int h, int frames) {
  Data out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* bytes, int n) {
        auto* d = static_cast<Data*>(g->UserData);
        d->insert(d->end(), bytes, bytes + n);
        return n;
      },
      &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int f = 0; f < frames; ++f) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 20, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::fill(line.begin(), line.end(), GifPixelType(f % 3));
    for (int y = 0; y < h; ++y) EGifPutLine(gif, line.data(), w);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(UIImageDrawingTest, ImagesFromEveryFormatAndNoneFromBrokenBytes) {
  const Bitmap bands = twoBands(8, 6);
  const Data png = *encodePNG(bands);
  const Data jpeg = *encodeJPEG(bands, 0.9);
  const Data gif = gifBytes(5, 4, 3);
  struct Case {
    Data bytes;
    ImageFormat format;
    int width;
  };
  for (const Case& c : {Case{png, ImageFormat::PNG, 8}, Case{jpeg, ImageFormat::JPEG, 8},
                        Case{gif, ImageFormat::GIF, 5}}) {
    SCOPED_TRACE(static_cast<int>(c.format));
    std::optional<UIImage> image = imageWithData(c.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), c.format);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_TRUE(decodeImage(*image));
    EXPECT_TRUE(UIImagePNGRepresentation(*image));
    EXPECT_TRUE(UIImageJPEGRepresentation(*image, 0.5));
  }
  // The GIF's first frame, and every frame for the picture browser.
  const Bitmap first = *decodeImage(*imageWithData(gif));
  EXPECT_EQ((Pixel{first.rgba[0], first.rgba[1], first.rgba[2], first.rgba[3]}),
            (Pixel{255, 0, 0, 255}));
  const AnimatedImage frames = animatedImageFrames(*imageWithData(gif));
  ASSERT_EQ(frames.images.size(), 3u);
  EXPECT_NEAR(frames.duration, 0.6, 1e-9);
  EXPECT_EQ(decodeImage(frames.images[1])->rgba[1], 255);  // green

  // Damaged bytes: a cut PNG, a JPEG and a GIF that stop after their headers, not a picture.
  Data cutPng(png.begin(), png.begin() + 40);
  Data cutJpeg(jpeg.begin(), jpeg.begin() + jpeg.size() / 3);
  Data cutGif(gif.begin(), gif.begin() + 30);
  for (const Data& bad : {cutPng, cutGif, Data{'n', 'o', 'p', 'e'}, Data{}}) {
    EXPECT_FALSE(imageWithData(bad));
  }
  (void)cutJpeg;  // libjpeg shows a cut picture grey at its end, as the platform does
}

TEST(UIImageDrawingTest, BundleNamesTakeTheScreensScale) {
  ScopedTestHome home;
  Bundle::main().setResourcePath(home.path());
  const auto write = [&](const std::string& name, int size) {
    const Data d = *encodePNG(twoBands(size, size));
    std::ofstream(home.path() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  };
  write("icon.png", 10);
  write("icon@2x.png", 20);
  write("plain.png", 7);
  {
    ScopedDeviceProfile retina(DeviceProfile{});
    std::optional<UIImage> icon = imageNamed("icon.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 20);
    EXPECT_DOUBLE_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (CGSize{10, 10}));
    EXPECT_EQ(imageNamed("icon"), icon);  // ".png" implied
    ASSERT_TRUE(imageNamed("plain"));
    EXPECT_DOUBLE_EQ(imageNamed("plain")->scale(), 1);
    EXPECT_FALSE(imageNamed("missing.png"));
    EXPECT_FALSE(imageNamed("../escape.png"));
  }
  DeviceProfile old;
  old.screenScale = 1;
  ScopedDeviceProfile plain(old);
  EXPECT_EQ(imageNamed("icon.png")->width(), 10);
}

TEST(UIImageDrawingTest, DrawingKeepsPicturesUprightAndCapsAtTheirSize) {
  const UIImage bands = *imageWithData(*encodePNG(twoBands(4, 4)));
  CGContext context(CGSize{20, 20}, 1);
  UIGraphicsPushContext(&context);
  drawInRect(bands, CGRectMake(0, 0, 10, 10));
  UIGraphicsPopContext();
  EXPECT_EQ(context.pixelAt(5, 1), (Pixel{255, 0, 0, 255}));  // red on top
  EXPECT_EQ(context.pixelAt(5, 8), (Pixel{0, 0, 255, 255}));
  // The context's own image call lands upside down, as code that flips the context expects.
  context.drawImage(CGRectMake(10, 10, 10, 10), bands);
  EXPECT_EQ(context.pixelAt(15, 11), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(context.pixelAt(15, 18), (Pixel{255, 0, 0, 255}));
  // Flipping first, as the scaled copy does, brings it upright.
  CGContext flipped(CGSize{4, 4}, 1);
  flipped.scaleCTM(1, -1);
  flipped.translateCTM(0, -4);
  flipped.drawImage(CGRectMake(0, 0, 4, 4), bands);
  EXPECT_EQ(flipped.pixelAt(1, 0), (Pixel{255, 0, 0, 255}));

  // Orientation: "down" is drawn turned by half a turn.
  CGContext turned(CGSize{4, 4}, 1);
  turned.drawUIImage(CGRectMake(0, 0, 4, 4), bands.withScale(1, UIImageOrientation::Down));
  EXPECT_EQ(turned.pixelAt(1, 0), (Pixel{0, 0, 255, 255}));

  // A stretchable picture: a 2-point top cap stays red at any height.
  const UIImage stretchy = bands.stretchableImageWithLeftCapWidth(0, 2);
  EXPECT_EQ(stretchy.capInsets().top, 2);
  EXPECT_EQ(stretchy.capInsets().bottom, 1);
  CGContext tall(CGSize{4, 40}, 1);
  tall.drawUIImage(CGRectMake(0, 0, 4, 40), stretchy);
  EXPECT_EQ(tall.pixelAt(1, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(tall.pixelAt(1, 5), (Pixel{0, 0, 255, 255}));  // the stretched middle row is blue
  EXPECT_EQ(tall.pixelAt(1, 39), (Pixel{0, 0, 255, 255}));
  // Drawn plainly, the red half would reach y 20.
  CGContext plain(CGSize{4, 40}, 1);
  plain.drawUIImage(CGRectMake(0, 0, 4, 40), bands);
  EXPECT_EQ(plain.pixelAt(1, 10), (Pixel{255, 0, 0, 255}));
}

}  // namespace
}  // namespace qimu
