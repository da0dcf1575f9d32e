/*
 * Fills the shared class registry with the forum's record classes, each under its name and, where
 * one is given, the name of its superclass.
 */
#include "engine/model/model_classes.h"

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_author.h"
#include "engine/model/bbs_base.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_msg_item.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/model/bbs_post.h"
#include "engine/model/bbs_post_image.h"
#include "engine/model/bbs_topic.h"
#include "engine/model/bbs_topic_sub.h"
#include "platform/foundation/class_registry.h"

namespace qimu {

// Superclasses are entered before the classes that name them, as with BBSBase, BBSItem and then
// BBSPicItem. The names of BBSTopic and BBSTopicSub equal what their className() answers; keep the
// two in step when renaming.
void registerModelClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<BBSBase>("BBSBase", "");
  registry.registerClass<BBSItem>("BBSItem", "BBSBase");
  registry.registerClass<BBSPicItem>("BBSPicItem", "BBSItem");
  registry.registerClass<BBSMsgItem>("BBSMsgItem", "BBSItem");
  registry.registerClass<BBSPost>("BBSPost", "");
  registry.registerClass<BBSPostImage>("BBSPostImage", "");
  registry.registerClass<BBSLink>("BBSLink", "");
  registry.registerClass<BBSArea>("BBSArea", "");
  registry.registerClass<BBSTopic>("BBSTopic", "");
  registry.registerClass<BBSTopicSub>("BBSTopicSub", "");
  registry.registerClass<BBSAuthor>("BBSAuthor", "");
}

}  // namespace qimu
