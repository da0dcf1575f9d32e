// The common library's part of every application context: its collections are decoded from
// stored archives by class name.
#include "common/collections/ordered_dictionary.h"
#include "common/collections/syn_mutable_array.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"

namespace qimu {
namespace {

void setUpCommon(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<OrderedDictionary>("OrderedDictionary", "NSMutableDictionary");
  registry.registerClass<SYNMutableArray>("SYNMutableArray", "NSMutableArray");
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(common, 1, ::qimu::setUpCommon)
