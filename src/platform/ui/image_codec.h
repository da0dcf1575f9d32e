#pragma once
// Decoding pictures to pixels (libpng, libjpeg-turbo, giflib) and writing them as PNG or JPEG,
// for drawing and for the places that hand a picture on in a given format (a PNG mail
// attachment, say).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/ui/ui_image.h"

namespace qimu {

// Pixels, four bytes (R, G, B, A) each, row after row.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The picture's pixels (a GIF's first frame); nothing for bytes the decoder rejects (a
// damaged picture).
std::optional<Bitmap> decodeImage(const UIImage& image);

// One frame of an animated GIF: the whole picture as it shows after the frame is drawn, and
// how long it shows (seconds; the platform's 0.1 for a delay of 0).
struct AnimationFrame {
  Bitmap bitmap;
  double duration = 0.1;
};
// Every frame of a GIF, composed in order with each frame's disposal; nothing for bytes that
// are not a readable GIF.
std::optional<std::vector<AnimationFrame>> decodeGIFFrames(const Data& data);
std::optional<Data> encodePNG(const Bitmap& bitmap);
// `quality` from 0 (smallest) to 1 (best); transparency is dropped.
std::optional<Data> encodeJPEG(const Bitmap& bitmap, double quality);

// The picture as PNG bytes: a PNG as it is, a JPEG re-encoded; nothing when it cannot be.
std::optional<Data> pngRepresentation(const UIImage& image);
// The picture as JPEG bytes at `quality`; nothing when it cannot be.
std::optional<Data> jpegRepresentation(const UIImage& image, double quality);

}  // namespace qimu
