#pragma once
// The endpoints every host of the sample site answers, for the HTTP client's own tests:
//   /slow?ms=N            answers "slow" after N ms (at most 10 s; cut short when the site stops)
//   /redirect?to=URL&status=302   a redirect to URL (default "/echo")
//   /set-cookie?c=COOKIE&c=...    one Set-Cookie header per `c`, sent as given
//   /echo                 the request itself as JSON (method, host, path, query, headers, body,
//                         parts)
//   /ajax/ping[?callback=NAME]    {"ok":1}, or NAME({"ok":1}); as JSONP
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

// Sleeps for the given time or until the site stops, whichever comes first.
using Waiter = std::function<void(std::chrono::milliseconds)>;

inline constexpr std::chrono::milliseconds kSlowLimit{10000};

// The built-in answer for a decoded path, or nullopt when the path is not one of them.
std::optional<Response> builtinResponse(const RecordedRequest& request, std::string_view path,
                                        const Waiter& wait);

}  // namespace qimu::sample
