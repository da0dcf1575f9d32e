/*
 * Turns the text of a site address into connect-to rules and the endpoints they lead to, and can
 * test whether these accept a TCP connection. parse() takes a single HOST:PORT or a list of rules
 * and fills connectTo and endpoints together, one for one and in the same order. probe() then
 * connects to the endpoints in turn. The error codes tell the stage: -1 for the name lookup, -2
 * for the connection, -3 for text that cannot be parsed.
 */
#include "app/site_address.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/net/curl_transport.h"

namespace qimu {
namespace {

constexpr char kDomain[] = "qimu.site";

// Takes the whole text or nothing: "80" gives 80, while "", "80a", "0" and "65536" give no port.
// from_chars stops at the first non-digit without an error, hence the check of end.
std::optional<int> portOf(std::string_view text) {
  int port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// "HOST:PORT" (the host may be a bracketed IPv6 address).
std::optional<SiteEndpoint> endpointOf(std::string_view text) {
  // The last colon is the split, so "[::1]:8080" gives "[::1]" and "8080".
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string host(text.substr(0, colon));
  // The brackets are only notation; the name lookup needs the bare address.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.find_first_of(" /") != std::string::npos) return std::nullopt;
  const auto port = portOf(text.substr(colon + 1));
  if (!port) return std::nullopt;
  return SiteEndpoint{host, *port};
}

// The connection's end of a rule "HOST:PORT:CONNECT-HOST:CONNECT-PORT" (its first two parts
// may be empty).
std::optional<SiteEndpoint> targetOfRule(const std::string& rule) {
  const auto first = rule.find(':');
  if (first == std::string::npos) return std::nullopt;
  const auto second = rule.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return endpointOf(std::string_view(rule).substr(second + 1));
}

// Tries the addresses of the host until one connects, and reports the reason of the last one if
// none does. The time limit holds for each address, so a host with two may take twice as long.
Result<void> connectOnce(const SiteEndpoint& endpoint, double seconds) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int looked = getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(),
                                 &hints, &found);
  if (looked != 0) return Error::withDescription(kDomain, -1, gai_strerror(looked));
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and poll can limit the wait.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          a->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    int result = connect(fd, a->ai_addr, a->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      result = poll(&p, 1, static_cast<int>(seconds * 1000));
      if (result == 0) {
        why = "no answer within " + std::to_string(static_cast<int>(seconds)) + " s";
        result = -1;
      } else if (result > 0) {
        int error = 0;
        socklen_t length = sizeof error;
        // poll only says that the attempt has ended; SO_ERROR says whether it succeeded.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result = error == 0 ? 0 : -1;
        if (error != 0) why = std::strerror(error);
      } else {
        why = std::strerror(errno);
      }
    } else if (result != 0) {
      why = std::strerror(errno);
    }
    // Closed after the reason has been read, as close may change errno.
    close(fd);
    if (result == 0) {
      freeaddrinfo(found);
      return {};
    }
  }
  freeaddrinfo(found);
  return Error::withDescription(kDomain, -2, why);
}

}  // namespace

Result<SiteAddress> SiteAddress::parse(const std::string& text) {
  SiteAddress address;
  // "[::1]:8080" is one HOST:PORT (a bracketed IPv6 address), not a list of rules.
  const bool bracketedHost = !text.empty() && text.front() == '[';
  if (!bracketedHost &&
      (text.find("::") != std::string::npos || text.find(',') != std::string::npos)) {
    address.connectTo = parseConnectToList(text);
    for (const std::string& rule : address.connectTo) {
      auto target = targetOfRule(rule);
      // One bad rule refuses the whole list, so the site is not left partly redirected.
      if (!target) {
        return Error::withDescription(kDomain, -3,
                                      "\"" + rule + "\" is not a connect-to rule "
                                      "HOST:PORT:CONNECT-HOST:CONNECT-PORT");
      }
      address.endpoints.push_back(*target);
    }
    if (address.connectTo.empty()) {
      return Error::withDescription(kDomain, -3, "no connect-to rule in \"" + text + "\"");
    }
    return address;
  }
  auto endpoint = endpointOf(text);
  if (!endpoint) {
    return Error::withDescription(kDomain, -3,
                                  "\"" + text + "\" is not HOST:PORT (for example 127.0.0.1:8080)");
  }
  address.connectTo = {"::" + text};
  address.endpoints = {*endpoint};
  return address;
}

// Stops at the first endpoint that cannot be reached and names it in the error, keeping the code
// from connectOnce. Without endpoints it succeeds.
Result<void> SiteAddress::probe(double seconds) const {
  for (const SiteEndpoint& endpoint : endpoints) {
    if (auto reached = connectOnce(endpoint, seconds); !reached) {
      return Error::withDescription(kDomain, reached.error().code,
                                    endpoint.text() + ": " +
                                        reached.error().localizedDescription());
    }
  }
  return {};
}

}  // namespace qimu
