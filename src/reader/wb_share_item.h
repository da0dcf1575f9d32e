#pragma once
// WBShareItem: what the reader hands to the microblog share: a text and, optionally, a
// picture (a selection of the page, or the thread's title and address). Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class WBShareItem : public Object {
 public:
  WBShareItem() = default;
  static std::shared_ptr<WBShareItem> create() { return std::make_shared<WBShareItem>(); }
  std::string className() const override { return "WBShareItem"; }

  const std::optional<UIImage>& mImage() const { return mImage_; }
  void setMImage(std::optional<UIImage> image) { mImage_ = std::move(image); }
  const std::optional<std::string>& mContent() const { return mContent_; }
  void setMContent(std::optional<std::string> content) { mContent_ = std::move(content); }

  // Nothing to share: no picture, and no text or an empty one.
  bool isNULL() const { return !mImage_ && (!mContent_ || mContent_->empty()); }

 private:
  std::optional<UIImage> mImage_;
  std::optional<std::string> mContent_;
};

}  // namespace qimu
