/*
 * Holds one forum account: its credentials, cookies, member data and login state, with archiving
 * to and from a keyed coder. A login passes from startLoginUser to loginHandler, which calls the
 * overridable backgroundLoginHandleWithError and ends in finishLogin; a login made elsewhere
 * enters through updateOther and ends there too. Cookies gathered during an attempt stay in a
 * temporary jar and reach the account's own jar only on success. One mutex guards the texts,
 * dictionaries, pointers and blocks, and callbacks are copied out under it and run after it is
 * released. isLogining_ admits one attempt at a time and is released as the last step of
 * finishLogin.
 */
#include "engine/login/bbs_user.h"

#include <utility>

#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/date.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_request.h"

namespace qimu {

namespace {

// A name or a password must have at least this many characters (UTF-16 units, as the phone
// counted them; "张" is one character, not three bytes).
constexpr size_t kMinimumCredentialLength = 2;

// The count is in UTF-16 units, so "张三" passes with 2 and "张" fails with 1, while a single
// character outside the basic plane, such as most emoji, counts 2 and passes.
bool usable(const OptString& text) {
  return text && utf16Length(*text) >= kMinimumCredentialLength;
}

}  // namespace

BBSUser::~BBSUser() {
  cleanSimulateWebView();
  clearSubTasks();
  if (mCurrentRequest_) mCurrentRequest_->clearDelegatesAndCancel();
}

std::shared_ptr<BBSUser> BBSUser::create(OptString name, OptString password) {
  auto user = std::make_shared<BBSUser>();
  user->initWithUser(std::move(name), std::move(password));
  return user;
}

void BBSUser::initWithUser(OptString name, OptString password) {
  std::lock_guard lock(mutex_);
  userType_ = 0;
  logined_ = false;
  showVCCheck_ = true;
  mLoginInfo_.reset();
  name_ = std::move(name);
  userid_.reset();
  password_ = std::move(password);
  cookies_ = BBSCookies::create();
}

double BBSUser::now() {
  return Date::now().timeIntervalSince1970();
}

// ---- Archive ----

void BBSUser::encodeWithCoder(KeyedArchiver& coder) const {
  std::lock_guard lock(mutex_);
  coder.encodeObject(textValue(name_), "name");
  coder.encodeObject(textValue(password_), "password");
  coder.encodeObject(mLoginInfo_ ? Value(*mLoginInfo_) : Value(), "mLoginInfo");
  coder.encodeObject(cookies_ ? Value(ObjectPtr(cookies_)) : Value(), "cookies");
  coder.encodeDouble(loginTime_, "loginTime");
  coder.encodeDouble(lastCheckLoginTime_, "lastCheckLoginTime");
  coder.encodeBool(logined_, "logined");
  coder.encodeInteger(userType_, "userType");
  coder.encodeObject(textValue(userid_), "userid");
}

void BBSUser::initWithCoder(KeyedUnarchiver& coder) {
  // Resets the account first, which also creates the cookie jar that the lines below use without a
  // null check. It takes the mutex itself, so it runs before the locked block.
  initWithUser(std::nullopt, std::nullopt);
  OptString name = decodeText(coder, "name");
  OptString password = decodeText(coder, "password");
  auto jar = coder.decodeObject("cookies").objectAs<BBSCookies>();
  Value info = coder.decodeObject("mLoginInfo");
  {
    std::lock_guard lock(mutex_);
    name_ = name;
    password_ = password;
    if (jar) cookies_->updateCookies(*jar);
    if (const Dictionary* entries = info.dictionary()) {
      if (!mLoginInfo_) mLoginInfo_ = Dictionary();
      for (const auto& [key, value] : *entries) mLoginInfo_->set(key, value);
    }
  }
  loginTime_ = coder.decodeDouble("loginTime");
  if (coder.containsValueForKey("lastCheckLoginTime")) {
    lastCheckLoginTime_ = coder.decodeDouble("lastCheckLoginTime");
  }
  if (coder.containsValueForKey("logined")) {
    // An archived login counts only if cookies, a name and a password came back with it. An
    // archive saying logged in but holding 0 cookies restores as logged out.
    logined_ = coder.decodeBool("logined") && cookies_->count() > 0 && name && password;
  }
  if (coder.containsValueForKey("userType")) {
    userType_ = static_cast<int>(coder.decodeInteger("userType"));
  }
  if (coder.containsValueForKey("userid")) setUserid(decodeText(coder, "userid"));
  // With no archived user id, a subclass may still find one in the restored cookies; the base hook
  // returns nothing.
  if (!userid() && jar) setUserid(getUserIDFromCookie(*cookies_));
}

Error BBSUser::makeError(long code, const Dictionary& userInfo) {
  return Error(kBBSUserErrorDomain, code, userInfo);
}

Error BBSUser::makeError(long code, const OptString& message) {
  Dictionary info;
  if (message) info.set(kBBSUserErrorMessageKey, Value(*message));
  return Error(kBBSUserErrorDomain, code, std::move(info));
}

// ---- Login ----

bool BBSUser::startLoginUser(const OptString& name, const OptString& password, Error* error,
                             LoginFinishedBlock block, bool synchronous) {
  long code = 0;
  // The running flag is tested last because exchange also sets it: a start refused for bad input
  // or an existing login must leave it untouched, or no later login could begin. The middle test
  // needs the same name, the same password and a logged-in state, so changed credentials start a
  // new login.
  if (!usable(name) || !usable(password)) {
    code = kBBSUserErrorBadInput;
  } else if (sameText(name, this->name()) && sameText(password, this->password()) && logined_) {
    code = kBBSUserErrorAlreadyLogined;
  } else if (isLogining_.exchange(true)) {
    // One login at a time: a second start is refused, so its caller never waits for nothing.
    code = kBBSUserErrorLoginRunning;
  }
  if (code != 0) {
    setError(error, makeError(code, Dictionary()));
    return false;
  }
  ++generation_;
  isCancelCheckLogin_ = false;
  isCancelLogin_ = false;
  {
    std::lock_guard lock(mutex_);
    loginTempDictionary_ = Dictionary();
    loginFinishedBlock_ = std::move(block);
    // Each attempt reports its own outcome, never the message of an earlier one.
    latestErrorMessage_.reset();
  }
  // Leftover cookies of an earlier attempt go before the handler starts, since on success
  // everything in this jar is merged into the account's cookies.
  loginTempCookies()->removeAllObjects();
  updateUser(name, password);
  if (synchronous) {
    loginHandler();
  } else {
    std::shared_ptr<BBSUser> keep = self();
    // The thread's lambda holds a shared pointer, so the account outlives the attempt even if its
    // owner lets go. If no thread can be started, the login runs on the caller's thread, so
    // finishLogin is still reached and isLogining_ does not stay set.
    if (!detachThread([keep] { keep->loginHandler(); }, "qimu-login")) {
      keep->loginHandler();
    }
  }
  return true;
}

bool BBSUser::synStartLoginUser(const OptString& name, const OptString& password, Error* error,
                                LoginFinishedBlock block) {
  // An account whose userType_ is not 0 is turned away here without filling in error, so a caller
  // must not count on error being set whenever this returns false.
  if (userType_ != 0) return false;
  return startLoginUser(name, password, error, std::move(block), true);
}

void BBSUser::loginHandler() {
  std::optional<Error> error;
  bool succeeded = backgroundLoginHandleWithError(&error);
  if (succeeded) {
    // On failure this merge is skipped, so the account's existing cookies survive a failed attempt
    // although logined_ becomes false.
    cookies()->updateCookies(*loginTempCookies());
    setLatestErrorMessage(std::nullopt);
    // Logged in with a name and a password: no longer a connect-login account, so a later
    // synchronous login (the new-topic composer's) may log it in again.
    userType_ = 0;
  }
  logined_ = succeeded;
  // A message stored during the attempt takes precedence; the text inside the error is used only
  // when none was stored.
  OptString message = latestErrorMessage();
  if (!message && error) {
    if (const std::string* text = error->userInfo.get(kBBSUserErrorMessageKey).string()) {
      message = *text;
    }
  }
  finishLogin(message, error);
}

// Shared ending for success and failure, so loginTime_ records when the last attempt ended, not
// that it succeeded. The temporary data is dropped before the callbacks are queued on the main
// queue, so they cannot read it.
void BBSUser::finishLogin(const OptString& message, const std::optional<Error>& error) {
  clearVCInfo();
  loginTime_ = now();
  lastCheckLoginTime_ = loginTime_.load();
  LoginFinishedBlock finished;
  {
    std::lock_guard lock(mutex_);
    loginTempDictionary_.reset();
    // Taking the block out under the lock means it is delivered at most once, and a later attempt
    // starts with an empty slot.
    finished = std::exchange(loginFinishedBlock_, nullptr);
  }
  loginTempCookies()->removeAllObjects();
  std::shared_ptr<BBSUser> keep = self();
  if (finished) {
    dispatchMain([keep, finished, message, error] { finished(keep, message, error); });
  }
  if (logined_) {
    if (UserBlock success = copyBlock(sucessBlock_)) {
      dispatchMain([keep, success] { success(keep); });
    }
  }
  backgroundLoginHandleFinished();
  // Cleared last: a start made while the hook above still runs is refused, so two attempts never
  // share the temporary jar and dictionary.
  isLogining_ = false;
}

void BBSUser::updateOther(int platform, bool success, const std::vector<HttpCookie>& cookies,
                          const OptString& name, const OptString& userId) {
  if (success) {
    this->cookies()->removeAllObjects();
    this->cookies()->addSessionCookies(cookies);
    // The password slot takes the user id, or the name when there is none. With name "ab" and no
    // id, both become "ab", which meets the two-unit minimum, so canLogin holds. A non-zero
    // platform then keeps synStartLoginUser from trying these as real credentials.
    updateUser(name, userId ? userId : name);
    setLatestErrorMessage(std::nullopt);
    logined_ = true;
    userType_ = platform;
  } else {
    logined_ = false;
  }
  ++generation_;
  finishLogin(latestErrorMessage(), std::nullopt);
}

void BBSUser::cancelLogin() {
  std::shared_ptr<HttpRequest> running;
  {
    std::lock_guard lock(mutex_);
    // The request is moved out under the lock and cancelled after it is released, so whatever the
    // cancel triggers can take the mutex.
    running = std::move(mCurrentRequest_);
  }
  if (running) running->clearDelegatesAndCancel();
  if (isLogining_) isCancelLogin_ = true;
}

void BBSUser::logout() {
  bool wasLogined = logined_;
  ++generation_;
  clearSubTasks();
  cancelCheck();
  cancelLogin();
  if (wasLogined && cookieValid()) {
    // The session must be collected before logined_ is cleared, because requestCookies returns
    // nothing for a logged-out account, and before the jar is emptied below. Name and password are
    // left in place, so needLogin can be true afterwards.
    std::optional<std::vector<HttpCookie>> sessionCookies = requestCookies();
    backgroundLogout(sessionCookies, name(), password(), mLoginInfo());
  }
  logined_ = false;
  loginTime_ = 0;
  lastCheckLoginTime_ = 0;
  setUserid(std::nullopt);
  cookies()->removeAllObjects();
  loginTempCookies()->removeAllObjects();
  {
    std::lock_guard lock(mutex_);
    loginTempDictionary_.reset();
    latestErrorMessage_.reset();
  }
  clearVCInfo();
  {
    std::lock_guard lock(mutex_);
    variables_.clear();
  }
  if (wasLogined) {
    if (UserBlock out = copyBlock(logoutBlock_)) {
      std::shared_ptr<BBSUser> keep = self();
      dispatchMain([keep, out] { out(keep); });
    }
  }
}

void BBSUser::clear() {
  // Logging out comes first because it hands the name and password to backgroundLogout, and
  // because it takes the mutex itself.
  logout();
  std::lock_guard lock(mutex_);
  name_.reset();
  password_.reset();
}

bool BBSUser::canLogin() const {
  std::lock_guard lock(mutex_);
  return usable(name_) && usable(password_);
}

bool BBSUser::needLogin() const {
  return canLogin() && !logined_;
}

// Returns whether anything changed; an unset stored value counts as changed even when the new one
// is unset too. A new name drops the member data, which belonged to the previous name, while a new
// password alone keeps it.
bool BBSUser::updateUser(const OptString& name, const OptString& password) {
  std::lock_guard lock(mutex_);
  bool changed = false;
  if (!name_ || name_ != name) {
    name_ = name;
    mLoginInfo_.reset();
    changed = true;
  }
  if (!password_ || password_ != password) {
    password_ = password;
    return true;
  }
  return changed;
}

// ---- Cookies ----

BBSCookiesPtr BBSUser::cookies() {
  std::lock_guard lock(mutex_);
  if (!cookies_) cookies_ = BBSCookies::create();
  return cookies_;
}

void BBSUser::setCookies(BBSCookiesPtr cookies) {
  std::lock_guard lock(mutex_);
  cookies_ = std::move(cookies);
}

BBSCookiesPtr BBSUser::loginTempCookies() {
  std::lock_guard lock(mutex_);
  if (!loginTempCookies_) loginTempCookies_ = BBSCookies::create();
  return loginTempCookies_;
}

void BBSUser::setLoginTempCookies(BBSCookiesPtr cookies) {
  std::lock_guard lock(mutex_);
  loginTempCookies_ = std::move(cookies);
}

// Callers never get an empty list: logged out, no session and zero session cookies all give
// nothing. In BBSSimulate, for one, an empty list would hold back the shared store's cookies,
// while nothing lets them go out.
std::optional<std::vector<HttpCookie>> BBSUser::requestCookies() {
  if (!logined_) return std::nullopt;
  std::optional<std::vector<HttpCookie>> session = cookies()->sessionCookies();
  if (!session || session->empty()) return std::nullopt;
  return session;
}

// Checks only that the jar holds something, not whether its cookies have expired or the server
// still accepts them.
bool BBSUser::cookieValid() const {
  std::lock_guard lock(mutex_);
  return cookies_ && cookies_->count() > 0;
}

// ---- Member data ----

void BBSUser::setUserInfoKey(const OptString& key, const Value& object) {
  // An absent value is ignored here, so it leaves an existing entry as it was; updateUserInfoKey
  // passes even an absent value on to the dictionary.
  if (!key || object.isAbsent()) return;
  std::lock_guard lock(mutex_);
  if (!mLoginInfo_) mLoginInfo_ = Dictionary();
  mLoginInfo_->set(*key, object);
}

void BBSUser::updateUserInfoKey(std::string_view key, const Value& object) {
  std::lock_guard lock(mutex_);
  if (!mLoginInfo_) mLoginInfo_ = Dictionary();
  mLoginInfo_->set(key, object);
}

Value BBSUser::getUserInfoObjectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (!mLoginInfo_) return Value();
  return mLoginInfo_->get(key);
}

