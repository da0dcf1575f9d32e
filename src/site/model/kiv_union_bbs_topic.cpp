#include "site/model/kiv_union_bbs_topic.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

QIMU_REGISTER_CLASS(kivUnionBBSTopic, "kivUnionBBSTopic", "BBSTopic");

std::shared_ptr<BBSTopic> kivUnionBBSTopic::copy() const {
  auto topic = std::make_shared<kivUnionBBSTopic>();
  copyInto(topic);
  topic->levelDes = levelDes;
  topic->headerLinker = headerLinker;
  topic->Rank = Rank;
  topic->number = number;
  topic->mengzhu = mengzhu;
  topic->shengw = shengw;
  return topic;
}

void kivUnionBBSTopic::encodeWithCoder(KeyedArchiver& coder) const {
  BBSTopic::encodeWithCoder(coder);
  coder.encodeObject(textValue(levelDes), "levelDes");
  coder.encodeObject(textValue(headerLinker), "headerLinker");
  coder.encodeObject(textValue(Rank), "Rank");
  coder.encodeObject(textValue(number), "number");
  coder.encodeObject(textValue(mengzhu), "mengzhu");
  coder.encodeObject(textValue(shengw), "shengw");
}

void kivUnionBBSTopic::initWithCoder(KeyedUnarchiver& coder) {
  BBSTopic::initWithCoder(coder);
  levelDes = decodeText(coder, "levelDes");
  headerLinker = decodeText(coder, "headerLinker");
  Rank = decodeText(coder, "Rank");
  number = decodeText(coder, "number");
  mengzhu = decodeText(coder, "mengzhu");
  shengw = decodeText(coder, "shengw");
}

}  // namespace qimu
