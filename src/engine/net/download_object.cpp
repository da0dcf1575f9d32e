#include "engine/net/download_object.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(DownloadObject, "DownloadObject", "");

namespace {

struct DownloadObjectClassState {
  PageRequestClassState state;
};

}  // namespace

PageRequestClassState& DownloadObject::classState() {
  return AppContext::current().state<DownloadObjectClassState>().state;
}

}  // namespace qimu
