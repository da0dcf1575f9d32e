#pragma once
// kivIndexParser: the site's board index. It never reads its page: getAllAreas answers the
// site's fixed tree of eleven areas and their boards, built anew on every call. The board
// list shows the tree and the new-topic editor offers its boards as targets.
//
// Every area: id "1" to "11", its title, folded, its home address (the main board's origin
// and the area's path) and its boards. Every board: its title, its id ("0" for the area's
// all-posts board, which comes first), the area's id as sectionid, the area's short name as
// sectionDes ("" for the first area), the list endpoint (the main board's origin and
// "/ajax/page/subList", the same for every board) as link, not a favourite. A board is told
// apart from the others by its id and its area's id (board identity of BBSTopic).
#include <optional>
#include <string>

#include "engine/parse/bbs_index_parser.h"

namespace qimu {

class kivIndexParser : public BBSIndexParser {
 public:
  std::string className() const override { return "kivIndexParser"; }

  // The tree; never nothing, whatever the page.
  std::optional<AreaList> getAllAreas() override;
};

}  // namespace qimu
