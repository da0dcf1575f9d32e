/*
 * Nothing is cached here: each call asks the class registry, and an object of another type gives
 * null.
 */
#include "engine/app/app_prompt_center_services.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

std::shared_ptr<AppPromptCenterServices> AppPromptCenterServices::sharedAppPromptCenter() {
  return std::dynamic_pointer_cast<AppPromptCenterServices>(ClassRegistry::shared().create("AppPromptCenter"));
}

}  // namespace qimu
