/*
 * Loads a thread's picture over HTTP and reports the outcome to a weakly held delegate.
 * obtainImage starts a request whose callbacks lead to requestFinished, requestFailed or
 * requestCancel, and each of these ends in scheduleReleaseRequest, which returns the item to idle
 * on a later main-thread turn. workingInBackground marks the whole span from start to release and
 * blocks a second request meanwhile. The picture has its own mutex, while the request and the flag
 * have none.
 */
#include "engine/model/bbs_pic_item.h"

#include <utility>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

constexpr double kPictureTimeoutSeconds = 60;

// Runs `fn` on the main thread and waits for it.
void onMainAndWait(const std::function<void()>& fn) {
  // Waiting on the main thread for work queued to the main thread would never end, so a caller
  // already there runs the function directly.
  if (isMainThread()) {
    fn();
  } else {
    dispatchMainSync(fn);
  }
}

}  // namespace

BBSPicItem::~BBSPicItem() {
  // The request's callbacks hold the item weakly; clearing them here keeps a late answer away.
  if (postRequest_) postRequest_->clearDelegatesAndCancel();
}

std::shared_ptr<BBSPicItem> BBSPicItem::create() {
  auto item = std::make_shared<BBSPicItem>();
  item->init();
  return item;
}

std::optional<UIImage> BBSPicItem::photoImage() const {
  std::lock_guard lock(imageMutex_);
  return photoImage_;
}

void BBSPicItem::setPhotoImage(std::optional<UIImage> image) {
  std::lock_guard lock(imageMutex_);
  photoImage_ = std::move(image);
}

void BBSPicItem::obtainImage() {
  if (workingInBackground || isImageAvailable() || !photoURL) return;
  std::optional<URL> url = URL::parse(*photoURL);
  // Addresses taken from posts may contain characters a URL does not allow; the second parse
  // escapes them before the item gives up.
  if (!url) url = URL::parseEscapingInvalid(*photoURL);
  if (!url) return;

  auto request = HttpRequest::requestWithURL(*url);
  request->setRequestHeaders(Dictionary{{"Referer", Value(*photoURL)}});
  // A post's picture: never from this machine or the networks it is on.
  request->setPublicAddressesOnly(true);
  request->setTimeOutSeconds(kPictureTimeoutSeconds);
  request->setMaximumBodyBytes(kDefaultMaximumImageBodyBytes);
  // The item owns the request and the request owns its callbacks, so a strong capture would form a
  // cycle and keep both alive. shared_from_this() also requires the item to be owned by a
  // shared_ptr.
  std::weak_ptr<BBSPicItem> weak = std::static_pointer_cast<BBSPicItem>(shared_from_this());
  request->setCompletionBlock([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFinished(r);
  });
  request->setFailedBlock([weak](HttpRequest& r) {
    auto self = weak.lock();
    if (!self) return;
    // Cancellation arrives through the failed block too; it is split off here so that the delegate
    // is not told of a failure.
    if (r.isCancelled()) {
      self->requestCancel(r);
    } else {
      self->requestFailed(r);
    }
  });
  postRequest_ = request;
  // The request and the flag are in place before the start, so a callback finds the item in its
  // loading state.
  workingInBackground = true;
  request->startAsynchronous();
}

void BBSPicItem::releasePhoto() {
  setPhotoImage(std::nullopt);
  releaseRequest();
}

void BBSPicItem::releaseRequest() {
  if (postRequest_) {
    // Only a request still running is cancelled; a finished one is just dropped.
    if (postRequest_->isExecuting() && workingInBackground) postRequest_->clearDelegatesAndCancel();
    postRequest_.reset();
  }
  workingInBackground = false;
}

// Puts the release off to a later main-thread turn, because the callers run inside the request's
// own callback and releasing at once would drop the request while it is still executing. The weak
// capture lets the item go away before that turn.
void BBSPicItem::scheduleReleaseRequest() {
  std::weak_ptr<BBSPicItem> weak = std::static_pointer_cast<BBSPicItem>(shared_from_this());
  dispatchMain([weak] {
    if (auto self = weak.lock()) self->releaseRequest();
  });
}

void BBSPicItem::requestFinished(HttpRequest& request) {
  if (SharedData body = NeedResponseData(request)) {
    if (std::optional<UIImage> picture = UIImage::fromData(std::move(body))) {
      setPhotoImage(std::move(picture));
    }
  }
  if (isImageAvailable()) {
    // Capturing this works because the call waits for the function to end, and the request's
    // callback holds the item strongly meanwhile.
    onMainAndWait([this] {
      if (auto d = delegate.lock()) d->photoDidFinishLoading(*this);
    });
  }
  scheduleReleaseRequest();
}

void BBSPicItem::requestFailed(HttpRequest& /*request*/) {
  onMainAndWait([this] {
    if (auto d = delegate.lock()) d->photoDidFailToLoad(*this);
  });
  scheduleReleaseRequest();
}

void BBSPicItem::requestCancel(HttpRequest& /*request*/) {
  scheduleReleaseRequest();
}

SharedData BBSPicItem::NeedResponseData(const HttpRequest& request) {
  SharedData body = request.responseBody();
  if (!body->empty()) return body;
  const std::string& path = request.downloadDestinationPath();
  if (!path.empty()) {
    if (std::optional<Data> file = FileManager::defaultManager().contentsAtPath(path)) {
      return std::make_shared<const Data>(std::move(*file));
    }
  }
  return nullptr;
}

bool BBSPicItem::isEqual(const Object& other) const {
  // Either ground is enough: equality as a thread, or, failing that, the same picture address on
  // an object of the receiver's class.
  if (BBSItem::isEqual(other)) return true;
  if (!other.isKindOfClass(className())) return false;
  const auto* item = dynamic_cast<const BBSPicItem*>(&other);
  return item && sameText(photoURL, item->photoURL);
}

void BBSPicItem::encodeWithCoder(KeyedArchiver& coder) const {
  BBSItem::encodeWithCoder(coder);
  // The key differs from the field name and must match the one in initWithCoder. The loaded
  // picture is not archived and has to be fetched again.
  coder.encodeObject(textValue(photoURL), "imageURL");
}

void BBSPicItem::initWithCoder(KeyedUnarchiver& coder) {
  BBSItem::initWithCoder(coder);
  photoURL = decodeText(coder, "imageURL");
}

}  // namespace qimu
