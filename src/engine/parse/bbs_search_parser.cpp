#include "engine/parse/bbs_search_parser.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSSearchParser, "BBSSearchParser", "BBSHtmlParser");

BBSHtmlParser::OptString BBSSearchParser::searchResultInformation() { return std::nullopt; }
std::optional<BBSSearchParser::ItemList> BBSSearchParser::searchResultList() {
  return std::nullopt;
}
std::optional<Array> BBSSearchParser::searchResultPages() { return std::nullopt; }
std::shared_ptr<BBSLink> BBSSearchParser::getLinkInfo() { return nullptr; }
BBSHtmlParser::OptString BBSSearchParser::getErrorInfo() { return std::nullopt; }
std::optional<Array> BBSSearchParser::getTopicSubItem() { return std::nullopt; }
std::optional<Array> BBSSearchParser::getThreadTypes() { return std::nullopt; }

}  // namespace qimu
