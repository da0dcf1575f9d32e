#pragma once
// The member endpoints of the sample site: the passport's password login, its JSONP member
// record and check-in, the union host's home page, join and leave, following threads on the
// main board, and the captcha image with its check. They keep real state for as long as the
// site lives: accounts with passwords, sessions (the cookie "_xs", set by the login, or a
// social login's "_xauthSG" for its member kSocialMemberName; every member endpoint demands
// one and takes the request for its account's), one check-in per account and day, each
// account's unions, and the captcha keys handed out with the images (cookie "_cap").
//
// Installed on a site with installMemberEndpoints (the qimu-sample-site program does it;
// tests that want them call it), together with the social platforms' pages of a connect
// login (social_login_endpoints.h). Answers:
//   POST passport /            loginName, loginPasswd: the member page (GBK) and the cookies
//                              "_xs" and "_mu" (id|name) for .example.com; a wrong pair gets
//                              the form with its error message.
//   GET  passport /ajax/mmInfo     CB({"mp":{...}}) with a session, CB({"errorCode":-1}) without
//   GET  passport /ajax/punchInfo  CB({"errorCode":1}) when today's check-in is open, -7 done,
//                                  -1 without a session
//   GET  passport /ajax/punch      CB({"errorCode":"1"}) checks in; "-7" done; "-1" no session
//   GET  member   /session.html    the member home as a browser loads it (GBK): a hidden frame of
//                                  passport /session-frame.html and the avatar picture
//                                  /avatar/<id>.png; with a session also the cookie "_mh"
//   GET  passport /session-frame.html  sets "_ps" when the request carries "_mh"
//   GET  member   /avatar/*        a PNG
//   GET  union    /union/home      the member's unions (UTF-8 page); 401 without a session
//   GET  member   /ugc/read        the threads the member's sessions read on the board hosts,
//                                  the latest first (member_pages.h); 401 without a session
//   POST union    /v/join, /v/quit unionId, any union of the ranking (generated_forum.h):
//                                  {"result":"success"}, "fail" (unknown union) or "nologin"
//   GET  board    /ajax/subject/add-favorite|del-favorite?subjectId=  "1" | "0"; "-1" no session
//   GET  captcha  /captcha/getCaptcha.do   a PNG; its code is always kSampleCaptchaCode
//   POST board    /checkReplyForbid.do?sid=&captcha=  "ok\r\ncode:<answer>\r\n" for the code
//                                  of the image the "_cap" cookie names, else "needcode"
//   POST board, second board  /ajax/reply/full  a reply (form: subjectId, fmtoken, content;
//                                  needcap, captcha, encodes where the thread wants a code):
//                                  {"success":"1","msg":...} when it is taken, else
//                                  {"success":"0","msg":...} with the site's reason: no session,
//                                  missing fields, an empty text, a code missing, a code answer
//                                  that is not the last check's ("验证码超时"), a forbidden word
//                                  or the member's previous reply repeated. A reply taken shows
//                                  at the end of its thread's last page from then on.
#include <optional>
#include <string>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

inline constexpr std::string_view kUnionHost = "union.example.com";
inline constexpr std::string_view kCaptchaHost = "captcha.example.com";

// The sample member.
inline constexpr std::string_view kSampleMemberName = "hiker";
inline constexpr std::string_view kSampleMemberPassword = "secret1";
inline constexpr std::string_view kSampleMemberId = "10086";
// The code every captcha image shows, and the answer "/checkReplyForbid.do" gives for it
// (followed by the form token).
inline constexpr std::string_view kSampleCaptchaCode = "k7m2";
inline constexpr std::string_view kSampleCaptchaAnswerPrefix = "ans-";

// The thread whose replies need a verification code, and a word the site forbids in replies.
inline constexpr std::string_view kSampleCodeSubjectId = "10110007";
inline constexpr std::string_view kSampleForbiddenWord = "代开发票";

// The sample member belongs to union 301 from the start. What the members did (their sessions,
// unions, check-ins and replies) is kept in the site's store (site_store.h).
void installMemberEndpoints(SampleSite& site);

// The member whose session the request carries; nothing without a session of the site's.
struct SessionMember {
  std::string id, name;
};
std::optional<SessionMember> sessionMember(SampleSite& site, const RecordedRequest& request);

}  // namespace qimu::sample
