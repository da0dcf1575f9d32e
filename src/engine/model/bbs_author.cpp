#include "engine/model/bbs_author.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSAuthor, "BBSAuthor", "");

}  // namespace qimu
