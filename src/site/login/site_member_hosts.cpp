/*
 * Supplies the account's scheme, captcha host and partner cookie domain through
 * environmentValue(), and joins scheme and host; accountOrigin() expects a bare host and adds no
 * slash.
 */
#include "site/login/site_member_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::site {

std::string accountScheme() {
  return environmentValue("QIMU_SITE_SCHEME", "http");
}

std::string captchaHost() {
  return environmentValue("QIMU_HOST_CAPTCHA", "captcha.example.com");
}

std::string partnerCookieDomain() {
  return environmentValue("QIMU_PARTNER_COOKIE_DOMAIN", "partner.example.com");
}

std::string accountOrigin(std::string_view host) {
  return accountScheme() + "://" + std::string(host);
}

}  // namespace qimu::site
