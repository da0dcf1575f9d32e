/*
 * Enters seven parser classes in the shared ClassRegistry, each under its own name and with the
 * name of its base class. The names are plain strings that the compiler does not compare with the
 * types, so renaming a class means changing its string here as well.
 */
#include "site/parse/site_list_parser_classes.h"

#include "platform/foundation/class_registry.h"
#include "site/parse/kiv_bbs_custom_parser.h"
#include "site/parse/kiv_bbs_search_parser.h"
#include "site/parse/kiv_hot_topic_parser.h"
#include "site/parse/kiv_index_parser.h"
#include "site/parse/kiv_post_thread_parser.h"
#include "site/parse/kiv_topic_parser.h"
#include "site/parse/kiv_user_center_topic_parser.h"

namespace qimu {

void registerSiteListParserClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  // The first string is the name the class is looked up by, the second its base class.
  registry.registerClass<kivBBSSearchParser>("kivBBSSearchParser", "BaiduSearchTopicParser");
  registry.registerClass<kivIndexParser>("kivIndexParser", "BBSIndexParser");
  registry.registerClass<kivTopicParser>("kivTopicParser", "BBSTopicParser");
  registry.registerClass<kivHotTopicParser>("kivHotTopicParser", "BBSTopicParser");
  registry.registerClass<kivUserCenterTopicParser>("kivUserCenterTopicParser", "BBSTopicParser");
  registry.registerClass<kivPostThreadParser>("kivPostThreadParser", "BBSPostThreadParser");
  registry.registerClass<kivBBSCustomParser>("kivBBSCustomParser", "BBSHtmlParser");
}

}  // namespace qimu
