// The kit's part of every application context: its screen classes and interface files are
// known by name before any code asks for them.
#include "kit/kit_classes.h"
#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

void setUpKit(AppContext&) { registerKitClasses(); }

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(kit, 2, ::qimu::setUpKit)
