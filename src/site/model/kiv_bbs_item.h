#pragma once
// The site's thread items: kivBBSItem adds the thread's short id on the site; both it and the
// picture item kivBBSPicItem have an only-author view: the thread's address followed by
// "?only=1&qvyrefer=true".
#include <memory>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_pic_item.h"

namespace qimu {

class kivBBSItem : public BBSItem {
 public:
  static std::shared_ptr<kivBBSItem> create();

  // The thread's short id (the follow operation uses it when threadID is missing).
  OptString mItemSID;

  OptString authorPostUrl() const override;
  std::string className() const override { return "kivBBSItem"; }
  // The base keys, then "mItemSID".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

class kivBBSPicItem : public BBSPicItem {
 public:
  static std::shared_ptr<kivBBSPicItem> create();

  OptString authorPostUrl() const override;
  std::string className() const override { return "kivBBSPicItem"; }
};

}  // namespace qimu
