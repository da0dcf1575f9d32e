#pragma once
// BBSIndexParser: the board-index parser (the board list, the new-topic editor). Every base
// getter answers nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_area.h"
#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSIndexParser : public BBSHtmlParser {
 public:
  using AreaList = std::vector<std::shared_ptr<BBSArea>>;

  std::string className() const override { return "BBSIndexParser"; }

  // The areas of the forum, each holding its boards.
  virtual std::optional<AreaList> getAllAreas();
  // Sub-boards: dictionaries {"name", "link"} (or BBSTopicSub records).
  virtual std::optional<Array> getTopicSubItem();
  // Thread types, in the same forms.
  virtual std::optional<Array> getThreadTypes();
};

}  // namespace qimu
