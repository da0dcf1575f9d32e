#include "engine/parse/bbs_custom_parser.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(BBSCustomParser, "BBSCustomParser", "BBSHtmlParser");

bool BBSCustomParser::initWithTemp(Value input) {
  mSrcObject_ = std::move(input);
  return true;
}

}  // namespace qimu
