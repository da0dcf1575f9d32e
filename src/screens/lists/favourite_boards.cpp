#include "screens/lists/favourite_boards.h"

#include "engine/app/settings.h"

namespace qimu {

bool toggleFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area,
                          bool* removedFromArea) {
  if (!board) return false;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  board->favor = !board->favor;
  settings->favorTopics();  // made on first use, so that updateTopic has a list to keep
  settings->updateTopic(board);
  if (board->favor) {
    settings->saveSetting();
    return true;
  }
  const bool removed = settings->setFavorTopic(board, area);
  if (removedFromArea) *removedFromArea = removed;
  // setFavorTopic saves only when a user's area held the board: the favourite list changed
  // in any case.
  if (!removed) settings->saveSetting();
  return true;
}

}  // namespace qimu