void BBSUser::removeUserInfo() {
  std::lock_guard lock(mutex_);
  // Emptied but kept, so mLoginInfo() then gives an empty dictionary, whereas a name change makes
  // it give nothing.
  if (mLoginInfo_) mLoginInfo_->clear();
}

void BBSUser::clearUserInfo() {
  removeUserInfo();
  dataChanged();
}

void BBSUser::setLoginTempKey(const OptString& key, const Value& object) {
  if (!key || object.isAbsent()) return;
  std::lock_guard lock(mutex_);
  if (!loginTempDictionary_) loginTempDictionary_ = Dictionary();
  loginTempDictionary_->set(*key, object);
}

Value BBSUser::getLoginTempObjectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (!loginTempDictionary_) return Value();
  return loginTempDictionary_->get(key);
}

void BBSUser::dataChanged() {
  // Runs at once on the calling thread, unlike the login and logout blocks, which are queued on
  // the main queue.
  if (UserBlock changed = copyBlock(changedBlock_)) changed(self());
}

// ---- Other services ----

std::optional<double> BBSUser::loginDate() const {
  double t = loginTime_;
  // Values up to 1 mean no time is known: logout stores 0, which gives nothing, while a real time
  // such as 1700000000 is returned as it is.
  if (t <= 1) return std::nullopt;
  return t;
}

