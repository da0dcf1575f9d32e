#pragma once
// The passport's JSONP answers: the JSON object inside the callback wrapper, and the time
// values the requests put into their query.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu::site {

// The JSONP callback name the account's requests send, followed by a time value.
inline constexpr char kJsonpCallbackPrefix[] = "pJmjko829797413045377697412_";

// "0." followed by the current whole seconds since 1970.
std::string jsonpTimeValue();
// The current whole seconds since 1970, as text.
std::string wholeSecondsText();
// The object read from the first "{...}" of the answer (the widest one); nothing when there
// is none or it is not a JSON object.
std::optional<Dictionary> jsonpObject(std::string_view body);

}  // namespace qimu::site
