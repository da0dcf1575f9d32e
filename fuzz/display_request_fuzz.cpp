// Arbitrary bytes as a request to the display: its head read as the server reads it (Beast's
// parser, the server's head limit), decided by the display's routes, and what follows the head
// read as an event. A request taken names the server in its Host header, and one that may
// change anything carries the session's token.
#include <boost/beast/core/buffers_prefix.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/display_access.h"
#include "platform/display/display_event.h"
#include "platform/display/display_http.h"
#include "platform/display/display_http_server.h"
#include "platform/display/display_routes.h"
#include "platform/display/display_session.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/run_loop.h"

namespace {

namespace http = boost::beast::http;

// The seeds name this server: 127.0.0.1:8765, and this token.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct Display {
  std::shared_ptr<qimu::DisplaySession> session;
  std::unique_ptr<qimu::DisplayRoutes> routes;
};

Display* display = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static qimu::ScopedTestHome home;
  display = new Display;
  display->session = std::make_shared<qimu::DisplaySession>(qimu::DisplayAccess(8765, kToken),
                                                            qimu::RunLoop::main());
  display->routes = std::make_unique<qimu::DisplayRoutes>(display->session);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  http::request_parser<http::empty_body> parser;
  parser.header_limit(static_cast<uint32_t>(qimu::DisplayHttpServer::Limits{}.headBytes));
  boost::beast::error_code error;
  size_t used = 0;
  while (!error && !parser.is_header_done() && used < bytes.size()) {
    const size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), error);
    if (n == 0) break;
    used += n;
  }
  // What follows the head, as the body of an event.
  (void)qimu::parseDisplayEvent(bytes.substr(used));
  if (error || !parser.is_header_done()) return 0;

  const auto& head = parser.get();
  qimu::DisplayRequest request;
  request.method = std::string(head.method_string());
  if (!qimu::splitDisplayTarget(std::string_view(head.target().data(), head.target().size()),
                                request)) {
    return 0;
  }
  for (const auto& field : head) {
    request.headers.emplace(
        qimu::asciiLowercase(std::string_view(field.name_string().data(), field.name_string().size())),
        std::string(field.value()));
  }
  const qimu::DisplayAdmission admission = display->routes->admit(request);
  if (!admission.bodyFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(admission.bodyFile, ignored);
  }
  if (admission.refusal) return 0;
  const qimu::DisplayAccess& access = display->session->access;
  if (!access.isAllowedHost(request.header("Host"))) {
    std::fprintf(stderr, "A request for another host was taken\n");
    std::abort();
  }
  if (request.method != "GET" && !access.isToken(request.header(qimu::DisplayAccess::kTokenHeader))) {
    std::fprintf(stderr, "A %s without the token was taken\n", request.method.c_str());
    std::abort();
  }
  return 0;
}