std::optional<double> BBSUser::lastCheckLoginDate() const {
  double t = lastCheckLoginTime_;
  if (t <= 1) return std::nullopt;
  return t;
}

void BBSUser::setRequestCurrentUserAgent(HttpRequest& request) {
  if (userPCUserAgent()) request.addRequestHeader("User-Agent", KWMutableURLRequest::PCUserAgent());
}

void BBSUser::showStatusBarMessage(const Value& message) {
  const std::string* text = message.string();
  if (!text || text->empty()) return;
  NotificationCenter::defaultCenter().post(kStatusBarMessageNotification, Value(*text));
}

// ---- Hooks ----

bool BBSUser::backgroundLoginHandleWithError(std::optional<Error>*) {
  // The base class fails each login and sets no error; a subclass must override this for
  // startLoginUser to succeed.
  return false;
}

OptString BBSUser::getUserIDFromCookie(const BBSCookies&) {
  return std::nullopt;
}

bool BBSUser::OtherLogin(int, const std::shared_ptr<HttpRequest>&, OptString*) {
  return false;
}

int BBSUser::messageDelegate(const Value&) {
  return -1;
}

// ---- Properties ----

OptString BBSUser::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

OptString BBSUser::password() const {
  std::lock_guard lock(mutex_);
  return password_;
}

