#pragma once
// BBSMsgItem: an entry of a member's message list (the other party, the kind, the direction).
#include <cstdint>
#include <memory>

#include "engine/model/bbs_item.h"

namespace qimu {

class BBSMsgItem : public BBSItem {
 public:
  static std::shared_ptr<BBSMsgItem> create();

  OptString otherAuthorImg;
  OptString otherAuthor;
  OptString othreAuthorid;
  int32_t type = 0;
  // The message went to the other party (rather than came from them).
  bool toOther = false;

  std::string className() const override { return "BBSMsgItem"; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
