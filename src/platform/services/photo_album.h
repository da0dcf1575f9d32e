#pragma once
// The photo album: saving a picture writes it as PNG under the home's Pictures/ folder
// ("IMG_0001.png", "IMG_0002.png" ... the next free number) and records it in the outbox.
// The completion hears, on the main loop, the picture and the error when it could not be
// saved (no home, a picture that cannot be made PNG, a folder or file that cannot be
// written). Thread-safe.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/ui/ui_image.h"

namespace qimu {

inline constexpr char kPhotoAlbumErrorDomain[] = "PhotoAlbumErrorDomain";
enum PhotoAlbumErrorCode : long {
  kPhotoAlbumErrorNoHome = 1,
  kPhotoAlbumErrorNotAPicture = 2,
  kPhotoAlbumErrorWriteFailed = 3,
};

using PhotoAlbumCompletion =
    std::function<void(const UIImage& image, const std::optional<Error>& error)>;

// The platform's `UIImageWriteToSavedPhotosAlbum` with its completion.
void UIImageWriteToSavedPhotosAlbum(const UIImage& image, PhotoAlbumCompletion completion);

class PhotoAlbum {
 public:
  PhotoAlbum() = delete;
  // <home>/Pictures; "" when there is no home.
  static std::string folderPath();
  // Paths of the pictures saved so far, oldest first.
  static std::vector<std::string> savedPicturePaths();
};

}  // namespace qimu
