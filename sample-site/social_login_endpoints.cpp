/*
 * Plays a whole connect login across several hosts, from the platform's authorisation page to the
 * partner's cookies. The browser carries the login along: confirm issues a code, the passport's
 * callback trades it for a ticket, and the partner's login host trades the ticket for a session.
 * The three handlers share one SocialLoginState, which remembers the codes and tickets still open.
 * Each is removed when used, so the steps work only in this order and once per code.
 */
#include "sample-site/social_login_endpoints.h"

#include <memory>
#include <set>
#include <string>

#include "platform/foundation/html_escape.h"
#include "sample-site/hosts.h"

namespace qimu::sample {
namespace {

// Holds what has been issued and not yet used. The counter only goes up, so a later code differs
// from the ones before it.
struct SocialLoginState {
  std::set<std::string> codes;
  std::set<std::string> tickets;
  unsigned long counter = 0;
};

// A query value escaped for an address of the page.
std::string escapedValue(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Title and body go in unescaped, so a caller escapes request text first, as authorizePage does
// with the application id.
Response htmlPage(int status, const std::string& title, const std::string& body) {
  Response response;
  response.status = status;
  response.contentType = "text/html; charset=UTF-8";
  response.body = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" + title +
                  "</title></head>\n<body>\n" + body + "</body>\n</html>\n";
  return response;
}

Response redirectTo(const std::string& location) {
  Response response;
  response.status = 302;
  response.contentType = "";
  response.headers.emplace_back("Location", location);
  return response;
}

// Picks the separator by whether a query is there already: "/cb" becomes "/cb?code=sc1x" and
// "/cb?a=1" becomes "/cb?a=1&code=sc1x".
std::string withQueryItem(const std::string& address, const std::string& item) {
  return address + (address.find('?') == std::string::npos ? "?" : "&") + item;
}

Response authorizePage(const RecordedRequest& r) {
  // The older parameter name is tried only when the newer one is absent. A client_id that is
  // present but empty is not replaced and leads to the 400 page.
  std::string app = r.param("client_id").value_or(r.param("oauth_consumer_key").value_or(""));
  std::string redirect = r.param("redirect_uri").value_or(r.param("oauth_callback").value_or(""));
  if (app.empty() || redirect.empty()) {
    return htmlPage(400, "参数错误", "<p>缺少应用或回调地址</p>\n");
  }
  // The redirect address becomes the value of another address's query, so its own "?", "&" and "="
  // must be escaped or they would split that query. The escaped form also holds no character that
  // could end the href attribute.
  const std::string back = escapedValue(redirect);
  return htmlPage(200, "授权登录",
                  "<h3>应用 " + escapeHTML(app) + " 请求使用你的帐号登录</h3>\n"
                  "<p><a id=\"authorize\" href=\"/authorize/confirm?redirect_uri=" + back +
                  "\">授权并登录</a></p>\n"
                  "<p><a id=\"deny\" href=\"/authorize/deny?redirect_uri=" + back +
                  "\">取消</a></p>\n");
}

}  // namespace

void installSocialLoginEndpoints(SampleSite& site,
                                 std::function<void(const std::string& session)> signedIn) {
  // The handlers hold the state through the shared pointer, so it lives on after this function
  // returns and each call of it starts with a fresh state.
  auto state = std::make_shared<SocialLoginState>();
  for (const char* path : {"/oauth2.0/authorize", "/oauth/qzoneoauth_authorize",
                           "/cgi-bin/oauth2/authorize", "/oauth2/authorize"}) {
    site.route("GET", "", path, authorizePage);
  }
  site.route("GET", "", "/authorize/confirm", [state](const RecordedRequest& r) {
    const std::string redirect = r.param("redirect_uri").value_or("");
    if (redirect.empty()) return htmlPage(400, "参数错误", "<p>缺少回调地址</p>\n");
    // The first login gets the code "sc1x", from it the ticket "tsc1x" and from that the session
    // "atsc1x".
    const std::string code = "sc" + std::to_string(++state->counter) + "x";
    state->codes.insert(code);
    return redirectTo(withQueryItem(redirect, "code=" + code));
  });
  site.route("GET", "", "/authorize/deny", [](const RecordedRequest& r) {
    const std::string redirect = r.param("redirect_uri").value_or("");
    if (redirect.empty()) return htmlPage(400, "参数错误", "<p>缺少回调地址</p>\n");
    return redirectTo(withQueryItem(redirect, "error=access_denied"));
  });
  // The passport takes the code and sends the browser on to the partner's login host, which
  // sets the login cookies for its own domain.
  site.route("GET", std::string(hosts::kPassport), "/connect/callback",
             [state](const RecordedRequest& r) {
               const std::string code = r.param("code").value_or("");
               // Erasing both checks the code and uses it up, so reloading the callback gives the
               // failure page. A missing code is read as empty text, which is never in the set.
               if (state->codes.erase(code) == 0) {
                 return htmlPage(200, "登录", "<p>获取用户信息失败，请重新登录</p>\n");
               }
               const std::string ticket = "t" + code;
               state->tickets.insert(ticket);
               return redirectTo("http://" + std::string(kPartnerLoginHost) +
                                 "/connect/login?ticket=" + ticket);
             });
  site.route("GET", std::string(kPartnerLoginHost), "/connect/login",
             [state, signedIn](const RecordedRequest& r) {
               const std::string ticket = r.param("ticket").value_or("");
               if (state->tickets.erase(ticket) == 0) {
                 return htmlPage(200, "登录", "<p>获取用户信息失败，请重新登录</p>\n");
               }
               Response response = htmlPage(200, "登录", "<p>登录成功</p>\n");
               const std::string tail =
                   "; Domain=" + std::string(kPartnerCookieDomain) + "; Path=/";
               const std::string session = "a" + ticket;
               // The session is announced before the response is returned, so it is known by the
               // time the browser sends the cookie. signedIn may be empty, and calling an empty
               // std::function would throw.
               if (signedIn) signedIn(session);
               // Each cookie needs a Set-Cookie header of its own. The Domain in tail makes the
               // browser send them to the partner's other hosts as well, not just to the login
               // host.
               response.headers.emplace_back(
                   "Set-Cookie", std::string(kSocialSessionCookie) + "=" + session + tail);
               response.headers.emplace_back("Set-Cookie",
                                             "__P_UserName=" + std::string(kSocialMemberName) + tail);
               response.headers.emplace_back("Set-Cookie",
                                             "__P_UserId=" + std::string(kSocialMemberId) + tail);
               return response;
             });
}

}  // namespace qimu::sample
