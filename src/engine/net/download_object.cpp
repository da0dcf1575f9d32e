#include "engine/net/download_object.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(DownloadObject, "DownloadObject", "");

PageRequestClassState& DownloadObject::classState() {
  static PageRequestClassState state;
  return state;
}

}  // namespace qimu
