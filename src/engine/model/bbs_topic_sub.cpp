/*
 * Copies, compares and archives a sub-board record through its three texts and its selection flag.
 * The weak reference to the owning board takes no part, so a copy belongs to no board until a
 * board's list takes it in.
 */
#include "engine/model/bbs_topic_sub.h"

namespace qimu {

std::shared_ptr<BBSTopicSub> BBSTopicSub::copy() const {
  auto sub = std::make_shared<BBSTopicSub>();
  sub->name = name;
  sub->link = link;
  sub->index = index;
  sub->isSelected = isSelected;
  return sub;
}

bool BBSTopicSub::isEqual(const Object& other) const {
  if (&other == this) return true;
  if (!other.isKindOfClass(className())) return false;
  const auto* sub = dynamic_cast<const BBSTopicSub*>(&other);
  if (!sub) return false;
  return sameText(name, sub->name) || sameText(index, sub->index) || sameText(link, sub->link);
}

// A missing text goes in as an empty Value and decodeText answers nothing for it, so nothing and
// "" stay distinct after reading.
void BBSTopicSub::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(name), "name");
  coder.encodeObject(textValue(link), "link");
  coder.encodeObject(textValue(index), "index");
  coder.encodeBool(isSelected, "isSelected");
}

void BBSTopicSub::initWithCoder(KeyedUnarchiver& coder) {
  name = decodeText(coder, "name");
  link = decodeText(coder, "link");
  index = decodeText(coder, "index");
  isSelected = coder.decodeBool("isSelected");
}

}  // namespace qimu
