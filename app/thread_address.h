#pragma once
// The --thread option: the address of a thread of this forum site. It is checked before
// anything starts, so that a mistyped or foreign address is one line and exit status 2
// rather than a reader that opens and then fails to load.
#include <string>

#include "platform/foundation/result.h"

namespace qimu {

// Ok when `text` is an absolute http(s) address on one of the site's hosts (the site's
// domain or a host under it); otherwise an error that says what is wrong with it.
Result<void> checkThreadAddress(const std::string& text);

}  // namespace qimu
