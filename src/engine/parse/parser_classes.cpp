/*
 * Ties the name of each page parser to its C++ type and to a second class name in the one shared
 * ClassRegistry, so the parser headers are needed together only here.
 */
#include "engine/parse/parser_classes.h"

#include "engine/parse/baidu_search_topic_parser.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/parse/bbs_custom_parser.h"
#include "engine/parse/bbs_html_parser.h"
#include "engine/parse/bbs_index_parser.h"
#include "engine/parse/bbs_json_parser.h"
#include "engine/parse/bbs_post_thread_parser.h"
#include "engine/parse/bbs_reply_thread_parser.h"
#include "engine/parse/bbs_search_parser.h"
#include "engine/parse/bbs_topic_json_parser.h"
#include "engine/parse/bbs_topic_parser.h"
#include "platform/foundation/class_registry.h"

namespace qimu {

void registerParserClasses() {
  auto& registry = ClassRegistry::shared();
  registry.registerClass<BBSHtmlParser>("BBSHtmlParser", "");
  // Both names are plain strings that the compiler can't check against the type, so renaming a
  // parser means changing its own row and the rows that give it second.
  registry.registerClass<BBSContentParser>("BBSContentParser", "BBSHtmlParser");
  registry.registerClass<BBSIndexParser>("BBSIndexParser", "BBSHtmlParser");
  registry.registerClass<BBSPostThreadParser>("BBSPostThreadParser", "BBSHtmlParser");
  registry.registerClass<BBSSearchParser>("BBSSearchParser", "BBSHtmlParser");
  registry.registerClass<BBSTopicParser>("BBSTopicParser", "BBSHtmlParser");
  registry.registerClass<BBSJSONParser>("BBSJSONParser", "BBSHtmlParser");
  // Names BBSJSONParser, itself entered under BBSHtmlParser one row earlier, which makes a chain
  // of three names.
  registry.registerClass<BBSTopicJSONParser>("BBSTopicJSONParser", "BBSJSONParser");
  registry.registerClass<BBSCustomParser>("BBSCustomParser", "BBSHtmlParser");
  registry.registerClass<BBSReplyThreadParser>("BBSReplyThreadParser", "BBSHtmlParser");
  // Goes under BBSSearchParser, whose row also stands above this one.
  registry.registerClass<BaiduSearchTopicParser>("BaiduSearchTopicParser", "BBSSearchParser");
}

}  // namespace qimu
