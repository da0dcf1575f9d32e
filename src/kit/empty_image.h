#pragma once
// An empty picture: what the kit puts in place of a bar's own decoration (background,
// selection indicator, shadow) so that nothing of the platform's look shows. One transparent
// point.
#include "platform/net/ui_image.h"

namespace qimu {

UIImage emptyImage();

}  // namespace qimu
