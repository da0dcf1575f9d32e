// The board tree, the user's areas and the favourite boards of Settings. Areas and boards are
// compared by their own equality (BBSArea::isEqual, BBSTopic::isEqual).
#include "engine/app/settings.h"

namespace qimu {

// Without a built-in tree the answer is nothing, even if the user has areas of their own.
// Otherwise the user's areas follow the built-in ones, in a new list that still points at the same
// area objects.
std::optional<BBSAreaList> Settings::bbsArray() const {
  if (!bbsArray_) return std::nullopt;
  if (!bbsDynamicArray_ || bbsDynamicArray_->empty()) return bbsArray_;
  BBSAreaList combined = *bbsArray_;
  combined.insert(combined.end(), bbsDynamicArray_->begin(), bbsDynamicArray_->end());
  return combined;
}

bool Settings::addTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area) {
  if (!topic || !area) return false;
  if (!bbsDynamicArray_) bbsDynamicArray_.emplace();
  for (const BBSAreaPtr& userArea : *bbsDynamicArray_) {
    if (!userArea || !userArea->isEqual(*area)) continue;
    if (!userArea->containsTopic(topic)) {
      userArea->addObject(topic);
      saveSetting();
    }
    return true;
  }
  // No equal area exists yet, so the caller's own object is stored rather than a copy, and the
  // topic is then added to that object.
  bbsDynamicArray_->push_back(area);
  if (!area->containsTopic(topic)) {
    area->addObject(topic);
    saveSetting();
  }
  return true;
}

// True means the topic is no longer in the matching user area, including when it never was; only a
// null argument gives false.
bool Settings::removeTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area) {
  if (!topic || !area) return false;
  if (!bbsDynamicArray_) return true;
  for (const BBSAreaPtr& userArea : *bbsDynamicArray_) {
    if (!userArea || !userArea->isEqual(*area)) continue;
    if (userArea->containsTopic(topic)) {
      userArea->removeObject(topic);
      saveSetting();
    }
    break;
  }
  return true;
}

bool Settings::setFavorTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area) {
  if (!topic || topic->favor) return false;
  if (!bbsDynamicArray_) return false;
  for (const BBSAreaPtr& userArea : *bbsDynamicArray_) {
    if (!userArea) continue;
    // Without an area, the first user area holding the topic loses it; later areas are left alone.
    if (area && !userArea->isEqual(*area)) continue;
    if (!userArea->containsTopic(topic)) continue;
    userArea->removeObject(topic);
    saveSetting();
    return true;
  }
  return false;
}

BBSTopicList& Settings::favorTopics() {
  // The list is built once, from copies. Later changes to a board reach it only through
  // updateTopic, which does nothing before this first build.
  if (!favorTopics_) {
    favorTopics_.emplace();
    if (std::optional<BBSAreaList> areas = bbsArray()) {
      for (const BBSAreaPtr& area : *areas) {
        if (!area || !area->list) continue;
        for (const BBSTopicPtr& topic : *area->list) {
          if (topic && topic->favor) favorTopics_->push_back(topic->copy());
        }
      }
    }
  }
  return *favorTopics_;
}

void Settings::updateTopic(const BBSTopicPtr& topic) {
  if (!favorTopics_ || !topic) return;
  BBSTopicList& list = *favorTopics_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!*it || !(*it)->isEqual(*topic)) continue;
    // Erasing invalidates the iterator, so the loop must end here.
    if (!topic->favor) list.erase(it);
    return;
  }
  if (topic->favor) list.push_back(topic->copy());
}

}  // namespace qimu
