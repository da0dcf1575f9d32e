#include "site/login/site_member_hosts.h"

#include <cstdlib>

namespace qimu::site {

namespace {

std::string fromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  return fallback;
}

}  // namespace

std::string accountScheme() {
  return fromEnvironment("QIMU_SITE_SCHEME", "http");
}

std::string captchaHost() {
  return fromEnvironment("QIMU_HOST_CAPTCHA", "captcha.example.com");
}

std::string partnerCookieDomain() {
  return fromEnvironment("QIMU_PARTNER_COOKIE_DOMAIN", "partner.example.com");
}

std::string accountOrigin(std::string_view host) {
  return accountScheme() + "://" + std::string(host);
}

}  // namespace qimu::site
