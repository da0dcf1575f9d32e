/*
 * Turns one catalogue entry into a smiley and finds its icon, on disk first and on the web second.
 * iconData does the work for both public getters: one decodes the bytes, the other only needs the
 * file to exist afterwards. A download blocks the calling thread, so
 * obtainSmileInBackgroundAndNotify moves the same path to a thread of its own and reports back on
 * the main thread.
 */
#include "reader/smile.h"

#include "common/app/utility.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/net/http_request.h"

namespace qimu {

namespace {

// A value of another type counts as missing, so a malformed entry still gives a smiley, with that
// field unset.
std::optional<std::string> optionalString(const Value& value) {
  if (const std::string* text = value.string()) return *text;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Smile> Smile::smileWithDictionary(const Dictionary& entry) {
  auto smile = std::make_shared<Smile>();
  smile->setName(optionalString(entry.get("name")));
  smile->setText(optionalString(entry.get("text")));
  smile->setUrl(optionalString(entry.get("url")));
  if (entry.contains("id")) smile->setIdStr(optionalString(entry.get("id")));
  return smile;
}

std::optional<UIImage> Smile::photoImage() const {
  std::lock_guard lock(imageMutex_);
  return photoImage_;
}

void Smile::setPhotoImage(std::optional<UIImage> image) {
  std::lock_guard lock(imageMutex_);
  photoImage_ = std::move(image);
}

std::optional<std::string> Smile::imagePath() const {
  // A name is a file inside the folder, never a way out of it.
  if (!name_ || name_->empty() || name_->find('/') != std::string::npos || *name_ == "." ||
      *name_ == "..") {
    return std::nullopt;
  }
  std::optional<std::string> folder = Utility::AppDocumentSmileDir();
  if (!folder) return std::nullopt;
  return appendPathComponent(*folder, *name_);
}

// The path is settled before anything is fetched, so a smiley without a usable name never reaches
// the network, even when it has an address.
std::optional<Data> Smile::iconData() {
  std::optional<std::string> path = imagePath();
  if (!path) return std::nullopt;
  if (Result<Data> stored = FileManager::defaultManager().contentsAtPath(*path)) {
    return std::move(*stored);
  }
  if (!url_) return std::nullopt;
  std::optional<URL> address = URL::parse(*url_);
  if (!address) return std::nullopt;
  auto request = HttpRequest::requestWithURL(*address);
  request->addRequestHeader("Referer", *url_);
  request->startSynchronous();
  if (request->error() || request->responseStatusCode() != 200) return std::nullopt;
  const Data& body = request->responseData();
  // Only a picture is kept: an error page stored under the icon's name would stand for the
  // icon from then on.
  if (!UIImage::isImageData(body)) return std::nullopt;
  // A failed write is only logged. The caller still gets the bytes, and the next call finds no
  // file and fetches them again.
  if (Result<void> written = writeFileAtomically(*path, body); !written) {
    qlog("Smile icon not stored: " + written.error().localizedDescription());
  }
  return body;
}

std::optional<UIImage> Smile::getSmileImage() {
  std::optional<Data> data = iconData();
  if (!data) return std::nullopt;
  return UIImage::fromData(std::move(*data));
}

std::optional<URL> Smile::getSmileImageLocalURL() {
  if (!iconData()) return std::nullopt;
  std::optional<std::string> path = imagePath();
  // iconData can succeed without leaving a file, when the write failed, so the file is checked
  // before its address is given out.
  if (!path || !FileManager::defaultManager().fileExistsAtPath(*path)) return std::nullopt;
  return URL::parseEscapingInvalid("file://" + *path);
}

void Smile::obtainSmileInBackgroundAndNotify(std::weak_ptr<SmileLoadingDelegate> listener) {
  // The exchange tests and sets the mark in one step, so two callers at once cannot both start a
  // load.
  if (workingInBackground_.exchange(true)) return;
  if (!url_) return;
  auto self = std::static_pointer_cast<Smile>(shared_from_this());
  // The thread holds a strong reference, which keeps the smiley alive until its work ends. When no
  // thread starts, the mark is cleared so that a later call can try again.
  if (!detachThread([self, listener] { self->doBackgroundWork(listener); }, "smile icon")) {
    workingInBackground_ = false;
  }
}

void Smile::doBackgroundWork(const std::weak_ptr<SmileLoadingDelegate>& listener) {
  const bool loaded = getSmileImage().has_value();
  // The call waits for the main thread, which is why the block can borrow this and listener by
  // reference.
  dispatchMainSync([this, &listener, loaded] {
    if (auto target = listener.lock()) {
      if (loaded) {
        target->photoDidFinishLoading(*this);
      } else {
        target->photoDidFailToLoad(*this);
      }
    }
  });
  // The mark is cleared after the listener has heard, so a new load asked for inside the callback
  // is turned away.
  workingInBackground_ = false;
}

}  // namespace qimu
