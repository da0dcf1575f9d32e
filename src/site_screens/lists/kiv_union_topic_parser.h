#pragma once
// kivUnionTopicParser: the site's union ranking page, one union per table row
// (kivUnionBBSTopic: name, link and id from the union link, level, rank, members, reputation,
// leader and badge from the row's cells), and the next page's link. A row without its union
// link, id, link text or a link that resolves is skipped; a missing column leaves its field
// unset.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse/bbs_topic_parser.h"
#include "screens/lists/list_rows_parser.h"

namespace qimu {

class kivUnionTopicParser : public BBSTopicParser, public ListRowsParser {
 public:
  std::string className() const override { return "kivUnionTopicParser"; }
  // The unions of the page in row order; nothing without a body.
  std::optional<std::vector<ObjectPtr>> getAllRows() override;
  // The ranking's rows are unions, not threads: no thread rows.
  std::optional<ItemList> getAllItems() override { return std::nullopt; }
  // A link whose nextPageLink is the "下一页" link; nothing without one.
  std::shared_ptr<BBSLink> getLinkInfo() override;
};

}  // namespace qimu
