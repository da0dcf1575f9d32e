#pragma once
// BBSUser: the forum account. The member's name and password, the session's cookie jar, the
// member data the site adaptation fills (user id, display name, joined unions), the times of
// the last login and the last session check, and the login protocol run through hooks that
// the site's account class overrides.
//
// A login runs the site hook on a background thread of its own (or on the caller's thread for
// a synchronous login) with synchronous requests, and hands its outcome to the main loop. The
// session check (bbs_user_check.cpp) revalidates a logged-in session the same way. The
// account also waits for a verification code typed into the panel (KWAscView), keeps the list
// of its running member requests so that a logout cancels them, and is archived by the login
// manager under "_bbs_currentUser_".
//
// Threads: the flags and times are atomics; the texts, the member data, the callbacks and the
// current request are guarded by the account's lock; the jars carry their own lock.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/collections/syn_mutable_array.h"
#include "engine/login/kw_asc_view.h"
#include "engine/model/record_coding.h"
#include "engine/net/bbs_cookies.h"
#include "platform/foundation/error.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class HttpRequest;
class UIWebView;

inline constexpr char kBBSUserErrorDomain[] = "BBSUserError";
inline constexpr char kBBSUserErrorMessageKey[] = "emsg";
// The notification the message strip shows (its object is the text).
inline constexpr char kStatusBarMessageNotification[] = "APP_STATUES_BAR_MESSAGENOTIFICATION";

enum BBSUserErrorCode : long {
  // The name or the password is missing or shorter than two characters.
  kBBSUserErrorBadInput = -1,
  // The login request did not complete (transfer failure or cancel).
  kBBSUserErrorTransfer = -2,
  // The site answered with an HTTP status other than 200.
  kBBSUserErrorHTTPStatus = -3,
  // This account is already logged in with this name and password.
  kBBSUserErrorAlreadyLogined = -10,
  // A login of this account is running already.
  kBBSUserErrorLoginRunning = -11,
};

class BBSUser : public Object, public Coding, public KWAscViewHandleDelegate {
 public:
  using UserBlock = std::function<void(const std::shared_ptr<BBSUser>&)>;
  using LoginFinishedBlock = std::function<void(
      const std::shared_ptr<BBSUser>&, const OptString& message, const std::optional<Error>&)>;

  // A bare account (what the class registry and the archive decoder create); use create().
  BBSUser() = default;
  ~BBSUser() override;
  BBSUser(const BBSUser&) = delete;
  BBSUser& operator=(const BBSUser&) = delete;

  // A new account of this class with the initial state (initWithUser:password:).
  static std::shared_ptr<BBSUser> create(OptString name = std::nullopt,
                                         OptString password = std::nullopt);
  virtual void initWithUser(OptString name, OptString password);

  std::string className() const override { return "BBSUser"; }

  // ---- Keyed archive ----
  // "name", "password", "mLoginInfo", "cookies", "loginTime", "lastCheckLoginTime",
  // "logined", "userType", "userid".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  static Error makeError(long code, const Dictionary& userInfo);
  // An error whose user info holds the message under "emsg" (no user info without one).
  static Error makeError(long code, const OptString& message);

  // ---- Login ----
  bool startLoginUser(const OptString& name, const OptString& password, Error* error,
                      LoginFinishedBlock block, bool synchronous);
  bool startLoginUser(const OptString& name, const OptString& password, Error* error,
                      LoginFinishedBlock block) {
    return startLoginUser(name, password, error, std::move(block), false);
  }
  // NO without an error for a connect-login account (userType not 0).
  bool synStartLoginUser(const OptString& name, const OptString& password, Error* error,
                         LoginFinishedBlock block);
  // Completes a connect login (the site calls it with the partner's cookies).
  void updateOther(int platform, bool success, const std::vector<HttpCookie>& cookies,
                   const OptString& name, const OptString& userId);
  void cancelLogin();
  bool isCanceledLogin() const { return isCancelLogin_; }
  void logout();
  void clear();
  bool needLogin() const;
  bool canLogin() const;
  bool updateUser(const OptString& name, const OptString& password);

  // ---- Cookies ----
  BBSCookiesPtr cookies();
  void setCookies(BBSCookiesPtr cookies);
  BBSCookiesPtr loginTempCookies();
  void setLoginTempCookies(BBSCookiesPtr cookies);
  // The session cookies while logged in; nothing otherwise.
  std::optional<std::vector<HttpCookie>> requestCookies();
  bool cookieValid() const;

