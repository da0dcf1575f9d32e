#pragma once
// What changed between two display trees, as the page applies it: a JSON array of
// operations, one per node that is new, changed or gone. A new node carries all of its
// fields; a changed node its id and the fields that changed ("c" class, "s" style, "h"
// content, "v" input value, "f" input focused, "o" a web view's page offset, "b" the bounds'
// origin [x, y] its children are moved by, "g" a glide to rest [from x, from y, seconds, seconds
// run] or null when none, "a" data attributes, "k" children in order); a node that is gone
// {"i": id, "d": 1}.
// Nodes are matched by id, so a view keeps its element while it lives, wherever it moves.
#include <string>

#include "platform/display/display_tree.h"

namespace qimu {

// "[]" when nothing changed. `before` may be null (everything is new).
std::string diffDisplayTrees(const DisplayTree* before, const DisplayTree& after);

}  // namespace qimu
