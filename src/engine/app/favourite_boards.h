#pragma once
// The favourite mark of a board, put on or taken off wherever a board or a union shows it (the
// board list's rows, a board's or union's screen, the union ranking's rows, a union's sheet, a
// union joined): the flag, the settings' favourite boards (the board list's "我的收藏") and the
// user's group the board is marked in follow, and the settings are saved, so the mark is the
// same everywhere, on the next visit and after a restart.
//
// The user's groups are those the user made (the settings' bbsDynamicArray: the unions' group
// "联盟" and the groups of the area screens), shown after the site's board tree; the new-topic
// composer offers their boards (选择联盟 lists the unions' group). A board marked in such a
// group joins it; a board of the site's tree stays where the tree has it. Main thread.
#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"

namespace qimu {

// Marks the board a favourite (or takes the mark off) as shown in `area` (the group it is
// listed under, nothing when it is shown under none). A mark taken off also leaves the user's
// group that held it (the one equal to `area`, any when nothing is given); `removedFromArea`
// (when given) tells whether it did. NO for no board.
bool setFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area, bool favourite,
                       bool* removedFromArea = nullptr);

// Flips the board's favourite mark (`activeRowButtonObject:inArea:needReload:`), as above.
bool toggleFavouriteBoard(const BBSTopicPtr& board, const BBSAreaPtr& area,
                          bool* removedFromArea = nullptr);

}  // namespace qimu
