#include "site_screens/lists/favor_view_controller_iphone.h"

namespace qimu {

}  // namespace qimu
