#pragma once
// The real transport: libcurl's multi interface driven by one worker thread. libcurl's cookie
// engine stays off and redirects are not followed here (HttpRequest handles both).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_transport.h"

namespace qimu {

class CurlTransport : public HttpTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  uint64_t start(TransportRequest request, std::shared_ptr<TransportObserver> observer) override;
  void cancel(uint64_t id) override;
  // Ends the worker now (its application context ends), however many requests still hold the
  // transport: what is still running, and whatever starts later, ends as cancelled, so that
  // no answer reaches a context that has ended, or the next one.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The connect-to map (libcurl's CURLOPT_CONNECT_TO entries, "HOST:PORT:CONNECT-HOST:CONNECT-PORT"):
// a URL keeps its host and port while the connection goes elsewhere (the sample site on
// loopback). Each application context reads it once from QIMU_CONNECT_TO (comma-separated
// entries) unless set here first; an exchange uses the map of the context that started it.
std::vector<std::string> connectToEntries();
void setConnectToEntries(std::vector<std::string> entries);
// Splits "a,b , c" into entries, dropping empty ones.
std::vector<std::string> parseConnectToList(const std::string& text);
// Whether the map sends a connection to `host` on `port` elsewhere: an entry names the host
// (case-blind) or no host, and the port or no port.
bool connectToRedirects(std::string_view host, int port);

// Fixed answers of the name resolver (libcurl's CURLOPT_RESOLVE entries, "HOST:PORT:ADDRESS"),
// taken before the system's for those names: a test gives a name the address it needs without
// the machine's hosts file. Empty in each application context until set; an exchange uses the
// entries of the context that started it. Unlike the connect-to map, a name answered here is
// no host of the site's: it is reached, and checked, as the address it resolves to.
std::vector<std::string> resolveEntries();
void setResolveEntries(std::vector<std::string> entries);

}  // namespace qimu
