/*
 * Writes an editor's picture to a temporary file and builds the markup for its address on the
 * server. Both save methods encode first and pass the bytes to saveData, which names the file with
 * a fresh UUID.
 */
#include "engine/model/bbs_post_image.h"

#include "engine/model/html_text.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/image_codec.h"

namespace qimu {

namespace {
constexpr double kJPEGQuality = 0.75;
}

std::string BBSPostImage::UUID() {
  return uuidString();
}

bool BBSPostImage::saveData(const std::optional<Data>& data, const char* extension) {
  // An encoder that produced nothing ends here, before a folder or file is created.
  if (!data || data->empty()) return false;
  std::string folder = AppHome::temporaryPath();
  std::string path = appendPathComponent(folder, UUID() + extension);
  FileManager& files = FileManager::defaultManager();
  if (!files.fileExistsAtPath(folder) && !files.createDirectoryAtPath(folder, true)) return false;
  if (!files.writeFileAtomically(path, *data)) return false;
  // Set only after the write succeeded, so a failed save keeps the path of an earlier one. That
  // earlier file is not deleted.
  mImageLocalPath = path;
  return true;
}

bool BBSPostImage::saveImageToLocalTemp(const UIImage& image) {
  return saveData(pngRepresentation(image), ".png");
}

bool BBSPostImage::saveJPEGImageToLocalTemp(const UIImage& image) {
  return saveData(jpegRepresentation(image, kJPEGQuality), ".jpg");
}

OptString BBSPostImage::imgNodeForServerURL() const {
  if (!mImageServerURL) return std::nullopt;
  // The address comes from the site: escaped so it cannot leave the attribute.
  return "<img src=\"" + escapeHTML(*mImageServerURL) + "\">";
}

}  // namespace qimu
