#pragma once
// BBSBase: the root of the forum records found on list pages: the record's address, the
// address of the page it was found on, and a free description (a label shown beside the
// title, or a page's label in a page menu).
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSBase : public Object, public Coding {
 public:
  OptString urlString;
  OptString parentUrlString;
  OptString otherDes;

  std::string className() const override { return "BBSBase"; }
  // "parentUrlString:%@\n", "urlString:%@\n", "otherDes:%@\n" (a missing value as "").
  std::string description() const override;

  // Keys "urlString", "parentUrlString", "otherDes".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
