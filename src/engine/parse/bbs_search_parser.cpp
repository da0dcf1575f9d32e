/*
 * Gives the search getters their empty defaults without reading the document. Nothing takes two
 * forms here: nullopt from the text and list getters, and a null pointer from getLinkInfo, to be
 * tested before use.
 */
#include "engine/parse/bbs_search_parser.h"

namespace qimu {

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
