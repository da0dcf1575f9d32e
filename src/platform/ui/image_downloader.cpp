/*
 * Loads pictures by URL through a memory list, a disk folder and, failing both, one HTTP request
 * per URL. A load gets a token and either answers from the cache or joins the waiters of a
 * download, which finished() later checks, stores and hands to each waiter. The URL without its
 * fragment is the key throughout. A token stays in tokens_ until its completion is due or it is
 * cancelled, and whoever erases it decides whether the completion runs. mutex_ guards the shared
 * maps and settings and is released before completions, editors and cancellations run, since these
 * may call back into the downloader.
 */
#include "platform/ui/image_downloader.h"

#include <algorithm>

#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

// The status is tested first, so an error page with status 404 is reported as a bad status and not
// as data that is no picture. A 204 without a body passes that test and fails the next.
Result<void> checkImageResponse(int statusCode, const Data& body, bool mustDecode) {
  if (statusCode < 200 || statusCode > 299) {
    return Error::withDescription(
        kImageDownloadErrorDomain, kImageDownloadBadStatusError,
        "The picture could not be downloaded (HTTP status " + std::to_string(statusCode) + ")");
  }
  if (body.empty()) {
    return Error::withDescription(kImageDownloadErrorDomain, kImageDownloadEmptyBodyError,
                                  "The picture download brought no data");
  }
  if (mustDecode && !UIImage::isImageData(body)) {
    return Error::withDescription(kImageDownloadErrorDomain, kImageDownloadNotAnImageError,
                                  "The downloaded data is not a picture");
  }
  return {};
}

// One running request and the loads waiting for it, each with its token so that cancel() can take
// out a single one.
struct ImageDownloader::Download {
  std::shared_ptr<HttpRequest> request;
  std::vector<std::pair<uint64_t, Completion>> waiters;
};

namespace {

// Gives the shared downloader its folder without constructor arguments, because state() is told
// only the type to hold.
struct SharedDownloader {
  ImageDownloader downloader{appendPathComponent(AppHome::cachesPath(), "ImageCache")};
};

}  // namespace

ImageDownloader& ImageDownloader::sharedDownloader() {
  return AppContext::current().state<SharedDownloader>().downloader;
}

// A memory limit of 0 becomes 1, so the picture remembered last is always kept.
ImageDownloader::ImageDownloader(std::string diskFolder, size_t memoryLimit)
    : diskFolder_(std::move(diskFolder)),
      memoryLimit_(std::max<size_t>(1, memoryLimit)),
      alive_(std::make_shared<bool>(true)) {}

// Takes the downloads out under the lock and cancels them after it is released. Completions still
// waiting are dropped without being called.
ImageDownloader::~ImageDownloader() {
  std::map<std::string, std::shared_ptr<Download>> downloads;
  {
    std::lock_guard lock(mutex_);
    downloads.swap(downloads_);
  }
  for (auto& [key, d] : downloads) d->request->clearDelegatesAndCancel();
}

// Addresses that differ only in their fragment share one file, as they share one key in memory.
std::string ImageDownloader::diskPathForURL(const URL& url) const {
  return appendPathComponent(diskFolder_, md5Hex(url.withoutFragment().absoluteString()));
}

uint64_t ImageDownloader::loadImage(const URL& url, Completion completion) {
  return loadImage(url, nullptr, std::move(completion));
}

