/*
 * Extends the board record with the fields of a union and carries them through copying, refreshing
 * and archiving. The base class handles its own fields first in each of these paths. Copying and
 * refreshing share one helper, while the archive lists the fields by key on both sides, so a new
 * field has to be added in three places.
 */
#include "site/model/kiv_union_bbs_topic.h"

#include "platform/foundation/percent_escape.h"

namespace qimu {

namespace {

// Assigns without checking for a value, so a field missing in the source is cleared in the target.
void copyUnionFields(const kivUnionBBSTopic& from, kivUnionBBSTopic& to) {
  to.levelDes = from.levelDes;
  to.headerLinker = from.headerLinker;
  to.Rank = from.Rank;
  to.number = from.number;
  to.mengzhu = from.mengzhu;
  to.shengw = from.shengw;
}

}  // namespace

std::optional<URL> kivUnionBBSTopic::iconURL() const {
  if (!headerLinker) return std::nullopt;
  std::optional<std::string> escaped = addPercentEscapes(*headerLinker, kCFStringEncodingUTF8);
  if (!escaped) return std::nullopt;
  return URL::parse(*escaped);
}

std::shared_ptr<BBSTopic> kivUnionBBSTopic::copy() const {
  auto topic = std::make_shared<kivUnionBBSTopic>();
  copyInto(topic);
  copyUnionFields(*this, *topic);
  return topic;
}

void kivUnionBBSTopic::updata(const BBSTopic& other) {
  BBSTopic::updata(other);
  // A plain board has no union fields to give, so it leaves the present ones untouched.
  if (const auto* fresh = dynamic_cast<const kivUnionBBSTopic*>(&other); fresh && fresh != this) {
    copyUnionFields(*fresh, *this);
  }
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
