/*
 * Makes AdNull creatable by name and looks up the lists' ad-row object, null if its type differs.
 */
#include "engine/app/native_ad_rows.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(AdNull, "AdNull", "");

std::shared_ptr<NativeAdRowServices> NativeAdRowServices::shared() {
  return std::dynamic_pointer_cast<NativeAdRowServices>(
      ClassRegistry::shared().create("NativeAdRows"));
}

}  // namespace qimu
