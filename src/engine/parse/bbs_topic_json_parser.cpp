/*
 * Answers nothing from each topic-list getter, even after JSON has been read: nullopt for the
 * lists, a null pointer for the link.
 */
#include "engine/parse/bbs_topic_json_parser.h"

namespace qimu {

std::optional<BBSTopicJSONParser::ItemList> BBSTopicJSONParser::getAllItems() {
  return std::nullopt;
}
std::shared_ptr<BBSLink> BBSTopicJSONParser::getLinkInfo() { return nullptr; }
std::optional<BBSTopicJSONParser::PicItemList> BBSTopicJSONParser::getAllPicItems() {
  return std::nullopt;
}
std::optional<Array> BBSTopicJSONParser::getTopicSubItem() { return std::nullopt; }
std::optional<Array> BBSTopicJSONParser::getThreadTypes() { return std::nullopt; }

}  // namespace qimu
