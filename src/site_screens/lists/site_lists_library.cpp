// The site's list screens in every application context: the tab screens (the board index,
// the union ranking, the favourites and history), the site's board and union screens, the
// union ranking's parser and row, created by class name.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "site_screens/lists/category_view_controller_iphone.h"
#include "site_screens/lists/favor_view_controller_iphone.h"
#include "site_screens/lists/kiv_union_item_cell.h"
#include "site_screens/lists/kiv_union_topic_parser.h"
#include "site_screens/lists/list_view_controller_iphone.h"
#include "site_screens/lists/union_area_topic_view_controller.h"
#include "site_screens/lists/union_category_view_controller_iphone.h"

namespace qimu {
namespace {

template <class T>
void registerSiteListClass(const char* name, const char* superclass) {
  ClassRegistry::shared().registerClass<T>(name, superclass);
}

void setUpSiteListScreens(AppContext&) {
  registerSiteListClass<CategoryViewController_iPhone>("CategoryViewController_iPhone",
                                                       "CategoryViewController");
  registerSiteListClass<ListViewController_iPhone>("ListViewController_iPhone", "ListViewController");
  registerSiteListClass<FavorViewController_iPhone>("FavorViewController_iPhone",
                                                    "FavorViewController");
  registerSiteListClass<UnionAreaTopicViewController>("UnionAreaTopicViewController",
                                                      "AreaTopicViewController");
  registerSiteListClass<UnionCategoryViewController_iPhone>("UnionCategoryViewController_iPhone",
                                                            "CategoryViewController");
  registerSiteListClass<kivUnionTopicParser>("kivUnionTopicParser", "BBSTopicParser");
  registerSiteListClass<kivUnionItemCell>("kivUnionItemCell", "TopicCell");
  InterfaceFiles::shared().registerFile("kivUnionItemCell", kivUnionItemCell::interfaceFileObjects);
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site_screens_lists, 5, ::qimu::setUpSiteListScreens)
