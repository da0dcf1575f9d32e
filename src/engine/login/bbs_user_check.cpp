// The account's session check, verification-code wait, sub-request list and replay entry.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "common/app/utility.h"
#include "common/text/nsstring_filter.h"
#include "engine/login/bbs_simulate.h"
#include "engine/login/bbs_user.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

// A session younger than this, checked less long ago than this, is not checked again.
constexpr double kSessionCheckInterval = 3600;
// The code wait turns the run loop in slices of this length.
constexpr double kCodeWaitSlice = 1.0;
// On the small iPhone screens the panel sits this much higher.
constexpr double kSmallScreenLift = 20;

// A running member request as an element of the sub-request list (equal when it is the same
// request).
class BBSSubRequest : public Object {
 public:
  explicit BBSSubRequest(std::shared_ptr<HttpRequest> request) : request_(std::move(request)) {}
  std::string className() const override { return "ASIHTTPRequest"; }
  bool isEqual(const Object& other) const override {
    auto* that = dynamic_cast<const BBSSubRequest*>(&other);
    return that && that->request_ == request_;
  }
  const std::shared_ptr<HttpRequest>& request() const { return request_; }

 private:
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace

// ---- Session check ----

void BBSUser::startbackgroundLoginCheck() {
  if (!logined_ || isLogining_ || isCheckLogining_) return;
  if (!needCheck()) {
    double t = now();
    double login = loginTime_;
    double last = lastCheckLoginTime_;
    if (static_cast<int64_t>(login) >= 1 && static_cast<int64_t>(last) >= 1 &&
        t - login < kSessionCheckInterval && t - last < kSessionCheckInterval) {
      qlog("不用校验登陆状态！");
      return;
    }
  }
  if (isCheckLogining_.exchange(true)) return;
  isCancelCheckLogin_ = false;
  uint64_t generation = generation_;
  std::shared_ptr<BBSUser> keep = self();
  if (!detachThread([keep, generation] { keep->checkHandler(generation); }, "qimu-check")) {
    isCheckLogining_ = false;
  }
}

void BBSUser::checkHandler(uint64_t generation) {
  isCheckLogining_ = true;
  bool valid = backgroundLoginCheckHandle();
  // A check overtaken by a cancel, a logout or a new login says nothing about the session
  // the account holds now.
  if (isCancelCheckLogin_ || generation_ != generation) {
    isCheckLogining_ = false;
    return;
  }
  logined_ = valid;
  lastCheckLoginTime_ = now();
  // The check ends on the main thread just before its report, so the report's receiver may
  // start the next one, and whoever sees the check over also sees its report delivered.
  if (UserBlock finished = copyBlock(checkFinishedBlock_)) {
    std::shared_ptr<BBSUser> keep = self();
    dispatchMain([keep, finished] {
      keep->isCheckLogining_ = false;
      finished(keep);
    });
  } else {
    isCheckLogining_ = false;
  }
}

void BBSUser::cancelCheck() {
  cleanSimulateWebView();
  std::shared_ptr<HttpRequest> running;
  {
    std::lock_guard lock(mutex_);
    running = std::move(mCurrentRequest_);
  }
  if (running) running->clearDelegatesAndCancel();
  isCancelCheckLogin_ = true;
}

// ---- Verification code ----

OptString BBSUser::CheckValideCode(bool* cancelled, const OptString& referer,
                                   const OptString& code) {
  const bool onMain = isMainThread();
  auto onMainThread = [onMain](const Task& task) {
    if (onMain) {
      task();
    } else {
      dispatchMainSync(task);
    }
  };
  std::shared_ptr<BBSUser> keep = self();
  if (topView()) onMainThread([keep] { keep->performRemoveKWAscView(); });
  onMainThread([keep, code] { keep->performAddKWAscView(code); });
  KWAscViewPtr panel = topView();
  OptString result;
  if (panel) {
    onMainThread([keep, panel, referer] {
      panel->setRequestReferer(referer);
      panel->setDelegate(std::static_pointer_cast<KWAscViewHandleDelegate>(keep));
      panel->refrush();
    });
    // The application stopping (a stop signal) ends the wait as a cancel.
    auto ended = [this, &panel] {
      return panel->isVeritySuccess() || panel->isCancel() || (!logined_ && isCanceledLogin()) ||
             RunLoop::main().isStoppingAll();
    };
    while (!ended()) RunLoop::main().runUntil(ended, kCodeWaitSlice);
    onMainThread([panel] { panel->cancel(); });
    if (panel->isVeritySuccess()) {
      OptString typed;
      onMainThread([panel, &typed] { typed = panel->userInputMessage(); });
      result = typed;
    }
  }
  // Without a panel nobody can type a code: the wait ends at once, as a cancel.
  if (!panel || !panel->isVeritySuccess()) {
    qlog("取消认证");
    if (cancelled) *cancelled = true;
  }
  if (panel) onMainThread([keep] { keep->performRemoveKWAscView(); });
  std::lock_guard lock(mutex_);
  checkVCString_ = result;
  return result;
}

void BBSUser::performAddKWAscView(const OptString& code) {
  if (topView()) return;
  KWAscViewPtr panel = KWAscView::loadPanel();
  if (!panel) return;
  {
    std::lock_guard lock(mutex_);
    topView_ = panel;
  }
  panel->setMInitCode(code);
  bool smallScreen =
      Utility::isiPhone() && (Utility::isNormalIPhoneDevice() || Utility::isRetainDevice());
  panel->addToHost(smallScreen ? -kSmallScreenLift : 0);
  panel->mTextField().becomeFirstResponder();
}

void BBSUser::performRemoveKWAscView() {
  KWAscViewPtr panel;
  {
    std::lock_guard lock(mutex_);
    panel = std::move(topView_);
  }
  if (!panel) return;
  panel->setDelegate({});
  panel->setMInitCode(std::nullopt);
  if (panel->mTextField().canResignFirstResponder()) panel->mTextField().resignFirstResponder();
  panel->removeFromSuperview();
}

bool BBSUser::valideCodeShow() const {
  KWAscViewPtr panel = topView();
  return panel && panel->hasSuperview();
}

std::optional<std::vector<HttpCookie>> BBSUser::latestVCCookies() const {
  BBSCookiesPtr jar = mVCCookies();
  if (!jar) return std::nullopt;
  return jar->sessionCookies();
}

void BBSUser::setLatestVCCookies(const std::optional<std::vector<HttpCookie>>& cookies) {
  BBSCookiesPtr jar;
  {
    std::lock_guard lock(mutex_);
    if (!mVCCookies_ && cookies) mVCCookies_ = BBSCookies::create();
    jar = mVCCookies_;
  }
  if (!jar) return;
  jar->removeAllObjects();
  if (cookies) jar->addSessionCookies(*cookies);
}

void BBSUser::addToLatestVCCookies(const std::optional<std::vector<HttpCookie>>& cookies) {
  if (!cookies || cookies->empty()) return;
  BBSCookiesPtr jar;
  {
    std::lock_guard lock(mutex_);
    if (!mVCCookies_) mVCCookies_ = BBSCookies::create();
    jar = mVCCookies_;
  }
  jar->addSessionCookies(*cookies);
}

void BBSUser::clearVCInfo() {
  BBSCookiesPtr jar;
  {
    std::lock_guard lock(mutex_);
    checkVCString_.reset();
    jar = mVCCookies_;
  }
  if (jar) jar->removeAllObjects();
}

// ---- Sub-requests ----

SYNMutableArray& BBSUser::subTaskRequestList() {
  std::lock_guard lock(mutex_);
  if (!subTaskRequestList_) subTaskRequestList_ = std::make_unique<SYNMutableArray>();
  return *subTaskRequestList_;
}

void BBSUser::addSubTask(const std::shared_ptr<HttpRequest>& request) {
  if (!request) return;
  Value element(std::make_shared<BBSSubRequest>(request));
  SYNMutableArray& list = subTaskRequestList();
  if (!list.safe_containsObject(element)) list.addObject(element);
}

void BBSUser::removeSubTask(const std::shared_ptr<HttpRequest>& request) {
  if (!request) return;
  subTaskRequestList().removeObject(Value(std::make_shared<BBSSubRequest>(request)));
}

void BBSUser::clearSubTasks() {
  subTaskRequestList().removeAllObjects([](const Value& element) {
    if (auto sub = element.objectAs<BBSSubRequest>()) sub->request()->clearDelegatesAndCancel();
  });
}

void BBSUser::sendSynchronousSubTask(const std::shared_ptr<HttpRequest>& request) {
  addSubTask(request);
  request->startSynchronous();
  removeSubTask(request);
}

// ---- Hidden web-view replay ----

void BBSUser::simulateWebURL(const OptString& url,
                             const std::optional<std::vector<HttpCookie>>& cookies) {
  std::weak_ptr<BBSUser> weak = self();
  const uint64_t generation = generation_;
  dispatchMain([weak, url, cookies, generation] {
    // A logout (or a new login) before the replay could start cancels it as well.
    std::shared_ptr<BBSUser> user = weak.lock();
    if (!user || user->generation_ != generation) return;
    KWMutableURLRequest::setupUserAgentOverwrite();
    BBSSimulate::shareSimuate()->simulateRequst(
        url, cookies, KWMutableURLRequest::PCUserAgent(),
        [](const std::string& address) { return simulateWebURLRequest(address); },
        [weak](const std::optional<std::vector<HttpCookie>>& result) {
          if (auto self = weak.lock()) self->handleSimulateWebURLResult(result);
        });
  });
}

bool BBSUser::simulateWebURLRequest(const OptString& url) {
  if (!url) return true;
  std::optional<URL> parsed = URL::parse(*url);
  if (!parsed) return true;
  std::string last = parsed->lastPathComponent();
  size_t dot = last.rfind('.');
  if (dot == std::string::npos) return true;
  const std::string extension = asciiLowercase(std::string_view(last).substr(dot + 1));
  for (const char* refused : {"gif", "jpg", "png", "jpeg", "swf", "mp3", "mp4"}) {
    if (isContainOfString(extension, refused)) return false;
  }
  return true;
}

void BBSUser::handleSimulateWebURLResult(const std::optional<std::vector<HttpCookie>>& result) {
  if (!result || result->empty()) return;
  cookies()->addSessionCookies(*result);
}

std::shared_ptr<UIWebView> BBSUser::simulateWebView() {
  std::shared_ptr<UIWebView> web;
  dispatchMainSync([&web] { web = BBSSimulate::shareSimuate()->web(); });
  return web;
}

void BBSUser::cleanSimulateWebView() {
  // An account released where no replay was ever made has nothing to cancel, and must not
  // reach for the main loop: the last reference may go on a check thread after the
  // application's context has ended.
  if (!BBSSimulate::anyMade()) return;
  // The web view belongs to the main thread: from another thread the caller waits, so that
  // no completion of the cancelled page runs after this returns.
  dispatchMainSync([] { BBSSimulate::shareSimuate()->cancel(); });
}

}  // namespace qimu
