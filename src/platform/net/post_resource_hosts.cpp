#include "platform/net/post_resource_hosts.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/net/curl_transport.h"

namespace qimu {

namespace {

// Whether an IPv4 address (in host order) is of this machine, of a private or shared network,
// link-local, or of no one (0/8, multicast, reserved): anything but a public address.
bool isNonPublicIPv4(uint32_t address) {
  const auto within = [address](uint32_t network, int bits) { return (address >> (32 - bits)) == (network >> (32 - bits)); };
  return within(0x00000000, 8) || within(0x0A000000, 8) || within(0x64400000, 10) || within(0x7F000000, 8) ||
         within(0xA9FE0000, 16) || within(0xAC100000, 12) || within(0xC0000000, 24) || within(0xC0A80000, 16) ||
         within(0xC6120000, 15) || address >= 0xE0000000;
}

bool isNonPublicIPv6(const in6_addr& address) {
  const uint8_t* b = address.s6_addr;
  const auto zeros = [b](int from, int to) { return std::all_of(b + from, b + to, [](uint8_t x) { return x == 0; }); };
  const auto embeddedIPv4 = [b] {
    return isNonPublicIPv4(static_cast<uint32_t>(b[12]) << 24 | static_cast<uint32_t>(b[13]) << 16 |
                           static_cast<uint32_t>(b[14]) << 8 | b[15]);
  };
  // ::, ::1 and the IPv4-compatible ::a.b.c.d; ::ffff:a.b.c.d; 64:ff9b::a.b.c.d (NAT64).
  if (zeros(0, 12)) return true;
  if (zeros(0, 10) && b[10] == 0xff && b[11] == 0xff) return embeddedIPv4();
  if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b && zeros(4, 12)) return embeddedIPv4();
  // Unique local fc00::/7, link-local fe80::/10, site-local fec0::/10, multicast ff00::/8.
  return (b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0x80) == 0x80) || b[0] == 0xff;
}

}  // namespace

bool isFetchableForAPost(const URL& url) {
  std::string host = url.host();
  if (connectToRedirects(host, url.effectivePort())) return true;
  // An escaped host is read differently by different readers.
  if (host.empty() || host.find('%') != std::string::npos) return false;
  if (host.back() == '.') host.pop_back();
  if (host.empty()) return false;
  if (host == "localhost" || host.ends_with(".localhost")) return false;
  if (host.front() == '[' && host.back() == ']') {
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 && !isNonPublicIPv6(v6);
  }
  // Every form of an IPv4 address a connection takes (dotted, shortened, one number, hex, octal).
  in_addr v4{};
  if (::inet_aton(host.c_str(), &v4) != 0) return !isNonPublicIPv4(ntohl(v4.s_addr));
  return true;
}

bool isPublicAddress(std::string_view numeric) {
  const std::string text(numeric);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return !isNonPublicIPv4(ntohl(v4.s_addr));
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && !isNonPublicIPv6(v6);
}

}  // namespace qimu