OptString BBSUser::userid() const {
  std::lock_guard lock(mutex_);
  return userid_;
}

void BBSUser::setUserid(OptString id) {
  std::lock_guard lock(mutex_);
  userid_ = std::move(id);
}

std::optional<Dictionary> BBSUser::mLoginInfo() const {
  std::lock_guard lock(mutex_);
  return mLoginInfo_;
}

OptString BBSUser::latestErrorMessage() const {
  std::lock_guard lock(mutex_);
  return latestErrorMessage_;
}

void BBSUser::setLatestErrorMessage(OptString message) {
  std::lock_guard lock(mutex_);
  latestErrorMessage_ = std::move(message);
}

std::optional<Dictionary> BBSUser::loginTempDictionary() const {
  std::lock_guard lock(mutex_);
  return loginTempDictionary_;
}

std::shared_ptr<HttpRequest> BBSUser::mCurrentRequest() const {
  std::lock_guard lock(mutex_);
  return mCurrentRequest_;
}

void BBSUser::setMCurrentRequest(std::shared_ptr<HttpRequest> request) {
  std::lock_guard lock(mutex_);
  mCurrentRequest_ = std::move(request);
}

Dictionary BBSUser::variables() const {
  std::lock_guard lock(mutex_);
  return variables_;
}

