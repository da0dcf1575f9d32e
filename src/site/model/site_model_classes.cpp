/*
 * Enters the site's record classes in the shared class registry, each beside the name of an engine
 * class. For kivBBSPost, kivBBSLink and kivUnionBBSTopic the registered name equals what
 * className() answers, so a rename has to change both.
 */
#include "site/model/site_model_classes.h"

#include "platform/foundation/class_registry.h"
#include "site/model/kiv_bbs_author.h"
#include "site/model/kiv_bbs_item.h"
#include "site/model/kiv_bbs_link.h"
#include "site/model/kiv_bbs_post.h"
#include "site/model/kiv_union_bbs_topic.h"

namespace qimu {

void registerSiteModelClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<kivBBSItem>("kivBBSItem", "BBSItem");
  registry.registerClass<kivBBSPicItem>("kivBBSPicItem", "BBSPicItem");
  registry.registerClass<kivBBSPost>("kivBBSPost", "BBSPost");
  registry.registerClass<kivBBSLink>("kivBBSLink", "BBSLink");
  registry.registerClass<kivBBSAuthor>("kivBBSAuthor", "BBSAuthor");
  registry.registerClass<kivUnionBBSTopic>("kivUnionBBSTopic", "BBSTopic");
}

}  // namespace qimu