  // ---- Member data ----
  void setUserInfoKey(const OptString& key, const Value& object);
  // Sets the entry, or removes it for an absent value; creates the member data when missing.
  void updateUserInfoKey(std::string_view key, const Value& object);
  Value getUserInfoObjectForKey(std::string_view key) const;
  void removeUserInfo();
  void clearUserInfo();
  void setLoginTempKey(const OptString& key, const Value& object);
  Value getLoginTempObjectForKey(std::string_view key) const;
  // Calls the changed callback, on this thread.
  void dataChanged();

  // ---- Other services ----
  OptString showName() const { return name(); }
  std::optional<double> loginDate() const;
  std::optional<double> lastCheckLoginDate() const;
  // Stamps the desktop User-Agent on the request when userPCUserAgent answers YES.
  void setRequestCurrentUserAgent(HttpRequest& request);
  // Posts a non-empty text to the message strip; anything else is dropped.
  static void showStatusBarMessage(const Value& message);

  // ---- Properties ----
  OptString name() const;
  OptString password() const;
  OptString userid() const;
  void setUserid(OptString id);
  std::optional<Dictionary> mLoginInfo() const;
  double loginTime() const { return loginTime_; }
  void setLoginTime(double t) { loginTime_ = t; }
  double lastCheckLoginTime() const { return lastCheckLoginTime_; }
  void setLastCheckLoginTime(double t) { lastCheckLoginTime_ = t; }
  bool logined() const { return logined_; }
  void setLogined(bool logined) { logined_ = logined; }
  bool isLogining() const { return isLogining_; }
  bool isCheckLogining() const { return isCheckLogining_; }
  bool isCancelLogin() const { return isCancelLogin_; }
  bool isCancelCheckLogin() const { return isCancelCheckLogin_; }
  int userType() const { return userType_; }
  void setUserType(int type) { userType_ = type; }
  OptString latestErrorMessage() const;
  void setLatestErrorMessage(OptString message);
  std::optional<Dictionary> loginTempDictionary() const;
  std::shared_ptr<HttpRequest> mCurrentRequest() const;
  void setMCurrentRequest(std::shared_ptr<HttpRequest> request);
  Dictionary variables() const;
  bool showVCCheck() const { return showVCCheck_; }
  OptString checkVCString() const;
  OptString checkResultVCString() const;
  void setCheckResultVCString(OptString value);
  BBSCookiesPtr mVCCookies() const;
  KWAscViewPtr topView() const;

  void setSucessBlock(UserBlock block);
  void setCheckFinishedBlock(UserBlock block);
  void setLogoutBlock(UserBlock block);
  void setChangedBlock(UserBlock block);

  // ---- Hooks of the site's account class ----
  // The site's login requests, run synchronously on the login thread; the error goes to *error.
  virtual bool backgroundLoginHandleWithError(std::optional<Error>* error);
  virtual void backgroundLoginHandleFinished() {}
  // The site's session check requests, run synchronously on the check thread.
  virtual bool backgroundLoginCheckHandle() { return false; }
  virtual bool needCheck() { return false; }
  virtual OptString getUserIDFromCookie(const BBSCookies& jar);
  virtual OptString EULA() const { return std::nullopt; }
  virtual OptString userRegLinker() const { return std::nullopt; }
  virtual OptString QQAppId() const { return std::nullopt; }
  virtual OptString QQRedirectURI() const { return std::nullopt; }
  virtual OptString SinaWeiboAppId() const { return std::nullopt; }
  virtual OptString SinaWeiboRedirectURI() const { return std::nullopt; }
  virtual OptString QQOATokenId() const { return std::nullopt; }
  virtual OptString QQWeiboAppId() const { return std::nullopt; }
  virtual OptString QQWeiboRedirectURI() const { return std::nullopt; }
  // A connect login come back from the partner; the failure text goes to *message.
  virtual bool OtherLogin(int platform, const std::shared_ptr<HttpRequest>& request,
                          OptString* message);
  virtual void backgroundLogout(const std::optional<std::vector<HttpCookie>>& /*cookies*/,
                                const OptString& /*name*/, const OptString& /*password*/,
                                const std::optional<Dictionary>& /*userInfo*/) {}
  virtual OptString userSpaceURLString() { return std::nullopt; }
  virtual OptString getUID() { return std::nullopt; }
  virtual OptString getUserReplyURL() { return std::nullopt; }
  virtual OptString getUserPostThreadURL() { return std::nullopt; }
  virtual ObjectPtr showAuthor() { return nullptr; }
  virtual int messageDelegate(const Value& object);
  virtual bool userPCUserAgent() { return true; }

