#pragma once
// Decoding pictures to pixels and writing them as PNG or JPEG (libpng, libjpeg-turbo), for the
// places that hand a picture on in a given format (a PNG mail attachment, say). GIF pictures
// are not decoded here.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/net/ui_image.h"

namespace qimu {

// Pixels, four bytes (R, G, B, A) each, row after row.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Nothing for a GIF or for bytes the decoder rejects (a damaged picture).
std::optional<Bitmap> decodeImage(const UIImage& image);
std::optional<Data> encodePNG(const Bitmap& bitmap);
// `quality` from 0 (smallest) to 1 (best); transparency is dropped.
std::optional<Data> encodeJPEG(const Bitmap& bitmap, double quality);

// The picture as PNG bytes: a PNG as it is, a JPEG re-encoded; nothing when it cannot be.
std::optional<Data> pngRepresentation(const UIImage& image);
// The picture as JPEG bytes at `quality`; nothing when it cannot be.
std::optional<Data> jpegRepresentation(const UIImage& image, double quality);

}  // namespace qimu
