/*
 * Asks the class registry on every call; an object of another type also gives null.
 */
#include "engine/app/ad_center_services.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

std::shared_ptr<AdCenterServices> AdCenterServices::defaultCenter() {
  return std::dynamic_pointer_cast<AdCenterServices>(ClassRegistry::shared().create("AdCenter"));
}

}  // namespace qimu
