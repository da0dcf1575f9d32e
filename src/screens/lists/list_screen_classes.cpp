#include "screens/lists/list_screen_classes.h"

#include <memory>

#include "platform/foundation/class_registry.h"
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
}

}  // namespace qimu
