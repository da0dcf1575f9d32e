#pragma once
// SmiliesManager: the smiley keyboard's catalogue and icon downloads. The catalogue is the
// bundle's "SMICONS.plist" ({"sm_pages": [[{"name", "text", "url", "id"}, ...], ...]}); every
// icon must be in the Documents folder "smiles" before the keyboard is built. Missing icons
// are queued on a download queue of the manager's own; the delegate hears the finish once
// every icon of the catalogue has been accounted for: present, stored, or definitely failed
// (a refusal, a network error, a third time-out, or an answer that is not a picture). A failed
// icon is not stored, so the next count queues it again. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/download_image.h"
#include "platform/foundation/object.h"
#include "reader/smile.h"

namespace qimu {

class SmiliesManager;

// Held weakly; the call is optional.
class SmilesManagerDelegate {
 public:
  virtual ~SmilesManagerDelegate() = default;
  virtual void smilesDownloadFinish(SmiliesManager& manager) { (void)manager; }
};

using SmilePage = std::vector<std::shared_ptr<Smile>>;

class SmiliesManager : public Object, public DownloadImageDelegate {
 public:
  // Tries an icon that times out this many times in all.
  static constexpr int kIconTries = 3;
  static constexpr double kIconTimeout = 60;

  SmiliesManager() = default;
  // Cancels the downloads.
  ~SmiliesManager() override;
  std::string className() const override { return "SmiliesManager"; }

  // The context's shared manager, made on first use (the keyboard makes its own).
  static std::shared_ptr<SmiliesManager> defaultCenter();

  // The path of "SMICONS.plist" among the bundle's resources.
  static std::optional<std::string> appResourcePlistPath();
  // Reads the catalogue into smilePages(), in file order; a missing or malformed catalogue
  // gives no pages.
  void getAllSmilePages();
  const std::vector<SmilePage>& smilePages() const { return smilePages_; }

  // True at once when ready; otherwise counts the icons, queues the missing ones, and
  // answers false (the finish comes at once when nothing had to be queued).
  bool startDownloadIcons();
  // Queues a GET of the address (60 s time-out) with the user info; "Referer" is sent only
  // when mDownloadRefer is set. The queue is made on the first call, running at most
  // mTotalItem requests at once.
  void addDownloadItem(const std::string& url, Dictionary userInfo);
  // Every icon of a non-empty catalogue is in its file.
  bool isReady() const { return mTotalItem_ != 0 && mTotalItem_ == mCurrentItem_; }
  bool isDownLoading() const { return mDownloads_ != nullptr; }
  // The manager keeps no error to report.
  std::optional<Error> errorInfo() const { return std::nullopt; }
  // Cancels and drops the queue and marks the manager cancelled; always true.
  bool cancelDownloadIcons();
  // Tells the delegate.
  void DownloadIconsFinish();

  unsigned long mTotalItem() const { return mTotalItem_; }
  unsigned long mCurrentItem() const { return mCurrentItem_; }
  // Icons that definitely failed in the current count.
  unsigned long mFailedItem() const { return mFailedItem_; }
  bool isCancel() const { return isCancel_; }
  const std::optional<std::string>& mDownloadRefer() const { return mDownloadRefer_; }
  void setMDownloadRefer(std::optional<std::string> refer) { mDownloadRefer_ = std::move(refer); }
  const std::shared_ptr<DownloadImage>& mDownloads() const { return mDownloads_; }

  std::shared_ptr<SmilesManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SmilesManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The queue's result for one icon: stores a picture, retries a time-out, and finishes once
  // every icon is accounted for.
  void WOptionResult(HttpRequest& request, const SharedData& result,
                     const std::optional<Error>& error) override;

 private:
  void finishWhenAccountedFor();

  std::vector<SmilePage> smilePages_;
  unsigned long mTotalItem_ = 0;
  unsigned long mCurrentItem_ = 0;
  unsigned long mFailedItem_ = 0;
  // Counts started so far: a queue released after one count's finish is not taken from a
  // later count.
  unsigned long countGeneration_ = 0;
  std::shared_ptr<DownloadImage> mDownloads_;
  bool isCancel_ = false;
  std::optional<std::string> mDownloadRefer_;
  std::weak_ptr<SmilesManagerDelegate> delegate_;
};

}  // namespace qimu
