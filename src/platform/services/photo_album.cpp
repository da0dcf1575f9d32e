/*
 * Encodes a picture as PNG, writes it under the next free name and reports the result on the main
 * loop. savePicture does the work on the calling thread; the public function then records a
 * success in the outbox or logs the failure, and queues the completion. The list of saved paths
 * lives in the shared album state, guarded by that state's mutex.
 */
#include "platform/services/photo_album.h"

#include <cstdio>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image_codec.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"

namespace qimu {
namespace {

PhotoAlbumState& albumState() { return PlatformServices::shared().photoAlbum(); }

Error saveError(long code, const std::string& reason) {
  Error error = Error::withDescription(kPhotoAlbumErrorDomain, code, "图片保存失败");
  // The description is the same for every failure; the particular cause goes under "reason", which
  // the log line reads back.
  error.userInfo.set("reason", reason);
  return error;
}

// Writes the picture; answers its path or the error.
Result<std::string> savePicture(const UIImage& image) {
  const std::string folder = PhotoAlbum::folderPath();
  if (folder.empty()) return saveError(kPhotoAlbumErrorNoHome, "no home folder");
  // Encoded before the lock is taken, so a large picture does not hold up other savers.
  std::optional<Data> png = pngRepresentation(image);
  if (!png) return saveError(kPhotoAlbumErrorNotAPicture, "the picture cannot be written as PNG");
  FileManager& files = FileManager::defaultManager();
  if (auto made = files.createDirectoryAtPath(folder); !made)
    return saveError(kPhotoAlbumErrorWriteFailed, made.error().localizedDescription());
  // The lock makes the choice of the next free name and the write one step.
  std::lock_guard lock(albumState().mutex);
  std::string path;
  // Counts from 1 on every save, so gaps are filled: with 0001 and 0003 present, the next is 0002.
  // Four digits are a minimum width; 10000 gives "IMG_10000.png", and even the largest int fits
  // the buffer.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.png", n);
    path = folder + name;
    if (!files.fileExistsAtPath(path)) break;
  }
  if (auto written = files.writeFileAtomically(path, *png); !written)
    return saveError(kPhotoAlbumErrorWriteFailed, written.error().localizedDescription());
  // Added only after the write succeeded and still under the lock, so the list follows the order
  // of the saves.
  albumState().saved.push_back(path);
  return path;
}

}  // namespace

std::string PhotoAlbum::folderPath() {
  const std::string root = AppHome::rootPath();
  return root.empty() ? std::string() : appendPathComponent(root, "Pictures");
}

void UIImageWriteToSavedPhotosAlbum(const UIImage& image, PhotoAlbumCompletion completion) {
  auto path = savePicture(image);
  std::optional<Error> failure = path.errorIfAny();
  if (path) {
    Outbox::shared().record("photo", Dictionary{{"path", *path},
                                                {"width", image.width()},
                                                {"height", image.height()}});
  } else {
    qlog("photo album: " + failure->userInfo.get("reason").stringValue());
  }
  // Queued even when the caller is already on the main thread. The picture and error are captured
  // by value because the caller's reference may be gone when the block runs.
  dispatchMain([image, failure, completion = std::move(completion)] {
    if (completion) completion(image, failure);
  });
}

std::vector<std::string> PhotoAlbum::savedPicturePaths() {
  std::lock_guard lock(albumState().mutex);
  return albumState().saved;
}


}  // namespace qimu
