#pragma once
// The favourite mark of a board, toggled where the board list and the board screen show it
// (`activeRowButtonObject:inArea:needReload:`): the flag flips, the settings' favourite boards
// follow, and the settings are saved, so the mark is the same on the next visit and after a
// restart. Main thread.
#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"

namespace qimu {

// Flips the board's favourite flag and keeps the settings' favourite boards in step. A board
// that is no longer a favourite also leaves the user's area that held it; `removedFromArea`
// (when given) tells whether it did. NO for no board.
bool toggleFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area,
                          bool* removedFromArea = nullptr);

}  // namespace qimu
