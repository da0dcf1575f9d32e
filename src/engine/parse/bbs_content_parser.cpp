#include "engine/parse/bbs_content_parser.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSContentParser, "BBSContentParser", "BBSHtmlParser");

BBSContentParser::BBSContentParser() = default;

std::shared_ptr<BBSPost> BBSContentParser::getOwner() { return nullptr; }
std::optional<BBSContentParser::PostList> BBSContentParser::getAllPost() { return std::nullopt; }
std::shared_ptr<BBSLink> BBSContentParser::getLinkInfo() { return nullptr; }
BBSHtmlParser::OptString BBSContentParser::getReplyURL() { return std::nullopt; }
std::optional<Dictionary> BBSContentParser::getReplyParams() { return std::nullopt; }

BBSHtmlParser::OptString BBSContentParser::getPostsTitleAndPostsReplyInfo(uint64_t*, uint64_t*) {
  return std::nullopt;
}

bool BBSContentParser::isInnerItem(OptText) { return false; }

}  // namespace qimu
