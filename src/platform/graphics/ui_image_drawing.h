#pragma once
// Pictures as the drawing layer uses them: the application's pictures by name, pictures
// drawn into the current context, and their PNG and JPEG forms.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/graphics/drawing_operation.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/ui_image.h"

namespace qimu {

// The application's picture of that name from the bundle's resources ("name.png" implied when
// the name has no extension). On a screen of scale 2 or more "name@2x.png" is taken when it
// is shipped (at scale 2), else "name.png" (at scale 1). Nothing when neither is shipped or
// the file is not a picture. Pictures are cached by name for the life of the process, as the
// platform caches them.
std::optional<UIImage> imageNamed(std::string_view name);

// The picture from data: nothing when the bytes are not a picture that decodes.
std::optional<UIImage> imageWithData(const Data& data, double scale = 1.0);
// The picture of a file; nothing when it cannot be read or decoded.
std::optional<UIImage> imageWithContentsOfFile(const std::string& path);

// The frames of an animated GIF as pictures with their durations; one frame for any other
// picture; empty when the picture does not decode.
struct AnimatedImage {
  std::vector<UIImage> images;
  double duration = 0;  // seconds, the sum of the frames' durations
};
AnimatedImage animatedImageFrames(const UIImage& image);

// Draws the picture upright in the current context (nothing without one).
void drawInRect(const UIImage& image, const CGRect& rect);
void drawInRect(const UIImage& image, const CGRect& rect, CGBlendMode mode, double alpha);
// At its own size with its top left at the point.
void drawAtPoint(const UIImage& image, CGPoint point);

std::optional<Data> UIImagePNGRepresentation(const UIImage& image);
std::optional<Data> UIImageJPEGRepresentation(const UIImage& image, double quality);

}  // namespace qimu
