/*
 * Gives the form getters their empty defaults: nullopt for the link and parameters, a null pointer
 * for the item.
 */
#include "engine/parse/bbs_post_thread_parser.h"

namespace qimu {

BBSHtmlParser::OptString BBSPostThreadParser::getPostThreadLink() { return std::nullopt; }
std::shared_ptr<BBSItem> BBSPostThreadParser::getPostItem() { return nullptr; }
std::optional<Dictionary> BBSPostThreadParser::getPostThreadParams() { return std::nullopt; }

}  // namespace qimu
