/*
 * Fills two tables keyed by name: the class registry, which ties a class name to its C++ type and
 * its superclass's name, and the interface files, which tie a file name to the function that makes
 * its objects. Screens and cells can then be created from strings, as the board list does with its
 * cell class and its category screen.
 */
#include "screens/lists/list_screen_classes.h"

#include <memory>

#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "screens/lists/area_topic_view_controller.h"
#include "screens/lists/bbs_pull_refresh_table_view_controller.h"
#include "screens/lists/category_view_controller.h"
#include "screens/lists/double_item_cell.h"
#include "screens/lists/favor_view_controller.h"
#include "screens/lists/item_cell.h"
#include "screens/lists/list_view_controller.h"
#include "screens/lists/pic_item_cell.h"
#include "screens/lists/segment_view.h"
#include "screens/lists/topic_cell.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

namespace {

template <class T>
void registerListClass(const char* name, const char* superclass) {
  ClassRegistry::shared().registerClass<T>(name, superclass);
}

}  // namespace

void registerListScreenClasses() {
  // The superclass is given as a string, which the compiler does not check against the C++ base,
  // so both must be changed together. Where a superclass is itself registered here, it comes
  // before its subclasses.
  registerListClass<TopicViewController>("TopicViewController", "PullRefreshTableViewController");
  registerListClass<BBSPullRefreshTableViewController>("BBSPullRefreshTableViewController",
                                                       "PullRefreshTableViewController");
  registerListClass<CategoryViewController>("CategoryViewController", "TopicViewController");
  registerListClass<AreaTopicViewController>("AreaTopicViewController", "TopicViewController");
  registerListClass<ListViewController>("ListViewController", "BBSPullRefreshTableViewController");
  registerListClass<FavorViewController>("FavorViewController", "BBSPullRefreshTableViewController");
  registerListClass<ItemCell>("ItemCell", "KWTableViewCell");
  registerListClass<BigItemCell>("BigItemCell", "ItemCell");
  registerListClass<DoubleItemCell>("DoubleItemCell", "KWTableViewCell");
  registerListClass<TopicCell>("TopicCell", "KWTableViewCell");
  registerListClass<BankCell>("BankCell", "TopicCell");
  registerListClass<PicItemCell>("PicItemCell", "UITableViewCell");
  registerListClass<SegmentView>("SegmentView", "UIView");

  InterfaceFiles& files = InterfaceFiles::shared();
  // Category screens have no file of their own: ListViewController creates them with this same
  // file name.
  files.registerFile(TopicViewController::kInterfaceFile,
                     TopicViewController::interfaceFileObjects);
  // The plain lists share one layout under three names.
  for (const char* name : {kBBSListInterfaceFile, "ListViewController", "FavorViewController"}) {
    // The function is handed over, not called, so no view is built during registration.
    files.registerFile(name, BBSPullRefreshTableViewController::interfaceFileObjects);
  }
  // Cell files carry the name of their class, so one string such as "TopicCell" serves as class
  // name, file name and reuse identifier. A new cell loaded by name needs an entry in both tables.
  files.registerFile("ItemCell", ItemCell::interfaceFileObjects);
  files.registerFile("BigItemCell", BigItemCell::interfaceFileObjects);
  files.registerFile("DoubleItemCell", DoubleItemCell::interfaceFileObjects);
  files.registerFile("TopicCell", TopicCell::interfaceFileObjects);
  files.registerFile("BankCell", BankCell::interfaceFileObjects);
  files.registerFile("PicItemCell", PicItemCell::interfaceFileObjects);
}

}  // namespace qimu