  // ---- Session check (bbs_user_check.cpp) ----
  void startbackgroundLoginCheck();
  void cancelCheck();
  bool isCanceledCheckLogin() const { return isCancelCheckLogin_; }

  // ---- Verification code ----
  // Shows the panel and waits, turning the caller's run loop, until the site accepted a typed
  // code (answered) or the user cancelled (nothing; *cancelled set).
  OptString CheckValideCode(bool* cancelled, const OptString& referer, const OptString& code);
  void performAddKWAscView(const OptString& code);
  void performRemoveKWAscView();
  bool valideCodeShow() const;
  std::optional<std::vector<HttpCookie>> latestVCCookies() const;
  void setLatestVCCookies(const std::optional<std::vector<HttpCookie>>& cookies);
  void addToLatestVCCookies(const std::optional<std::vector<HttpCookie>>& cookies);
  void clearVCInfo();

  // The base's panel answers.
  bool KWAscViewAutoGetCode(KWAscView&) override { return true; }
  bool KWAscViewNeedSubmit(KWAscView&) override { return false; }

  // ---- Sub-requests ----
  SYNMutableArray& subTaskRequestList();
  void addSubTask(const std::shared_ptr<HttpRequest>& request);
  void removeSubTask(const std::shared_ptr<HttpRequest>& request);
  void clearSubTasks();
  // Sends a request synchronously while it stands in the sub-request list, so that a logout
  // during the send cancels it.
  void sendSynchronousSubTask(const std::shared_ptr<HttpRequest>& request);

  // ---- Hidden web-view replay ----
  void simulateWebURL(const OptString& url, const std::optional<std::vector<HttpCookie>>& cookies);
  // Whether the replay may load the address (pictures and media are refused).
  static bool simulateWebURLRequest(const OptString& url);
  // The replay's answer: the page's cookies join the session's jar (nothing for a failed page).
  virtual void handleSimulateWebURLResult(const std::optional<std::vector<HttpCookie>>& result);
  // The replay's hidden web view.
  virtual std::shared_ptr<UIWebView> simulateWebView();
  // Cancels the replay: a page still loading gives nothing back.
  void cleanSimulateWebView();

 protected:
  std::shared_ptr<BBSUser> self() { return std::static_pointer_cast<BBSUser>(shared_from_this()); }
  static double now();
  // Counts logins and logouts: a session check compares it to drop a result that came too late.
  uint64_t sessionGeneration() const { return generation_; }

 private:
  void loginHandler();
  // Steps 3 to 10 of the login handler, shared with a connect login's completion.
  void finishLogin(const OptString& message, const std::optional<Error>& error);
  void checkHandler(uint64_t generation);
  UserBlock copyBlock(const UserBlock& which) const;

  mutable std::mutex mutex_;
  OptString userid_;
  OptString name_;
  OptString password_;
  std::optional<Dictionary> mLoginInfo_;
  std::unique_ptr<SYNMutableArray> subTaskRequestList_;
  BBSCookiesPtr loginTempCookies_;
  BBSCookiesPtr cookies_;
  KWAscViewPtr topView_;
  std::atomic<double> loginTime_{0};
  std::atomic<double> lastCheckLoginTime_{0};
  std::atomic<bool> isCheckLogining_{false};
  std::atomic<bool> isLogining_{false};
  std::atomic<bool> logined_{false};
  std::atomic<bool> isCancelLogin_{false};
  std::atomic<bool> isCancelCheckLogin_{false};
  std::atomic<uint64_t> generation_{0};
  LoginFinishedBlock loginFinishedBlock_;
  std::shared_ptr<HttpRequest> mCurrentRequest_;
  OptString latestErrorMessage_;
  std::optional<Dictionary> loginTempDictionary_;
  UserBlock sucessBlock_, checkFinishedBlock_, logoutBlock_, changedBlock_;
  Dictionary variables_;
  bool showVCCheck_ = false;
  OptString checkVCString_;
  OptString checkResultVCString_;
  BBSCookiesPtr mVCCookies_;
  std::atomic<int> userType_{0};
};

using BBSUserPtr = std::shared_ptr<BBSUser>;

}  // namespace qimu
