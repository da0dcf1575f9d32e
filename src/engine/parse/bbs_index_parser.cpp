/*
 * Supplies nullopt from each board-index getter, so a subclass overrides just the ones its site
 * fills.
 */
#include "engine/parse/bbs_index_parser.h"

namespace qimu {

std::optional<BBSIndexParser::AreaList> BBSIndexParser::getAllAreas() { return std::nullopt; }
std::optional<Array> BBSIndexParser::getTopicSubItem() { return std::nullopt; }
std::optional<Array> BBSIndexParser::getThreadTypes() { return std::nullopt; }

}  // namespace qimu
