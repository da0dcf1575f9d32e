// The home tab in every application context.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "site_screens/search/root_view_controller.h"

namespace qimu {
namespace {

void setUpSiteSearchScreens(AppContext&) {
  ClassRegistry::shared().registerClass<RootViewController>("RootViewController",
                                                            "SearchTopicViewController");
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site_screens_search, 5, ::qimu::setUpSiteSearchScreens)
