// GIF decoding with giflib: frames composed on a canvas of the logical screen's size, the
// way a browser shows an animation.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/ui/image_codec.h"

namespace qimu {

namespace {

// At four bytes a pixel this allows a canvas of 256 MiB; a screen of exactly 8192 by 8192 still
// passes, because only larger counts are refused.
constexpr uint64_t kMaxGIFPixels = uint64_t(1) << 26;
constexpr size_t kMaxFrames = 1000;

struct Reader {
  const Data* data;
  size_t at;
};

// Near the end of the data it copies what is left and answers the shorter count, which is how
// giflib learns that the input ran out. A negative length counts as 0.
int readBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const size_t left = reader->data->size() - reader->at;
  const size_t n = std::min(left, static_cast<size_t>(std::max(length, 0)));
  std::memcpy(out, reader->data->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

std::optional<std::vector<AnimationFrame>> decodeGIFFrames(const Data& data) {
  // Declared before the handle, so it is destroyed after it: giflib holds this address as its
  // UserData.
  Reader reader{&data, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readBytes, &error));
  if (!gif) return std::nullopt;
  // A damaged tail still leaves the frames read completely before it; the frame being read
  // when the damage showed is dropped.
  int complete = DGifSlurp(gif.get()) == GIF_OK ? gif->ImageCount : gif->ImageCount - 1;
  if (complete <= 0) return std::nullopt;
  const int width = gif->SWidth;
  const int height = gif->SHeight;
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxGIFPixels)
    return std::nullopt;

  std::vector<AnimationFrame> frames;
  std::vector<uint8_t> canvas(size_t(width) * height * 4, 0);
  const int count = std::min<int>(complete, static_cast<int>(kMaxFrames));
  for (int i = 0; i < count; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    // These values stand for a frame without a graphics control block: nothing transparent,
    // nothing disposed, and a delay of 0, which becomes 0.1 seconds below.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    const ColorMapObject* colors =
        saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
    // Without a palette or pixels the frame cannot be drawn. The frames before it are kept, but a
    // failure on the first one fails the whole decode.
    if (!colors || !saved.RasterBits) {
      if (frames.empty()) return std::nullopt;
      break;
    }
    const std::vector<uint8_t> before = canvas;
    const GifImageDesc& d = saved.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      const int cy = d.Top + y;
      // A frame may reach outside the logical screen; the part outside is skipped.
      if (cy < 0 || cy >= height) continue;
      for (int x = 0; x < d.Width; ++x) {
        const int cx = d.Left + x;
        if (cx < 0 || cx >= width) continue;
        const int index = saved.RasterBits[size_t(y) * d.Width + x];
        // A skipped pixel keeps what earlier frames left on the canvas, which is how a frame can
        // store just its changes.
        if (index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        uint8_t* px = &canvas[(size_t(cy) * width + cx) * 4];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    }
    AnimationFrame frame;
    frame.bitmap = Bitmap{width, height, canvas};
    // The delay counts hundredths of a second: 25 gives 0.25.
    frame.duration = control.DelayTime > 0 ? control.DelayTime / 100.0 : 0.1;
    frames.push_back(std::move(frame));
    // Disposal runs after the canvas was copied into the frame, so it affects what the next frame
    // is drawn over and not this one.
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, d.Top); y < std::min(height, d.Top + d.Height); ++y) {
        for (int x = std::max(0, d.Left); x < std::min(width, d.Left + d.Width); ++x) {
          std::fill_n(&canvas[(size_t(y) * width + x) * 4], 4, uint8_t(0));
        }
      }
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = before;
    }
  }
  return frames;
}

}  // namespace qimu
