#pragma once
// What the person is told on the terminal when the application hands something to the
// system: an address to open (printed alone at the end of the line, so a terminal makes it a
// link), or a mail, message, share, picture or store sheet, which is kept in the home's
// Outbox/ file named in the line. Records the person did not ask for (ads, analytics) say
// nothing.
#include <optional>
#include <string>

#include "platform/services/outbox.h"

namespace qimu {

std::optional<std::string> outboxNotice(const OutboxRecord& record, const std::string& file);

}  // namespace qimu
