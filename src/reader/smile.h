#pragma once
// Smile: one smiley of the smiley keyboard's catalogue: the name of its icon file in the
// Documents folder "smiles", the text a tap inserts, the icon's web address and an optional
// identifier. The icon is read from its file, or fetched once from its address and kept there
// when what came back is a picture.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_image.h"
#include "platform/net/url.h"

namespace qimu {

class Smile;

// Hears the outcome of a background load of a smiley's icon, on the main thread. Held weakly
// by the caller's side; both calls are optional.
class SmileLoadingDelegate {
 public:
  virtual ~SmileLoadingDelegate() = default;
  virtual void photoDidFinishLoading(Smile& smile) { (void)smile; }
  virtual void photoDidFailToLoad(Smile& smile) { (void)smile; }
};

class Smile : public Object {
 public:
  Smile() = default;
  // A smiley from one catalogue entry: "name", "text", "url" and, when present, "id".
  static std::shared_ptr<Smile> smileWithDictionary(const Dictionary& entry);
  std::string className() const override { return "Smile"; }

  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name) { name_ = std::move(name); }
  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> text) { text_ = std::move(text); }
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  const std::optional<std::string>& idStr() const { return idStr_; }
  void setIdStr(std::optional<std::string> idStr) { idStr_ = std::move(idStr); }

  // The picture held in memory; nothing in the keyboard sets it, so `image` answers none.
  std::optional<UIImage> photoImage() const;
  void setPhotoImage(std::optional<UIImage> image);
  std::optional<UIImage> image() const { return photoImage(); }
  bool workingInBackground() const { return workingInBackground_; }

  // "smiles"/name in Documents; none without a name.
  std::optional<std::string> imagePath() const;
  // The icon: its file, else a synchronous GET of its address (with itself as "Referer")
  // whose picture is stored in the file. None without a name, when nothing could be read or
  // received, or when what came is not a picture (which is then not stored either).
  std::optional<UIImage> getSmileImage();
  // As getSmileImage, without decoding: the file's address once the icon is there.
  std::optional<URL> getSmileImageLocalURL();
  // Unless already working: marks the smiley as working and loads the icon on a thread of
  // its own, then tells the listener on the main thread (waiting for it) and clears the mark.
  // Without an address nothing is started and the mark stays set.
  void obtainSmileInBackgroundAndNotify(std::weak_ptr<SmileLoadingDelegate> listener);

 private:
  // The icon's bytes from the file or from the address (stored when they are a picture).
  std::optional<Data> iconData();
  void doBackgroundWork(const std::weak_ptr<SmileLoadingDelegate>& listener);

  std::optional<std::string> name_, text_, url_, idStr_;
  mutable std::mutex imageMutex_;
  std::optional<UIImage> photoImage_;
  std::atomic<bool> workingInBackground_{false};
};

}  // namespace qimu
