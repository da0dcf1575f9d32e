#pragma once
// The --site option: where the site's hosts are reached. "HOST:PORT" sends every site host
// there (an IPv6 host in brackets: "[::1]:8080"); any other text holding "::" or "," is a list of connect-to rules as they stand
// ("::127.0.0.1:8080", "bbs.example.com:80:127.0.0.1:8080"). Before anything is asked of the
// site, each place the rules send connections to is tried once, so that a site that is not
// there is reported at once, in one line, rather than as a failure of every request.
#include <string>
#include <vector>

#include "platform/foundation/result.h"

namespace qimu {

struct SiteEndpoint {
  std::string host;
  int port = 0;
  // As the option writes it: an IPv6 host in brackets.
  std::string text() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  }
};

struct SiteAddress {
  std::vector<std::string> connectTo;   // the connect-to rules
  std::vector<SiteEndpoint> endpoints;  // where they send connections

  // The rules of the option's text; an error that says what is wrong with it.
  static Result<SiteAddress> parse(const std::string& text);
  // Tries a TCP connection to each endpoint (within `seconds` each); the first that cannot
  // be reached is the error.
  Result<void> probe(double seconds = 3.0) const;
};

}  // namespace qimu
