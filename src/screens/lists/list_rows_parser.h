#pragma once
// ListRowsParser: a list parser whose rows are not threads (boards, unions). The topic list
// engine takes a parser's rows from getAllRows when the parser offers it, else from the
// thread parser's getAllItems.
#include <optional>
#include <vector>

#include "platform/foundation/object.h"

namespace qimu {

class ListRowsParser {
 public:
  virtual ~ListRowsParser() = default;
  // The rows in page order; nothing without a page.
  virtual std::optional<std::vector<ObjectPtr>> getAllRows() = 0;
};

}  // namespace qimu
