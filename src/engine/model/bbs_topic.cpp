/*
 * Implements a forum board record with two lists of sub-records, its sections and its thread
 * types. Each sub-record has a weak link, mBeTopic, back to its board, and setList keeps these
 * links in step whenever a list is replaced. Copying, updating and decoding therefore go through
 * the setters instead of assigning the lists. Copies are deep, so two boards do not end up sharing
 * a sub-record whose single link could name only one of them.
 */
#include "engine/model/bbs_topic.h"

#include <utility>

namespace qimu {

namespace {

bool sameRecords(const std::optional<BBSTopicSubList>& a, const std::optional<BBSTopicSubList>& b) {
  // Two unset lists are the same, but an unset list and an empty one are not.
  if (!a || !b) return !a && !b;
  return *a == *b;  // the same records in the same order
}

// Copies each sub-record, not just the pointers; null entries are dropped, so the result can be
// shorter than the source. An unset list stays unset.
std::optional<BBSTopicSubList> copyRecords(const std::optional<BBSTopicSubList>& list) {
  if (!list) return std::nullopt;
  BBSTopicSubList out;
  out.reserve(list->size());
  for (const auto& sub : *list) {
    if (sub) out.push_back(sub->copy());
  }
  return out;
}

}  // namespace

BBSTopic::~BBSTopic() = default;

void BBSTopic::setList(std::optional<BBSTopicSubList>& slot, std::optional<BBSTopicSubList> list) {
  // Setting the same records again changes nothing, and their back links are not refreshed either.
  if (sameRecords(slot, list)) return;
  if (slot) {
    // The old links are cleared before the new ones are set, so a record in both lists ends up
    // linked. A record that has since moved to another board keeps its link to that board.
    for (const auto& sub : *slot) {
      if (sub && sub->mBeTopic.lock().get() == this) sub->mBeTopic.reset();
    }
  }
  // Empty when no shared_ptr owns this board; the records are then stored with an empty back link.
  std::shared_ptr<BBSTopic> self = std::static_pointer_cast<BBSTopic>(weak_from_this().lock());
  if (list) {
    for (const auto& sub : *list) {
      if (sub) sub->mBeTopic = self;
    }
  }
  slot = std::move(list);
}

void BBSTopic::setMSections(std::optional<BBSTopicSubList> list) {
  setList(mSections_, std::move(list));
}

void BBSTopic::setThreadTypes(std::optional<BBSTopicSubList> list) {
  setList(threadTypes_, std::move(list));
}

// Only points the records at the given board; it does not put them into that board's lists.
void BBSTopic::updateParant(const std::shared_ptr<BBSTopic>& board, const BBSTopicSubList& list) {
  for (const auto& sub : list) {
    if (sub) sub->mBeTopic = board;
  }
}

void BBSTopic::copyInto(const std::shared_ptr<BBSTopic>& target) const {
  target->name = name;
  target->desc = desc;
  target->favor = favor;
  target->index = index;
  target->link = link;
  target->sectionid = sectionid;
  // The setter links the copied records to the target, which needs a shared_ptr owner by now;
  // copy() creates it with make_shared for that reason.
  target->setThreadTypes(copyRecords(threadTypes_));
  target->sectionDes = sectionDes;
  target->setMSections(copyRecords(mSections_));
}

std::shared_ptr<BBSTopic> BBSTopic::copy() const {
  auto topic = std::make_shared<BBSTopic>();
  copyInto(topic);
  return topic;
}

// Takes over the other board's content but leaves favor, sectionid and sectionDes as they are.
void BBSTopic::updata(const BBSTopic& other) {
  if (&other == this) return;
  index = other.index;
  name = other.name;
  desc = other.desc;
  link = other.link;
  setMSections(copyRecords(other.mSections_));
  setThreadTypes(copyRecords(other.threadTypes_));
}

bool BBSTopic::isEqual(const Object& other) const {
  if (&other == this) return true;
  if (!other.isKindOfClass(className())) return false;
  const auto* topic = dynamic_cast<const BBSTopic*>(&other);
  if (!topic || boardKind() != topic->boardKind()) return false;
  bool mine = hasText(index);
  bool theirs = hasText(topic->index);
  // When both have an index it decides, together with the section where comparesSection() asks for
  // it: index "12" in sections "1" and "2" then differs. A missing section counts as an empty one.
  if (mine && theirs) {
    if (*index != *topic->index) return false;
    return !comparesSection() || sectionid.value_or("") == topic->sectionid.value_or("");
  }
  // With an index on one side only the boards differ, even if link and name agree.
  if (mine || theirs) return false;
  // Neither has an index: the same link is enough, and otherwise the names decide, even between
  // two different links.
  if (hasText(link) && sameText(link, topic->link)) return true;
  return sameText(name, topic->name);
}

std::string BBSTopic::description() const {
  return Object::description() + " name:" + name.value_or("") + ",index:" + index.value_or("") +
         ",link:" + link.value_or("") + ",desc:" + desc.value_or("");
}

void BBSTopic::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(name), "name");
  coder.encodeObject(textValue(link), "link");
  coder.encodeBool(favor, "favor");
  coder.encodeObject(textValue(index), "index");
  coder.encodeObject(textValue(desc), "desc");
  coder.encodeObject(mSections_ ? recordListValue(*mSections_) : Value(), "mSections");
  coder.encodeObject(threadTypes_ ? recordListValue(*threadTypes_) : Value(), "threadTypes");
  coder.encodeObject(textValue(sectionid), "sectionid");
  coder.encodeObject(textValue(sectionDes), "sectionDes");
}

void BBSTopic::initWithCoder(KeyedUnarchiver& coder) {
  name = decodeText(coder, "name");
  link = decodeText(coder, "link");
  favor = coder.decodeBool("favor");
  index = decodeText(coder, "index");
  desc = decodeText(coder, "desc");
  if (coder.containsValueForKey("mSections")) {
    // Goes through the setter so that decoded records get their back link. Without the key the
    // current list stays.
    setMSections(recordListFrom<BBSTopicSub>(coder.decodeObject("mSections")));
  }
  if (coder.containsValueForKey("threadTypes")) {
    setThreadTypes(recordListFrom<BBSTopicSub>(coder.decodeObject("threadTypes")));
  }
  if (coder.containsValueForKey("sectionid")) sectionid = decodeText(coder, "sectionid");
  if (coder.containsValueForKey("sectionDes")) sectionDes = decodeText(coder, "sectionDes");
}

}  // namespace qimu
