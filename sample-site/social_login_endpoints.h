#pragma once
// The social platforms' authorisation pages as the sample site plays them, and the passport's
// end of a connect login, so that the whole web login runs on loopback.
//
//   GET  (any host) /oauth2.0/authorize, /oauth/qzoneoauth_authorize, /cgi-bin/oauth2/authorize,
//        /oauth2/authorize
//        The platform's page (UTF-8, title "授权登录") for the application "client_id" (or
//        "oauth_consumer_key"), with the link "授权并登录" (id "authorize") that hands out a
//        code, and "取消" (id "deny"). Without an application id or a redirect address
//        ("redirect_uri", or "oauth_callback" of the older form): 400 and a page saying so.
//   GET  (any host) /authorize/confirm?redirect_uri=  302 to the redirect address followed by
//        "&code=CODE" ("?code=" when it has no query); each code is good for one login.
//   GET  (any host) /authorize/deny?redirect_uri=     302 to the redirect address followed by
//        "error=access_denied".
//   GET  passport /connect/callback?code=  for a code handed out and not used yet: 302 to the
//        partner's login host (kPartnerLoginHost) /connect/login?ticket=, which answers with
//        the partner's login cookies "_xauthSG", "__P_UserName" (kSocialMemberName) and
//        "__P_UserId" (kSocialMemberId) for .partner.example.com and a page; any other code
//        (or ticket): a page saying "获取用户信息失败" and no cookies.
// The partner's "_xauthSG" value is the social member's session on the site: each one the
// login hands out is told to signedIn, which the member endpoints make a session of (so a
// request carrying it is kSocialMemberName's, as one carrying "_xs" is a password member's).
#include <functional>
#include <string>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

inline constexpr std::string_view kSocialMemberName = "qqhiker";
inline constexpr std::string_view kSocialMemberId = "20086";
inline constexpr std::string_view kPartnerCookieDomain = ".partner.example.com";
inline constexpr std::string_view kPartnerLoginHost = "login.partner.example.com";

inline constexpr std::string_view kSocialSessionCookie = "_xauthSG";

void installSocialLoginEndpoints(SampleSite& site,
                                 std::function<void(const std::string& session)> signedIn = {});

}  // namespace qimu::sample