uint64_t ImageDownloader::loadImage(const URL& url,
                                    std::function<void(HttpRequest&)> requestEditor,
                                    Completion completion) {
  std::string key = url.withoutFragment().absoluteString();
  uint64_t token;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
    tokens_[token] = key;
  }
  // The blocks below can outlive the downloader. They hold this weak pointer beside the bare this
  // and do nothing once alive_ is gone.
  std::weak_ptr<bool> alive = alive_;
  // A disk hit is read here, on the calling thread; only the completion is put off to the main
  // loop.
  if (auto image = cachedImage(url)) {
    dispatchMain([this, alive, token, image, completion] {
      if (alive.expired()) return;
      {
        std::lock_guard lock(mutex_);
        // The token is erased before the completion runs. If cancel() was called in the meantime
        // it is already gone, and the completion is skipped.
        if (!tokens_.erase(token)) return;
      }
      if (completion) completion(image, std::nullopt);
    });
    return token;
  }
  std::shared_ptr<HttpRequest> start;
  {
    std::lock_guard lock(mutex_);
    auto& download = downloads_[key];
    // Only the load that creates the entry sets start, and so only that one configures and starts
    // the request; later loads just add themselves as waiters.
    if (!download) {
      download = std::make_shared<Download>();
      download->request = HttpRequest::requestWithURL(url);
      download->request->setMaximumBodyBytes(kDefaultMaximumImageBodyBytes);
      start = download->request;
    }
    download->waiters.emplace_back(token, std::move(completion));
  }
  if (start) {
    std::function<void(HttpRequest&)> editor;
    {
      std::lock_guard lock(mutex_);
      editor = editor_;
    }
    if (editor) editor(*start);
    if (requestEditor) requestEditor(*start);
    // The request keeps its blocks, so a strong pointer inside them would make it own itself and
    // never be freed.
    std::weak_ptr<HttpRequest> weakRequest = start;
    auto done = [this, alive, key, weakRequest](HttpRequest&) {
      auto request = weakRequest.lock();
      if (!alive.expired() && request) finished(key, request);
    };
    // Success and failure share one block, since finished() tells them apart by the request's
    // error.
    start->setCompletionBlock(done);
    start->setFailedBlock(done);
    start->startAsynchronous();
  }
  return token;
}

// An unknown, finished or already cancelled token does nothing. When two loads share a request,
// cancelling one removes its waiter, and cancelling the second also stops the request.
void ImageDownloader::cancel(uint64_t token) {
  std::shared_ptr<HttpRequest> stop;
  {
    std::lock_guard lock(mutex_);
    auto t = tokens_.find(token);
    if (t == tokens_.end()) return;
    std::string key = t->second;
    tokens_.erase(t);
    auto d = downloads_.find(key);
    // There may be no download for the token: its picture came from the cache, or finished() has
    // already taken the download and is calling its waiters. Erasing the token is then enough.
    if (d == downloads_.end()) return;
    std::erase_if(d->second->waiters, [&](const auto& w) { return w.first == token; });
    if (d->second->waiters.empty()) {
      stop = d->second->request;
      downloads_.erase(d);
    }
  }
  if (stop) stop->clearDelegatesAndCancel();
}

// Counts requests and not loads: three loads waiting for one URL count as 1.
size_t ImageDownloader::activeDownloadCount() const {
  std::lock_guard lock(mutex_);
  return downloads_.size();
}

void ImageDownloader::finished(const std::string& key,
                               const std::shared_ptr<HttpRequest>& request) {
  std::shared_ptr<Download> download;
  {
    std::lock_guard lock(mutex_);
    auto d = downloads_.find(key);
    // After a cancel, a new load of the same URL may have put another request under this key. A
    // late end of the old request must not finish the new one.
    if (d == downloads_.end() || d->second->request != request) return;
    download = d->second;
    // Removed before the completions run, so one that loads the same URL again, say after an
    // error, starts a new request instead of joining this ended one.
    downloads_.erase(d);
  }
  std::optional<Error> error = request->error();
  std::optional<UIImage> image;
  if (!error) {
    SharedData body = request->responseBody();
    error = checkImageResponse(request->responseStatusCode(), *body).errorIfAny();
    if (!error) {
      image = UIImage::fromData(std::move(body));
      // Stored before the waiters are told, so a completion can already find the picture in the
      // cache.
      storeImage(*image, *URL::parse(key));
    }
  }
  for (auto& [token, completion] : download->waiters) {
    {
      std::lock_guard lock(mutex_);
      // Checked for each waiter in turn, so a completion that cancels a later waiter still keeps
      // that one from being called.
      if (!tokens_.erase(token)) continue;
    }
    if (completion) completion(image, error);
  }
}

