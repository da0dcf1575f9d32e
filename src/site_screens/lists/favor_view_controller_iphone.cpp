#include "site_screens/lists/favor_view_controller_iphone.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(FavorViewController_iPhone, "FavorViewController_iPhone", "FavorViewController");

}  // namespace qimu
