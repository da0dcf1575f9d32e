#pragma once
// kivBBSUser: the site's account. It fills the account's hooks with the site's protocol (the
// password login on the passport host, the session test through the passport's JSONP member
// record, the member id cookie, the completion of a connect login, the agreement and
// registration pages) and offers the site's member services: the daily check-in, the
// member's unions, following threads and the verification-code requests behind the panel
// (kiv_bbs_user_member.cpp).
//
// Every request here carries the site's header table, the desktop User-Agent and no
// compressed answers; the member requests send the session's cookies only. Their outcomes are
// written on the main thread, where the HTTP client reports them.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/login/bbs_user.h"
#include "engine/model/bbs_topic.h"

namespace qimu {

class kivBBSUser;

// Check-in states.
enum kivPunchState : int {
  kPunchStateUnknown = 0,
  kPunchStateOpen = 1,
  kPunchStateDone = 2,
};

class kivBBSUser : public BBSUser {
 public:
  // The outcome of a member service: the account, 100, whether it succeeded, and the
  // request's error (none when the transfer completed).
  using ResultBlock = std::function<void(const std::shared_ptr<kivBBSUser>&, int, bool,
                                         const std::optional<Error>&)>;
  using UnionList = std::vector<std::shared_ptr<BBSTopic>>;

  kivBBSUser() = default;
  static std::shared_ptr<kivBBSUser> create(OptString name = std::nullopt,
                                            OptString password = std::nullopt);
  void initWithUser(OptString name, OptString password) override;

  std::string className() const override { return "kivBBSUser"; }

  // ---- Login protocol ----
  bool backgroundLoginHandleWithError(std::optional<Error>* error) override;
  bool backgroundLoginCheckHandle() override;
  void backgroundLoginHandleFinished() override;
  OptString getUserIDFromCookie(const BBSCookies& jar) override;
  bool OtherLogin(int platform, const std::shared_ptr<HttpRequest>& request,
                  OptString* message) override;
  OptString EULA() const override;
  OptString userRegLinker() const override;
  OptString QQAppId() const override;
  OptString QQRedirectURI() const override;
  OptString SinaWeiboAppId() const override;
  OptString SinaWeiboRedirectURI() const override;

  // The password login, on the login thread.
  bool handleUserLoginToBBS(std::optional<Error>* error);
  // Whether the passport's member record shows a logged-in member (no answer counts as yes).
  bool getUserRecordInformation();

  OptString tmpSid() const;
  void setTmpSid(OptString sid);
  int punchState() const { return punchState_; }
  void setPunchState(int state) { punchState_ = state; }

  // ---- Check-in ----
  void getUserPunchableStatus(bool synchronous);
  void setUserPunchCallBack(ResultBlock callback);

  // ---- Unions ----
  UnionList userUnions() const;
  bool isAddedUnionId(const OptString& unionId) const;
  void addUnionTopicList(const std::optional<UnionList>& list);
  void addUnionTopic(const std::shared_ptr<BBSTopic>& topic);
  void removeUnionTopic(const std::shared_ptr<BBSTopic>& topic);
  // Always NO: the outcome comes through the callback, or the message strip without one.
  bool JoinUnionOption(bool join, const std::shared_ptr<BBSTopic>& topic, ResultBlock callback);
  void backgroundGetUnionList(bool synchronous, ResultBlock callback);

  // ---- Following ----
  bool FocusOption(bool follow, const OptString& threadSID, const OptString& referer,
                   ResultBlock callback);

  // ---- Verification code ----
  OptString CheckValideCode(bool* cancelled, const OptString& threadSID, const OptString& referer,
                            const OptString& code);
  std::shared_ptr<HttpRequest> KWAscViewStartHttpRequestEvent(KWAscView& panel,
                                                              int event) override;
  bool KWAscViewHandleGetVerityCodeRequest(KWAscView& panel, HttpRequest& request) override;
  bool KWAscViewHandleSubmitVerityCodeRequest(KWAscView& panel, HttpRequest& request) override;
  bool KWAscViewAutoGetCode(KWAscView&) override { return true; }
  bool KWAscViewNeedSubmit(KWAscView&) override { return true; }

 private:
  std::shared_ptr<kivBBSUser> kivSelf() {
    return std::static_pointer_cast<kivBBSUser>(shared_from_this());
  }
  // A request with the site's headers (a referer when given, the origin), the desktop agent
  // and no compressed answers; with `sessionCookies` it sends the session's cookies and
  // leaves the shared cookie store alone. Null for an address that is not a URL.
  std::shared_ptr<HttpRequest> siteRequest(const std::string& address, const OptString& referer,
                                           const std::string& origin, bool sessionCookies);
  // Sends synchronously, or starts asynchronously while listed as a sub-request; the
  // completion and failure handlers run on the main thread, and the request leaves the list.
  void sendMemberRequest(const std::shared_ptr<HttpRequest>& request, bool synchronous,
                         std::function<void(HttpRequest&)> finished,
                         std::function<void(HttpRequest&)> failed);
  void punchStatusFinished(HttpRequest& request);
  std::optional<std::vector<std::shared_ptr<BBSTopic>>> unionList() const;

  mutable std::mutex sidMutex_;
  OptString tmpSid_;
  std::atomic<int> punchState_{kPunchStateUnknown};
};

using kivBBSUserPtr = std::shared_ptr<kivBBSUser>;

}  // namespace qimu