// Drops an older entry for the key, puts the picture in front and cuts the list from the back.
// With a limit of 2, remembering A, B and C leaves C and B.
void ImageDownloader::remember(const std::string& key, const UIImage& image) {
  std::lock_guard lock(mutex_);
  memory_.remove_if([&](const auto& e) { return e.first == key; });
  memory_.emplace_front(key, image);
  while (memory_.size() > memoryLimit_) memory_.pop_back();
}

std::optional<UIImage> ImageDownloader::cachedImage(const URL& url) {
  std::string key = url.withoutFragment().absoluteString();
  {
    std::lock_guard lock(mutex_);
    for (auto it = memory_.begin(); it != memory_.end(); ++it) {
      if (it->first == key) {
        // Moves the entry to the front without copying it, which makes the back of the list the
        // picture unused for longest.
        memory_.splice(memory_.begin(), memory_, it);
        return memory_.front().second;
      }
    }
  }
  std::string path = diskPathForURL(url);
  auto& fm = FileManager::defaultManager();
  if (!fm.fileExistsAtPath(path)) return std::nullopt;
  auto image = UIImage::fromFile(path);
  // A file that cannot be read as a picture is deleted, so that the next load downloads it again
  // instead of failing on it each time.
  if (!image) {
    qlog("Image cache: " + path + " is not a picture; removed");
    fm.removeItemAtPath(path);
    return std::nullopt;
  }
  remember(key, *image);
  return image;
}

// The memory copy is made first and does not depend on the disk: a failed write is only logged,
// and the picture can still be served until it is pushed out.
void ImageDownloader::storeImage(const UIImage& image, const URL& url) {
  remember(url.withoutFragment().absoluteString(), image);
  auto& fm = FileManager::defaultManager();
  // Done on each store, because clearDisk() removes the folder itself.
  Result<void> stored = fm.createDirectoryAtPath(diskFolder_);
  if (stored) stored = fm.writeFileAtomically(diskPathForURL(url), image.data());
  if (!stored) {
    qlog("Image cache: cannot store " + url.absoluteString() + ": " +
         stored.error().localizedDescription());
  }
}

// Clears both caches, as a file left on disk would bring the picture back on the next lookup. A
// download still running is not stopped and stores its picture when it ends.
void ImageDownloader::removeImage(const URL& url) {
  std::string key = url.withoutFragment().absoluteString();
  {
    std::lock_guard lock(mutex_);
    memory_.remove_if([&](const auto& e) { return e.first == key; });
  }
  std::string path = diskPathForURL(url);
  if (FileManager::defaultManager().fileExistsAtPath(path))
    FileManager::defaultManager().removeItemAtPath(path);
}

// Files stay on disk, so later lookups fill the memory again from there.
void ImageDownloader::clearMemory() {
  std::lock_guard lock(mutex_);
  memory_.clear();
}

// Pictures held in memory are still answered afterwards. No lock is needed, since diskFolder_ does
// not change after construction.
void ImageDownloader::clearDisk() {
  auto& fm = FileManager::defaultManager();
  if (fm.fileExistsAtPath(diskFolder_)) fm.removeItemAtPath(diskFolder_);
}

// Takes effect for requests started afterwards; an empty function turns the editing off.
void ImageDownloader::setRequestEditor(std::function<void(HttpRequest&)> editor) {
  std::lock_guard lock(mutex_);
  editor_ = std::move(editor);
}

void ImageDownloader::setPlaceholder(std::optional<UIImage> placeholder) {
  std::lock_guard lock(mutex_);
  placeholder_ = std::move(placeholder);
}

// Answers a copy made under the lock. The loads never deliver the placeholder, so showing it is up
// to the caller.
std::optional<UIImage> ImageDownloader::placeholder() const {
  std::lock_guard lock(mutex_);
  return placeholder_;
}

}  // namespace qimu
