/*
 * Turns encoded pictures into RGBA bitmaps and bitmaps back into PNG or JPEG bytes. decodeImage
 * picks the decoder by the image's format, and the two representation functions chain it with an
 * encoder. The JPEG work sits in two helpers that libjpeg may leave by longjmp, so their callers
 * own the objects with destructors and pass in plain pointers. The PNG side uses libpng's
 * simplified API, which reports failure by its return value. Failures reach the caller as an empty
 * optional, without a reason.
 */
#include "platform/ui/image_codec.h"

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <algorithm>
#include <cstring>

namespace qimu {

namespace {

// Refuse pictures whose pixels would not fit in memory reasonably (a forged header).
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// The library knows only the address of base. Because base is the first member, jpegErrorExit can
// cast that address back to the whole struct and find the jump buffer.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
  // Leave the library at once instead of ending the process.
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces the handler that would print warnings and trace messages. Warnings do not stop the
// library, so a JPEG with damage it can work around still gives a bitmap.
void jpegSilence(j_common_ptr, int) {}

// Only plain locals live in the frames a longjmp crosses.
bool decodeJPEGInto(const uint8_t* bytes, size_t size, Bitmap* out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  error.base.emit_message = jpegSilence;
  // Fatal library errors in the calls below come back here with a non-zero value. The handlers are
  // installed first, because the library may call them from then on.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The size is known once the header is read, so a huge picture is refused before the pixel
  // buffer is allocated. The 64-bit product cannot wrap.
  if (uint64_t(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Asks for three bytes a pixel whatever the file stores, so a grey JPEG is expanded to RGB. It
  // has to be set between reading the header and starting the decompression.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  // JPEG has no alpha, so the fill of 255 makes each pixel opaque; the loop below writes only the
  // other three bytes.
  out->rgba.assign(size_t(info.output_width) * info.output_height * 4, 255);
  // The row comes from the library's own pool, which is released with info, so a longjmp does not
  // leak it.
  uint8_t* row = static_cast<uint8_t*>((*info.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 3));
  while (info.output_scanline < info.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    size_t y = info.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* dst = out->rgba.data() + y * info.output_width * 4;
    for (size_t x = 0; x < info.output_width; ++x) {
      dst[x * 4] = row[x * 3];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The caller provides row, with room for width * 3 bytes, and a bitmap that passed validBitmap,
// since the rows are read without further checks.
bool encodeJPEGInto(const Bitmap& bitmap, int quality, uint8_t** buffer, unsigned long* size,
                    uint8_t* row) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  error.base.emit_message = jpegSilence;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(bitmap.width);
  info.image_height = static_cast<JDIMENSION>(bitmap.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = bitmap.rgba.data() + size_t(info.next_scanline) * bitmap.width * 4;
    // Packs four-byte pixels into three by leaving out the alpha: pixel 2 goes from offset 8 to
    // offset 6. Colours are not blended with a background, so a transparent pixel shows its stored
    // colour.
    for (int x = 0; x < bitmap.width; ++x) std::memcpy(row + x * 3, src + x * 4, 3);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::optional<Bitmap> decodePNG(const Data& data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  if (uint64_t(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: four bytes a
  // pixel here. A row stride of 0 in the read then means rows without padding, as Bitmap expects.
  image.format = PNG_FORMAT_RGBA;
  Bitmap bitmap;
  bitmap.width = static_cast<int>(image.width);
  bitmap.height = static_cast<int>(image.height);
  bitmap.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return bitmap;
}

// The encoders index the pixels by width and height alone, so the buffer must match them exactly:
// 10 by 5 needs 200 bytes.
bool validBitmap(const Bitmap& b) {
  return b.width > 0 && b.height > 0 && b.rgba.size() == size_t(b.width) * size_t(b.height) * 4;
}

}  // namespace

std::optional<Bitmap> decodeImage(const UIImage& image) {
  if (image.data().empty()) return std::nullopt;
  switch (image.format()) {
    case ImageFormat::PNG:
      return decodePNG(image.data());
    case ImageFormat::JPEG: {
      Bitmap bitmap;
      if (!decodeJPEGInto(image.data().data(), image.data().size(), &bitmap)) return std::nullopt;
      return bitmap;
    }
    case ImageFormat::GIF: {
      auto frames = decodeGIFFrames(image.data());
      if (!frames || frames->empty()) return std::nullopt;
      // Moves the pixels out, since the list of frames is dropped here anyway.
      return std::move(frames->front().bitmap);
    }
  }
  return std::nullopt;
}

std::optional<Data> encodePNG(const Bitmap& bitmap) {
  if (!validBitmap(bitmap)) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no output buffer the call only works out the size needed; the second call writes into a
  // buffer of that size and sets size to the bytes really written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.rgba.data(), 0, nullptr))
    return std::nullopt;
  Data out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.rgba.data(), 0, nullptr))
    return std::nullopt;
  out.resize(size);
  return out;
}

std::optional<Data> encodeJPEG(const Bitmap& bitmap, double quality) {
  if (!validBitmap(bitmap)) return std::nullopt;
  // Adding 0.5 rounds to the nearest step, so 0.756 gives 76. Values outside 0 to 1 are clamped,
  // and a result of 0 is raised to 1 in the call below, the lowest quality libjpeg uses.
  int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
  // A null buffer makes jpeg_mem_dest allocate its own; the final address and length are stored
  // here when the compression finishes.
  uint8_t* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(bitmap.width) * 3);
  bool ok = encodeJPEGInto(bitmap, std::max(1, q), &buffer, &size, row.data());
  std::optional<Data> out;
  if (ok && buffer) out = Data(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// PNG bytes are handed back without being decoded, so damage in them is not noticed here. A GIF
// becomes a PNG of its first frame.
std::optional<Data> pngRepresentation(const UIImage& image) {
  if (image.format() == ImageFormat::PNG && !image.data().empty()) return image.data();
  auto bitmap = decodeImage(image);
  if (!bitmap) return std::nullopt;
  return encodePNG(*bitmap);
}

// A JPEG is decoded and compressed again too, because its bytes may have another quality than the
// one asked for.
std::optional<Data> jpegRepresentation(const UIImage& image, double quality) {
  auto bitmap = decodeImage(image);
  if (!bitmap) return std::nullopt;
  return encodeJPEG(*bitmap, quality);
}

}  // namespace qimu
