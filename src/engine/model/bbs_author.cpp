#include "engine/model/bbs_author.h"

namespace qimu {

}  // namespace qimu
