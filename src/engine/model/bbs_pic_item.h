#pragma once
// BBSPicItem: a thread shown as a picture. It loads its picture on demand (obtainImage) with a
// GET whose only header is "Referer" = the picture's own address, and tells its delegate on
// the main thread when the picture arrived or failed.
//
// States: idle (no request), loading (workingInBackground, request held), loaded (picture
// held). Finish, failure and cancel return to idle through releaseRequest.
#include <memory>
#include <mutex>
#include <optional>

#include "engine/model/bbs_item.h"
#include "platform/foundation/data.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class HttpRequest;
class BBSPicItem;

// Told about the picture; both operations optional; called on the main thread.
class BBSPicItemDelegate {
 public:
  virtual ~BBSPicItemDelegate() = default;
  virtual void photoDidFinishLoading(BBSPicItem& /*item*/) {}
  virtual void photoDidFailToLoad(BBSPicItem& /*item*/) {}
};

class BBSPicItem : public BBSItem {
 public:
  BBSPicItem() = default;
  ~BBSPicItem() override;
  static std::shared_ptr<BBSPicItem> create();

  // The picture's address (archive key "imageURL").
  OptString photoURL;
  bool workingInBackground = false;
  std::weak_ptr<BBSPicItemDelegate> delegate;

  // The loaded picture (read and written whole, any thread).
  std::optional<UIImage> photoImage() const;
  void setPhotoImage(std::optional<UIImage> image);
  // The picture's request while it runs.
  std::shared_ptr<HttpRequest> postRequest() const { return postRequest_; }

  // The picture pager's photo protocol.
  bool isImageAvailable() const { return photoImage().has_value(); }
  std::optional<UIImage> image() const { return photoImage(); }
  // Starts the picture request: nothing while loading, with a picture held, or without an
  // address. Timeout 60 s.
  void obtainImage();
  // Drops the picture and any request.
  void releasePhoto();
  // Cancels a running request (its callbacks cleared), drops it, clears workingInBackground.
  void releaseRequest();

  // The request's callbacks (main thread).
  void requestFinished(HttpRequest& request);
  void requestFailed(HttpRequest& request);
  void requestCancel(HttpRequest& request);

  // A finished request's body: its bytes in memory, else those of its download file, else
  // nothing.
  static SharedData NeedResponseData(const HttpRequest& request);

  std::string className() const override { return "BBSPicItem"; }
  bool isEqual(const Object& other) const override;
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

 private:
  void scheduleReleaseRequest();

  mutable std::mutex imageMutex_;
  std::optional<UIImage> photoImage_;
  std::shared_ptr<HttpRequest> postRequest_;
};

}  // namespace qimu
