/*
 * Moves the input in unread, so success says nothing about its content.
 */
#include "engine/parse/bbs_custom_parser.h"

namespace qimu {

bool BBSCustomParser::initWithTemp(Value input) {
  mSrcObject_ = std::move(input);
  return true;
}

}  // namespace qimu
