#pragma once
// The look-ups of the video rewriting: one synchronous GET of a video site's service, with no
// headers, cookies or cache of the application's own and the configured short time-out, its
// whole answer read as UTF-8 text. Nothing when look-ups are switched off, when the address
// does not parse, when the request fails or times out, when the answer is not a 2xx status,
// or when its body is not UTF-8. Never throws; may block the calling thread up to the
// time-out.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu {

std::optional<std::string> videoLookupText(std::string_view url);
// The answer read as JSON; nothing when it is not JSON (the reader's error is logged).
std::optional<Value> videoLookupJSON(std::string_view url);
// JSON text read as a value; the reader's error, if any, is logged as the sole content of the
// line and nothing is answered.
std::optional<Value> parseLookupJSON(std::string_view text);

}  // namespace qimu
