#pragma once
// YRPhoto: a picture of the picture browser (and of the user centre's avatar) that comes from
// an image in memory, a file or a web address and loads itself: a file is read and decoded
// on the calling thread, a web picture is fetched through the shared image downloader with
// a "Referer" header. A listener hears the outcome on the main thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_image.h"
#include "platform/net/url.h"

namespace qimu {

class YRPhoto;

// The outcome of a photo's load, on the main thread. Both calls are optional.
class YRPhotoDelegate {
 public:
  virtual ~YRPhotoDelegate() = default;
  virtual void photoDidFinishLoading(YRPhoto& photo) { (void)photo; }
  virtual void photoDidFailToLoad(YRPhoto& photo) { (void)photo; }
};

class YRPhoto : public Object {
 public:
  YRPhoto() = default;
  ~YRPhoto() override;
  std::string className() const override { return "YRPhoto"; }

  static std::shared_ptr<YRPhoto> photoWithImage(UIImage image);
  static std::shared_ptr<YRPhoto> photoWithFilePath(std::string path);
  static std::shared_ptr<YRPhoto> photoWithURL(URL url);
  void initWithImage(UIImage image) { setPhotoImage(std::move(image)); }
  void initWithFilePath(std::string path) { photoPath_ = std::move(path); }
  void initWithURL(URL url) { photoURL_ = std::move(url); }

  bool isImageAvailable() const { return photoImage().has_value(); }
  std::optional<UIImage> image() const { return photoImage(); }
  // The address as text; none for a photo of an image or a file.
  std::optional<std::string> getPhotoURL() const;

  // The picture when it can be had now: an image already held, or a file read and decoded
  // here; a web address starts a fetch (the listener hears its end) and answers none.
  std::optional<UIImage> obtainImage();
  // Unless a background load or a fetch runs already: loads on a thread of its own and tells
  // the listener (kept until it is told) on the main thread.
  void obtainImageInBackgroundAndNotify(std::shared_ptr<YRPhotoDelegate> listener);
  // Cancels the load and any request; drops a picture that came from a file or an address
  // (an image given at creation stays).
  void releasePhoto();
  // Cancels the running fetch and forgets the listener.
  void cancelCurrentImageLoad();

  std::optional<UIImage> photoImage() const;
  void setPhotoImage(std::optional<UIImage> image);
  const std::optional<std::string>& photoPath() const { return photoPath_; }
  const std::optional<URL>& photoURL() const { return photoURL_; }
  const std::optional<std::string>& referURL() const { return referURL_; }
  void setReferURL(std::optional<std::string> refer) { referURL_ = std::move(refer); }
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  bool workingInBackground() const { return workingInBackground_; }
  bool synDownloading() const;
  std::shared_ptr<YRPhotoDelegate> privateDelegate() const;

 private:
  // obtainImage's steps; `fetchStarted` tells whether the end is left to the fetch.
  std::optional<UIImage> obtainImage(bool& fetchStarted);
  void doBackgroundWork(std::shared_ptr<YRPhotoDelegate> listener);
  // A photo with neither a file nor an address has nothing to fetch.
  void fetchURL() {}
  void fetchCompleted(const std::shared_ptr<uint64_t>& token, const std::optional<UIImage>& image);
  void setPrivateDelegate(std::shared_ptr<YRPhotoDelegate> listener);

  std::optional<std::string> photoPath_;
  std::optional<URL> photoURL_;
  std::optional<std::string> referURL_;
  std::optional<std::string> title_;

  mutable std::mutex mutex_;
  std::optional<UIImage> photoImage_;
  std::shared_ptr<YRPhotoDelegate> privateDelegate_;
  bool synDownloading_ = false;
  // The running fetch of the image downloader (0: none).
  uint64_t fetchToken_ = 0;
  std::shared_ptr<HttpRequest> mImageRequest_;
  std::atomic<bool> workingInBackground_{false};
};

}  // namespace qimu
