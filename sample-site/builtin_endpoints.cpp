/*
 * Answers a fixed set of paths that exercise an HTTP client: a delay, a redirect, cookies, an echo
 * and a JSONP ping. builtinResponse picks the handler by exact path, and nullopt tells the caller
 * to look elsewhere. The handlers build their Response from the recorded request, and a parameter
 * that fails a check gets a 400 with a short reason. Only the delay needs the caller's Waiter.
 */
#include "sample-site/builtin_endpoints.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "sample-site/url_form.h"

namespace qimu::sample {

namespace {

// The length 3 is given because the literal holds a NUL: built from the bare pointer, the view
// would end before it and a NUL would pass.
bool hasLineBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A JavaScript name path such as "cb" or "jQuery123.done": nothing else may be echoed into
// the script.
bool isCallbackName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // True at the start and after each dot, where a digit or another dot is refused: "a1.b" passes,
  // "1a" and "a..b" do not.
  bool segmentStart = true;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (segmentStart) return false;
      segmentStart = true;
    } else if (letter || (digit && !segmentStart)) {
      segmentStart = false;
    } else {
      return false;
    }
  }
  // A name that ends in a dot, such as "a.", still waits for a segment and is refused.
  return !segmentStart;
}

Response slow(const RecordedRequest& request, const Waiter& wait) {
  long long ms = 1000;
  if (auto text = request.param("ms")) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), ms);
    // The whole text must be used up, so "12x" fails, as do an empty text and a number too large
    // for long long.
    if (ec != std::errc() || end != text->data() + text->size() || ms < 0) {
      return Response::text(400, "ms must be a whole number of milliseconds");
    }
  }
  // Too long a delay is shortened, not refused: 60000 waits 10000.
  ms = std::min<long long>(ms, kSlowLimit.count());
  wait(std::chrono::milliseconds(ms));
  return Response::text(200, "slow");
}

Response redirect(const RecordedRequest& request) {
  std::string to = request.param("to").value_or("/echo");
  int status = 302;
  if (auto text = request.param("status")) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), status);
    // from_chars leaves the default 302 in place when it reads no number, so "abc" would pass as a
    // redirect without this 0, which is not in the list below.
    if (ec != std::errc() || end != text->data() + text->size()) status = 0;
  }
  static constexpr int kRedirects[] = {301, 302, 303, 307, 308};
  if (std::find(std::begin(kRedirects), std::end(kRedirects), status) == std::end(kRedirects)) {
    return Response::text(400, "status must be 301, 302, 303, 307 or 308");
  }
  // The target goes into a header as it stands, and a header value may not span lines.
  if (to.empty() || hasLineBreak(to)) return Response::text(400, "bad redirect target");
  Response response = Response::text(status, "redirecting");
  response.headers.emplace_back("Location", to);
  return response;
}

Response setCookie(const RecordedRequest& request) {
  std::vector<std::string> cookies = formValues(request.query, "c");
  if (cookies.empty()) return Response::text(400, "no cookie given");
  Response response = Response::text(200, "ok");
  for (auto& cookie : cookies) {
    // One bad cookie refuses the whole request; the headers already added go with the dropped
    // response.
    if (cookie.empty() || hasLineBreak(cookie)) return Response::text(400, "bad cookie");
    response.headers.emplace_back("Set-Cookie", std::move(cookie));
  }
  return response;
}

Response echo(const RecordedRequest& request) {
  nlohmann::ordered_json headers = nlohmann::ordered_json::object();
  for (const auto& [name, value] : request.headers) {
    // A new name starts as null and takes the value itself; a repeated one is joined, so "a" then
    // "b" reads "a, b".
    auto& slot = headers[name];
    slot = slot.is_null() ? value : slot.get<std::string>() + ", " + value;
  }
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (const auto& part : request.parts) {
    parts.push_back({{"name", part.name},
                     {"filename", part.filename},
                     {"contentType", part.contentType},
                     {"content", part.content}});
  }
  nlohmann::ordered_json body = {{"method", request.method},
                                 {"host", request.host},
                                 {"path", request.path},
                                 {"query", request.query},
                                 {"headers", headers},
                                 {"body", request.body},
                                 {"parts", parts}};
  // Bytes that are not UTF-8 cannot travel in JSON: they become U+FFFD here, and the exact
  // bytes stay in the request log.
  return Response::json(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Response ping(const RecordedRequest& request) {
  auto callback = request.param("callback");
  if (!callback) return Response::json(R"({"ok":1})");
  if (!isCallbackName(*callback)) return Response::text(400, "bad callback name");
  Response response;
  response.contentType = "application/javascript; charset=UTF-8";
  response.body = *callback + R"(({"ok":1});)";
  return response;
}

}  // namespace

std::optional<Response> builtinResponse(const RecordedRequest& request, std::string_view path,
                                        const Waiter& wait) {
  if (path == "/slow") return slow(request, wait);
  if (path == "/redirect") return redirect(request);
  if (path == "/set-cookie") return setCookie(request);
  if (path == "/echo") return echo(request);
  if (path == "/ajax/ping") return ping(request);
  return std::nullopt;
}

}  // namespace qimu::sample
