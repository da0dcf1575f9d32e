/*
 * Describes a record's two addresses and its extra text, and archives them under keys that the
 * encoder and decoder must share.
 */
#include "engine/model/bbs_base.h"

namespace qimu {

// Missing texts print as empty, so there are always three labelled lines, each ending in a line
// feed.
std::string BBSBase::description() const {
  std::string out;
  out += "parentUrlString:" + parentUrlString.value_or("") + "\n";
  out += "urlString:" + urlString.value_or("") + "\n";
  out += "otherDes:" + otherDes.value_or("") + "\n";
  return out;
}

void BBSBase::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(urlString), "urlString");
  coder.encodeObject(textValue(parentUrlString), "parentUrlString");
  coder.encodeObject(textValue(otherDes), "otherDes");
}

void BBSBase::initWithCoder(KeyedUnarchiver& coder) {
  urlString = decodeText(coder, "urlString");
  parentUrlString = decodeText(coder, "parentUrlString");
  otherDes = decodeText(coder, "otherDes");
}

}  // namespace qimu
