#include "platform/net/http_transport.h"

#include <strings.h>

#include <mutex>

#include "platform/net/curl_transport.h"

namespace qimu {

namespace {
std::mutex g_transportMutex;
std::shared_ptr<HttpTransport> g_installed;
}  // namespace

std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  }
  return std::nullopt;
}

std::shared_ptr<HttpTransport> HttpTransport::current() {
  std::lock_guard lock(g_transportMutex);
  if (g_installed) return g_installed;
  // Made on first use and never destroyed: requests may still end while the process exits.
  static auto* curl = new std::shared_ptr<HttpTransport>(std::make_shared<CurlTransport>());
  return *curl;
}

void HttpTransport::setCurrent(std::shared_ptr<HttpTransport> transport) {
  std::lock_guard lock(g_transportMutex);
  g_installed = std::move(transport);
}

}  // namespace qimu