OptString BBSUser::checkVCString() const {
  std::lock_guard lock(mutex_);
  return checkVCString_;
}

OptString BBSUser::checkResultVCString() const {
  std::lock_guard lock(mutex_);
  return checkResultVCString_;
}

void BBSUser::setCheckResultVCString(OptString value) {
  std::lock_guard lock(mutex_);
  checkResultVCString_ = std::move(value);
}

BBSCookiesPtr BBSUser::mVCCookies() const {
  std::lock_guard lock(mutex_);
  return mVCCookies_;
}

KWAscViewPtr BBSUser::topView() const {
  std::lock_guard lock(mutex_);
  return topView_;
}

// The argument refers to the member itself and is read only once the lock is held. Callers run the
// returned copy unlocked, so a block may call back into the account or replace itself.
BBSUser::UserBlock BBSUser::copyBlock(const UserBlock& which) const {
  std::lock_guard lock(mutex_);
  return which;
}

void BBSUser::setSucessBlock(UserBlock block) {
  std::lock_guard lock(mutex_);
  sucessBlock_ = std::move(block);
}

void BBSUser::setCheckFinishedBlock(UserBlock block) {
  std::lock_guard lock(mutex_);
  checkFinishedBlock_ = std::move(block);
}

void BBSUser::setLogoutBlock(UserBlock block) {
  std::lock_guard lock(mutex_);
  logoutBlock_ = std::move(block);
}

void BBSUser::setChangedBlock(UserBlock block) {
  std::lock_guard lock(mutex_);
  changedBlock_ = std::move(block);
}

}  // namespace qimu
