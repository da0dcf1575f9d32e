/*
 * Keeps a group's boards free of duplicates, compares groups and archives them. Adding and
 * removing both rely on containsTopic, so the board's own isEqual decides what counts as the same
 * board.
 */
#include "engine/model/bbs_area.h"

#include <algorithm>

namespace qimu {

bool BBSArea::containsTopic(const ObjectPtr& topic) const {
  auto board = std::dynamic_pointer_cast<BBSTopic>(topic);
  if (!board || !list) return false;
  return std::any_of(list->begin(), list->end(),
                     [&](const BBSTopicPtr& entry) { return entry && entry->isEqual(*board); });
}

// The first equal board wins: adding another leaves the listed object and its position unchanged.
void BBSArea::addObject(const ObjectPtr& topic) {
  auto board = std::dynamic_pointer_cast<BBSTopic>(topic);
  if (!board) return;
  if (!list) list.emplace();
  if (!containsTopic(board)) list->push_back(board);
}

void BBSArea::removeObject(const ObjectPtr& topic) {
  auto board = std::dynamic_pointer_cast<BBSTopic>(topic);
  if (!board || !list || !containsTopic(board)) return;
  std::erase_if(*list, [&](const BBSTopicPtr& entry) { return entry && entry->isEqual(*board); });
}

// Ids decide before names: areas with ids "3" and "5" differ even under one name, and so do an
// area with an id and one without.
bool BBSArea::isEqual(const Object& other) const {
  if (&other == this) return true;
  if (!other.isKindOfClass(className())) return false;
  const auto* area = dynamic_cast<const BBSArea*>(&other);
  if (!area) return false;
  if (sameText(index, area->index)) return true;
  if (index || area->index) return false;
  return sameText(name, area->name);
}

void BBSArea::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(name), "name");
  coder.encodeObject(list ? recordListValue(*list) : Value(), "list");
  coder.encodeBool(collapse, "collapse");
  coder.encodeObject(textValue(index), "index");
  coder.encodeObject(textValue(linker), "linker");
}

void BBSArea::initWithCoder(KeyedUnarchiver& coder) {
  name = decodeText(coder, "name");
  list = recordListFrom<BBSTopic>(coder.decodeObject("list"));
  collapse = coder.decodeBool("collapse");
  index = decodeText(coder, "index");
  // An archive without this key leaves linker as it was, whereas the other fields are overwritten.
  if (coder.containsValueForKey("linker")) linker = decodeText(coder, "linker");
}

}  // namespace qimu
