/*
 * Gives the thread-page parser its neutral answers, so a site's subclass overrides just the
 * getters its pages can serve.
 */
#include "engine/parse/bbs_content_parser.h"

namespace qimu {

BBSContentParser::BBSContentParser() = default;

std::shared_ptr<BBSPost> BBSContentParser::getOwner() { return nullptr; }
std::optional<BBSContentParser::PostList> BBSContentParser::getAllPost() { return std::nullopt; }
std::shared_ptr<BBSLink> BBSContentParser::getLinkInfo() { return nullptr; }
BBSHtmlParser::OptString BBSContentParser::getReplyURL() { return std::nullopt; }
std::optional<Dictionary> BBSContentParser::getReplyParams() { return std::nullopt; }

// Leaves both counts unwritten, so values the caller put there beforehand survive, and null
// pointers do no harm.
BBSHtmlParser::OptString BBSContentParser::getPostsTitleAndPostsReplyInfo(uint64_t*, uint64_t*) {
  return std::nullopt;
}

bool BBSContentParser::isInnerItem(OptText) { return false; }

}  // namespace qimu
