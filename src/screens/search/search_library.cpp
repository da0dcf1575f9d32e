// The in-site search's part of every application context: the scopes (created by name when
// the scopes file is read) and the search list.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "screens/search/search_topic_view_controller.h"
#include "screens/search/search_view_controller.h"
#include "screens/search/sp_scope.h"

namespace qimu {
namespace {

void setUpSearchScreens(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<SPScope>("SPScope", "DownloadObject");
  registry.registerClass<SearchTopicViewController>("SearchTopicViewController", "TopicViewController");
  registry.registerClass<SearchViewController>("SearchViewController", "DownloadViewController");
  registry.registerClass<SearchCategoryViewController>("SearchCategoryViewController",
                                                       "SearchViewController");
  InterfaceFiles::shared().registerFile(SearchViewController::kInterfaceFile,
                                        SearchViewController::interfaceFileObjects);
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(screens_search, 3, ::qimu::setUpSearchScreens)
