/*
 * Decides which hosts a cookie domain reaches and which domains a host may claim. The permission
 * check builds on the matching check, then rules out public suffixes. Comparisons here are exact,
 * so callers pass both names in the same letter case.
 */
#include "platform/net/cookie_domain.h"

#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace qimu {
namespace {

const psl_ctx_t* publicSuffixList() {
  // The newest of the list built into libpsl and the system's copy; kept for the process.
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

bool isIPAddressHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.find(':') != std::string_view::npos || host.front() == '[') return true;
  // A name whose last label is a number is read as an IPv4 address by browsers ("10.1",
  // "0x7f.1", "192.168.1.10").
  std::string_view last = host;
  // A closing root dot is ignored, so "10.1." is judged like "10.1".
  if (last.back() == '.') last.remove_suffix(1);
  const size_t dot = last.rfind('.');
  if (dot != std::string_view::npos) last.remove_prefix(dot + 1);
  if (last.empty()) return false;
  if (last.size() > 1 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    return std::all_of(last.begin() + 2, last.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  }
  return std::all_of(last.begin(), last.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isPublicSuffix(std::string_view domain) {
  if (domain.empty()) return true;
  const psl_ctx_t* list = publicSuffixList();
  // Without any list, only names without a dot count as suffixes: "com" does, "co.uk" does not.
  if (!list) return domain.find('.') == std::string_view::npos;
  // The view need not end in a null character, which the C library requires.
  const std::string text(domain);
  return psl_is_public_suffix(list, text.c_str()) != 0;
}

bool cookieDomainMatches(std::string_view host, std::string_view domain) {
  if (domain.empty() || host.empty()) return false;
  if (host == domain) return true;
  if (isIPAddressHost(host)) return false;
  // The dot check keeps "badexample.com" from matching "example.com", while "a.example.com" does.
  // The size test comes first so that the index cannot wrap below zero.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

bool cookieDomainAllowedFor(std::string_view host, std::string_view domain) {
  if (!cookieDomainMatches(host, domain)) return false;
  return host == domain || !isPublicSuffix(domain);
}

}  // namespace qimu
