#include "engine/app/favourite_boards.h"

#include <algorithm>

#include "engine/app/settings.h"

namespace qimu {

namespace {

// Whether the group is one of the user's: one the user made, or none of the site's tree (an
// area screen's group before its first board is marked).
bool isUsersGroup(const Settings& settings, const BBSArea& area) {
  const auto equal = [&](const BBSAreaPtr& group) { return group && group->isEqual(area); };
  const std::optional<BBSAreaList>& made = settings.bbsDynamicArray();
  if (made && std::any_of(made->begin(), made->end(), equal)) return true;
  const std::optional<BBSAreaList> shown = settings.bbsArray();
  return !shown || std::none_of(shown->begin(), shown->end(), equal);
}

}  // namespace

bool setFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area, bool favourite,
                       bool* removedFromArea) {
  if (!board) return false;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  board->favor = favourite;
  settings->favorTopics();  // made on first use, so that updateTopic has a list to keep
  settings->updateTopic(board);
  if (favourite) {
    if (area && isUsersGroup(*settings, *area)) settings->addTopic(board, area);
    settings->saveSetting();
    return true;
  }
  const bool removed = settings->setFavorTopic(board, area);
  if (removedFromArea) *removedFromArea = removed;
  // setFavorTopic saves only when a user's group held the board: the favourite list changed
  // in any case.
  if (!removed) settings->saveSetting();
  return true;
}

bool toggleFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area,
                          bool* removedFromArea) {
  return board && setFavouriteBoard(board, area, !board->favor, removedFromArea);
}

}  // namespace qimu
