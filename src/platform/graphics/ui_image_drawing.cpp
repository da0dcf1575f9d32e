/*
 * Finds the application's pictures by name, decodes pictures from bytes or files, splits animated
 * GIFs into frames and draws pictures into the current context. A named lookup goes to the cache
 * first and on a miss loads from the bundle through the file reader, so a cached picture is one
 * that has decoded. The drawing calls all end in the overload with blend mode and alpha.
 */
#include "platform/graphics/ui_image_drawing.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/ui/ui_device.h"

namespace qimu {

namespace {

// The context's pictures by name, scale and resource folder.
struct NamedImages {
  // Held through the load as well as the lookup, so two threads asking for the same new name load
  // it once.
  std::mutex mutex;
  // An empty value records a name that could not be loaded, so the bundle is not searched for it
  // again.
  std::map<std::string, std::optional<UIImage>, std::less<>> images;
};

std::optional<UIImage> load(std::string_view name) {
  std::string base(name);
  std::string extension = "png";
  const size_t dot = base.rfind('.');
  const size_t slash = base.rfind('/');
  // A dot counts as the start of an extension only after the last slash: "star.jpg" splits into
  // "star" and "jpg", while "set.v2/star" keeps its dot and takes "png".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = base.substr(dot + 1);
    base.resize(dot);
  }
  if (base.empty()) return std::nullopt;
  const Bundle& bundle = Bundle::main();
  if (UIDevice::current().screenScale >= 2 && !base.ends_with("@2x")) {
    if (auto path = bundle.pathForResource(base + "@2x", extension)) {
      if (auto image = imageWithContentsOfFile(*path)) return image->withScale(2.0, UIImageOrientation::Up);
    }
  }
  auto path = bundle.pathForResource(base, extension);
  if (!path) return std::nullopt;
  return imageWithContentsOfFile(*path);
}

}  // namespace

std::optional<UIImage> imageNamed(std::string_view name) {
  NamedImages& named = AppContext::current().state<NamedImages>();
  std::lock_guard lock(named.mutex);
  // Scale and resource folder are part of the key because both affect which file is chosen.
  const std::string key = std::string(name) + "|" + std::to_string(UIDevice::current().screenScale) +
                          "|" + Bundle::main().resourcePath();
  auto found = named.images.find(key);
  if (found != named.images.end()) return found->second;
  std::optional<UIImage> image = load(name);
  if (image) image->setName(std::string(name));
  named.images.emplace(key, image);
  return image;
}

std::optional<UIImage> imageWithData(const Data& data, double scale) {
  std::optional<UIImage> image = UIImage::fromData(data, scale);
  if (!image || !decodeImage(*image)) return std::nullopt;
  return image;
}

std::optional<UIImage> imageWithContentsOfFile(const std::string& path) {
  std::optional<UIImage> image = UIImage::fromFile(path);
  if (!image || !decodeImage(*image)) return std::nullopt;
  return image;
}

AnimatedImage animatedImageFrames(const UIImage& image) {
  AnimatedImage out;
  if (image.format() != ImageFormat::GIF) {
    if (decodeImage(image)) {
      out.images.push_back(image);
    }
    return out;
  }
  auto frames = decodeGIFFrames(image.data());
  if (!frames) return out;
  for (const AnimationFrame& frame : *frames) {
    // Frames come as bitmaps, while a picture is built here from encoded bytes, hence the PNG
    // step. A frame that fails is left out together with its duration, so the total matches the
    // pictures returned.
    std::optional<Data> png = encodePNG(frame.bitmap);
    if (!png) continue;
    std::optional<UIImage> picture = UIImage::fromData(std::move(*png), image.scale());
    if (!picture) continue;
    out.images.push_back(*picture);
    out.duration += frame.duration;
  }
  return out;
}

void drawInRect(const UIImage& image, const CGRect& rect) {
  drawInRect(image, rect, CGBlendMode::Normal, 1.0);
}

void drawInRect(const UIImage& image, const CGRect& rect, CGBlendMode mode, double alpha) {
  if (CGContext* context = UIGraphicsGetCurrentContext())
    context->drawUIImage(rect, image, mode, alpha);
}

void drawAtPoint(const UIImage& image, CGPoint point) {
  drawInRect(image, CGRect{point, image.size()});
}

std::optional<Data> UIImagePNGRepresentation(const UIImage& image) {
  return pngRepresentation(image);
}

std::optional<Data> UIImageJPEGRepresentation(const UIImage& image, double quality) {
  return jpegRepresentation(image, quality);
}

}  // namespace qimu
