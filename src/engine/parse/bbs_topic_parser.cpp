/*
 * Answers nothing from the list getters and leaves the rest to the base parser: the constructor
 * sets the page the base also starts from, and startParser passes straight on.
 */
#include "engine/parse/bbs_topic_parser.h"

namespace qimu {

BBSTopicParser::BBSTopicParser() { setCurrentPage(1); }

std::optional<BBSTopicParser::ItemList> BBSTopicParser::getAllItems() { return std::nullopt; }
std::shared_ptr<BBSLink> BBSTopicParser::getLinkInfo() { return nullptr; }
std::optional<BBSTopicParser::PicItemList> BBSTopicParser::getAllPicItems() {
  return std::nullopt;
}
void BBSTopicParser::startParser() { BBSHtmlParser::startParser(); }
std::optional<Array> BBSTopicParser::getTopicSubItem() { return std::nullopt; }
std::optional<Array> BBSTopicParser::getThreadTypes() { return std::nullopt; }

}  // namespace qimu
