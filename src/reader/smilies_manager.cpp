/*
 * Reads the smiley catalogue and sees to it that its icons are on disk. startDownloadIcons sorts
 * each icon into present, failed or queued, and WOptionResult later moves the queued ones into one
 * of the first two groups. The count is over when present and failed together reach the total, and
 * the delegate is then told, whether or not some icons failed. The manager has to be owned by a
 * shared_ptr before it queues anything, because the queue's delegate is made from
 * shared_from_this.
 */
#include "reader/smilies_manager.h"

#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_transport.h"
#include "platform/ui/ui_image.h"

namespace qimu {

namespace {

struct SharedSmiliesManager {
  std::mutex mutex;
  std::shared_ptr<SmiliesManager> manager;
};

// An error code has a meaning only within its domain, so both are compared.
bool isTimeOut(const std::optional<Error>& error) {
  return error && error->domain == kHTTPRequestErrorDomain &&
         error->code == kHttpRequestTimedOutError;
}

}  // namespace

SmiliesManager::~SmiliesManager() {
  smilePages_.clear();
  cancelDownloadIcons();
}

std::shared_ptr<SmiliesManager> SmiliesManager::defaultCenter() {
  SharedSmiliesManager& shared = AppContext::current().state<SharedSmiliesManager>();
  // The lock spans the test and the creation, so two first callers cannot make two managers.
  std::lock_guard lock(shared.mutex);
  if (!shared.manager) shared.manager = std::make_shared<SmiliesManager>();
  return shared.manager;
}

std::optional<std::string> SmiliesManager::appResourcePlistPath() {
  return Utility::appResourceFile("SMICONS.plist");
}

void SmiliesManager::getAllSmilePages() {
  // Clearing first means that each early return below leaves an empty catalogue rather than the
  // previous one.
  smilePages_.clear();
  std::optional<std::string> path = appResourcePlistPath();
  if (!path) return;
  Result<Value> catalogue = propertyListFromFile(*path);
  if (!catalogue) return;
  const Array* pages = (*catalogue)["sm_pages"].array();
  if (!pages) return;
  for (const Value& page : *pages) {
    SmilePage smilies;
    if (const Array* entries = page.array()) {
      for (const Value& entry : *entries) {
        if (const Dictionary* fields = entry.dictionary()) {
          smilies.push_back(Smile::smileWithDictionary(*fields));
        }
      }
    }
    // A page that is not an array is still added, empty, so page numbers stay those of the file.
    // Entries that are not dictionaries are dropped, and the smileys after them move up.
    smilePages_.push_back(std::move(smilies));
  }
}

bool SmiliesManager::startDownloadIcons() {
  isCancel_ = false;
  // On this path the delegate is not called; the caller has to act on the true answer itself.
  if (isReady()) return true;
  mTotalItem_ = 0;
  mCurrentItem_ = 0;
  mFailedItem_ = 0;
  ++countGeneration_;
  if (smilePages_.empty()) getAllSmilePages();
  // The loop walks a copy, so a change to smilePages_ during the calls below cannot invalidate it.
  const std::vector<SmilePage> pages = smilePages_;
  for (const SmilePage& page : pages) {
    mTotalItem_ += page.size();
    for (const std::shared_ptr<Smile>& smile : page) {
      std::optional<std::string> path = smile->imagePath();
      if (path && Utility::FileIsExist(*path)) {
        ++mCurrentItem_;
        continue;
      }
      if (!path || !smile->url()) {
        // Nothing can bring this icon: it counts as failed at once.
        ++mFailedItem_;
        continue;
      }
      // What the result needs travels with the request: WOptionResult reads savepath and trycount
      // back from the user info and never has to find the Smile again.
      addDownloadItem(*smile->url(), Dictionary{{"type", "image"},
                                                {"savepath", *path},
                                                {"trycount", int32_t{kIconTries}}});
    }
  }
  // With 40 icons, 38 on disk and 2 without an address, 38 + 2 = 40 and the delegate is called
  // before this method returns. It has to be set beforehand.
  if (mCurrentItem_ + mFailedItem_ == mTotalItem_) DownloadIconsFinish();
  return false;
}

void SmiliesManager::addDownloadItem(const std::string& url, Dictionary userInfo) {
  std::optional<URL> address = URL::parse(url);
  if (!mDownloads_) {
    mDownloads_ = DownloadImage::create();
    mDownloads_->setMDelegate(std::shared_ptr<DownloadImageDelegate>(
        std::static_pointer_cast<SmiliesManager>(shared_from_this()),
        static_cast<DownloadImageDelegate*>(this)));
    // The limit is the total at the moment the queue is made, which covers the pages counted so
    // far. If pages of 20 and 30 icons come first and the first missing icon is on the second, it
    // is 50.
    mDownloads_->setMaxQueueCount(static_cast<unsigned>(mTotalItem_));
  }
  if (!address) {
    qlog("Download icons failed!");
    ++mFailedItem_;
    return;
  }
  auto request = HttpRequest::requestWithURL(*address);
  request->setTimeOutSeconds(kIconTimeout);
  request->setUserInfo(std::move(userInfo));
  Dictionary headers;
  // An absolute address has no base address to refer from.
  if (mDownloadRefer_) headers.set("Referer", *mDownloadRefer_);
  request->setRequestHeaders(std::move(headers));
  mDownloads_->addOption(std::move(request));
}

bool SmiliesManager::cancelDownloadIcons() {
  if (mDownloads_) {
    mDownloads_->cancelAllNetWorkRequest();
    mDownloads_->reset();
    mDownloads_->setMDelegate({});
    // Dropping the queue turns isDownLoading false and lets the next addDownloadItem make a fresh
    // one.
    mDownloads_.reset();
  }
  // This is also reached after an ordinary finish, so isCancel does not tell a stopped download
  // from a completed one. The next startDownloadIcons clears it.
  isCancel_ = true;
  return true;
}

void SmiliesManager::DownloadIconsFinish() {
  if (auto target = delegate()) target->smilesDownloadFinish(*this);
}

void SmiliesManager::WOptionResult(HttpRequest& request, const SharedData& result,
                                   const std::optional<Error>& error) {
  const Dictionary& info = request.userInfo();
  // Only a picture is kept: a page stored under the icon's name would stand for the icon
  // from then on, and the icon would never be fetched again.
  const bool failed = request.responseStatusCode() != 200 || !result || error ||
                      result->empty() || !UIImage::isImageData(*result);
  if (failed) {
    qlog("Download icons failed!");
    // Starting from 3, the first time-out leaves 2 and the second leaves 1, and both queue the
    // icon again; the third leaves 0 and the icon counts as failed.
    const int32_t triesLeft = info.get("trycount").intValue() - 1;
    if (isTimeOut(error) && !isCancel_ && triesLeft >= 1) {
      Dictionary retry = info;
      retry.set("trycount", triesLeft);
      addDownloadItem(request.originalURL().absoluteString(), std::move(retry));
      // The icon is still outstanding, so neither counter moves and the finish is not tested.
      return;
    }
    ++mFailedItem_;
  } else if (Result<void> written =
                 writeFileAtomically(info.get("savepath").stringValue(), *result)) {
    ++mCurrentItem_;
  } else {
    qlog("Download icons failed! " + written.error().localizedDescription());
    ++mFailedItem_;
  }
  finishWhenAccountedFor();
}

void SmiliesManager::finishWhenAccountedFor() {
  // With a total of 40, 37 stored and 2 failed make 39, so one icon is still awaited.
  if (mCurrentItem_ + mFailedItem_ != mTotalItem_) return;
  DownloadIconsFinish();
  // The queue goes on the next turn, unless a new count has started using it meanwhile.
  std::weak_ptr<Object> weak = weak_from_this();
  dispatchMain([weak, generation = countGeneration_] {
    auto self = std::static_pointer_cast<SmiliesManager>(weak.lock());
    if (self && self->countGeneration_ == generation) self->cancelDownloadIcons();
  });
}

}  // namespace qimu
