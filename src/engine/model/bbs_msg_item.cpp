/*
 * Extends the thread record's defaults and archive with the message fields; the base part runs
 * first in each method.
 */
#include "engine/model/bbs_msg_item.h"

namespace qimu {

std::shared_ptr<BBSMsgItem> BBSMsgItem::create() {
  auto item = std::make_shared<BBSMsgItem>();
  // init() is the inherited one, giving last page 1 and an unknown reply count; the message fields
  // are set after it.
  item->init();
  item->type = 0;
  item->toOther = false;
  return item;
}

void BBSMsgItem::encodeWithCoder(KeyedArchiver& coder) const {
  BBSItem::encodeWithCoder(coder);
  coder.encodeObject(textValue(otherAuthor), "otherAuthor");
  // The key has the same spelling as the field. Changing it on one side only would lose the value
  // on decoding.
  coder.encodeObject(textValue(othreAuthorid), "othreAuthorid");
  coder.encodeInt32(type, "type");
  coder.encodeObject(textValue(otherAuthorImg), "otherAuthorImg");
  coder.encodeBool(toOther, "toOther");
}

void BBSMsgItem::initWithCoder(KeyedUnarchiver& coder) {
  BBSItem::initWithCoder(coder);
  otherAuthor = decodeText(coder, "otherAuthor");
  othreAuthorid = decodeText(coder, "othreAuthorid");
  type = coder.decodeInt32("type");
  // These two keys may be absent from an archive; a freshly constructed item then keeps no image
  // address and toOther false.
  if (coder.containsValueForKey("otherAuthorImg")) {
    otherAuthorImg = decodeText(coder, "otherAuthorImg");
  }
  if (coder.containsValueForKey("toOther")) toOther = coder.decodeBool("toOther");
}

}  // namespace qimu
