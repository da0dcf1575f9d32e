#pragma once
// The rest of the account's configuration, beside the hosts of site_hosts.h: the scheme the
// site's account and member requests use, the captcha host and the partner site's cookie
// domain of a connect login. Each comes from the environment when set and not empty, else
// from its compiled-in default; the environment is read on every call.
//
//   scheme         QIMU_SITE_SCHEME            http
//   captcha        QIMU_HOST_CAPTCHA           captcha.example.com
//   partner domain QIMU_PARTNER_COOKIE_DOMAIN  partner.example.com
#include <string>
#include <string_view>

namespace qimu::site {

std::string accountScheme();
std::string captchaHost();
std::string partnerCookieDomain();
// The scheme, "://" and the host ("http://passport.example.com").
std::string accountOrigin(std::string_view host);

}  // namespace qimu::site
