#include "engine/parse/bbs_index_parser.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSIndexParser, "BBSIndexParser", "BBSHtmlParser");

std::optional<BBSIndexParser::AreaList> BBSIndexParser::getAllAreas() { return std::nullopt; }
std::optional<Array> BBSIndexParser::getTopicSubItem() { return std::nullopt; }
std::optional<Array> BBSIndexParser::getThreadTypes() { return std::nullopt; }

}  // namespace qimu
