#pragma once
// The page a person opens: the screen in a phone-sized frame holding one absolutely
// positioned element per node of the display tree, and our script, which follows the change
// feed (applying only what changed), turns the person's clicks, drags and typing into events
// for the server, and passes on what the web views' frames report after checking that the
// message comes from one of our frames.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/display_tree.h"

namespace qimu {

// The page showing `tree` (at `version` of the feed named `epoch`). `token` goes into the
// page for its state-changing requests; `nonce` marks the one script the page's policy lets
// run.
std::string renderDisplayPage(const DisplayTree& tree, std::string_view epoch, uint64_t version,
                              std::string_view token, std::string_view nonce);
// The Content-Security-Policy header the page is served with.
std::string displayPagePolicy(std::string_view nonce);

}  // namespace qimu
