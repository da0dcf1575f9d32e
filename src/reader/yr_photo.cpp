/*
 * Loads one picture from memory, a file or a web address and reports the outcome to a single
 * listener. obtainImage does the work; obtainImageInBackgroundAndNotify runs it on a separate
 * thread and reports on the main thread unless a fetch was started, in which case fetchCompleted
 * reports. The mutex guards the picture, the listener and the fetch token shared by these threads.
 * A token of 0 means no fetch, and cancelling sets it to 0, so late completions are ignored.
 */
#include "reader/yr_photo.h"

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/ui/image_downloader.h"

namespace qimu {

YRPhoto::~YRPhoto() {
  uint64_t token = 0;
  {
    std::lock_guard lock(mutex_);
    token = fetchToken_;
  }
  // The completion holds the photo weakly, so the download would otherwise run on with nobody to
  // receive it.
  if (token) ImageDownloader::sharedDownloader().cancel(token);
}

std::shared_ptr<YRPhoto> YRPhoto::photoWithImage(UIImage image) {
  auto photo = std::make_shared<YRPhoto>();
  photo->initWithImage(std::move(image));
  return photo;
}

std::shared_ptr<YRPhoto> YRPhoto::photoWithFilePath(std::string path) {
  auto photo = std::make_shared<YRPhoto>();
  photo->initWithFilePath(std::move(path));
  return photo;
}

std::shared_ptr<YRPhoto> YRPhoto::photoWithURL(URL url) {
  auto photo = std::make_shared<YRPhoto>();
  photo->initWithURL(std::move(url));
  return photo;
}

std::optional<std::string> YRPhoto::getPhotoURL() const {
  if (!photoURL_) return std::nullopt;
  return photoURL_->absoluteString();
}

std::optional<UIImage> YRPhoto::photoImage() const {
  std::lock_guard lock(mutex_);
  return photoImage_;
}

void YRPhoto::setPhotoImage(std::optional<UIImage> image) {
  std::lock_guard lock(mutex_);
  photoImage_ = std::move(image);
}

bool YRPhoto::synDownloading() const {
  std::lock_guard lock(mutex_);
  return synDownloading_;
}

std::shared_ptr<YRPhotoDelegate> YRPhoto::privateDelegate() const {
  std::lock_guard lock(mutex_);
  return privateDelegate_;
}

void YRPhoto::setPrivateDelegate(std::shared_ptr<YRPhotoDelegate> listener) {
  std::lock_guard lock(mutex_);
  privateDelegate_ = std::move(listener);
}

std::optional<UIImage> YRPhoto::obtainImage() {
  bool fetchStarted = false;
  return obtainImage(fetchStarted);
}

std::optional<UIImage> YRPhoto::obtainImage(bool& fetchStarted) {
  fetchStarted = false;
  // A held picture wins over both sources. After that a file path takes precedence over an
  // address.
  if (std::optional<UIImage> held = photoImage()) return held;
  if (photoPath_) {
    Result<Data> data = FileManager::defaultManager().contentsAtPath(*photoPath_);
    if (!data) {
      qlog("Photo from file error: " + data.error().localizedDescription());
    } else if (std::optional<UIImage> image = UIImage::fromData(std::move(*data))) {
      setPhotoImage(std::move(image));
    }
  } else if (photoURL_) {
    // A new fetch replaces an earlier one, for the same listener.
    std::shared_ptr<YRPhotoDelegate> listener = privateDelegate();
    // Cancelling forgets the listener, so it was read beforehand and is put back below.
    cancelCurrentImageLoad();
    {
      std::lock_guard lock(mutex_);
      synDownloading_ = true;
      privateDelegate_ = listener;
    }
    std::weak_ptr<Object> weak = weak_from_this();
    const std::optional<std::string> refer = referURL_;
    // The completion is created before loadImage returns its token, so both share this cell, which
    // is filled in afterwards.
    auto token = std::make_shared<uint64_t>(0);
    // Held until the token is known, so that the completion finds it.
    std::lock_guard lock(mutex_);
    fetchToken_ = ImageDownloader::sharedDownloader().loadImage(
        *photoURL_,
        [refer](HttpRequest& request) {
          if (refer) request.addRequestHeader("Referer", *refer);
        },
        [weak, token](const std::optional<UIImage>& image, const std::optional<Error>&) {
          if (auto self = std::static_pointer_cast<YRPhoto>(weak.lock())) {
            self->fetchCompleted(token, image);
          }
        });
    *token = fetchToken_;
    fetchStarted = true;
  }
  // Answers the picture just read from the file, or none when reading failed or a fetch has only
  // begun.
  return photoImage();
}

void YRPhoto::fetchCompleted(const std::shared_ptr<uint64_t>& token,
                             const std::optional<UIImage>& image) {
  std::shared_ptr<YRPhotoDelegate> listener;
  {
    // The token is written under this lock as the fetch starts.
    std::lock_guard lock(mutex_);
    // Drops the result of a cancelled or replaced fetch: if fetch 7 gave way to fetch 8, the
    // completion of 7 finds 8 here and leaves the newer state alone.
    if (*token == 0 || *token != fetchToken_) return;
    photoImage_ = image;
    // The listener is taken out under the lock but called after it is released, because a callback
    // that asks for the picture locks the same non-recursive mutex.
    listener = std::move(privateDelegate_);
    privateDelegate_.reset();
    synDownloading_ = false;
    fetchToken_ = 0;
  }
  if (!listener) return;
  if (image) {
    listener->photoDidFinishLoading(*this);
  } else {
    listener->photoDidFailToLoad(*this);
  }
}

void YRPhoto::obtainImageInBackgroundAndNotify(std::shared_ptr<YRPhotoDelegate> listener) {
  // The first flag covers the thread's run and the second a fetch that outlives it. A listener
  // passed in meanwhile is not registered.
  if (workingInBackground_ || synDownloading()) return;
  workingInBackground_ = true;
  auto self = std::static_pointer_cast<YRPhoto>(shared_from_this());
  // The thread holds the photo strongly until its work ends. If it cannot start, the flag is taken
  // back so that a later call can try again.
  if (!detachThread([self, listener] { self->doBackgroundWork(listener); }, "YRPhoto")) {
    workingInBackground_ = false;
  }
}

void YRPhoto::doBackgroundWork(std::shared_ptr<YRPhotoDelegate> listener) {
  if (!photoPath_ && !photoURL_) fetchURL();
  // Registered before the load, since obtainImage carries the current listener over to the fetch
  // it starts.
  setPrivateDelegate(listener);
  bool fetchStarted = false;
  const bool loaded = obtainImage(fetchStarted).has_value();
  if (!fetchStarted) {
    // Nothing left to the fetch: the listener hears it from here, unless the load was
    // cancelled meanwhile (which forgets the listener).
    dispatchMainSync([this, loaded] {
      std::shared_ptr<YRPhotoDelegate> current = privateDelegate();
      // Cleared before the call, so one load is reported once.
      setPrivateDelegate(nullptr);
      if (!current) return;
      if (loaded) {
        current->photoDidFinishLoading(*this);
      } else {
        current->photoDidFailToLoad(*this);
      }
    });
  }
  workingInBackground_ = false;
}

void YRPhoto::cancelCurrentImageLoad() {
  uint64_t token = 0;
  {
    std::lock_guard lock(mutex_);
    token = fetchToken_;
    fetchToken_ = 0;
    privateDelegate_.reset();
    synDownloading_ = false;
  }
  // Called outside the lock, with the state already reset; a completion that still arrives no
  // longer matches the token.
  if (token) ImageDownloader::sharedDownloader().cancel(token);
}

void YRPhoto::releasePhoto() {
  cancelCurrentImageLoad();
  std::shared_ptr<HttpRequest> request;
  {
    std::lock_guard lock(mutex_);
    request = std::move(mImageRequest_);
  }
  if (request) request->clearDelegatesAndCancel();
  // A picture is dropped only if it can be loaded again from its file or address.
  if (photoPath_ || photoURL_) setPhotoImage(std::nullopt);
}

}  // namespace qimu
