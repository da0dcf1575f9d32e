#include "engine/parse/bbs_topic_json_parser.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSTopicJSONParser, "BBSTopicJSONParser", "BBSJSONParser");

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
