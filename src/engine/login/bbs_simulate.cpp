#include "engine/login/bbs_simulate.h"

#include <atomic>
#include <mutex>

#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

// The application context's instance.
struct SharedSimulate {
  std::shared_ptr<BBSSimulate> simulate = std::make_shared<BBSSimulate>();
  // Set on the main thread once the hidden web view exists.
  std::atomic<bool> webMade{false};
};

// "a=1; b=2": the cookies in their order.
std::string cookieHeader(const std::vector<HttpCookie>& cookies) {
  std::string header;
  for (const HttpCookie& cookie : cookies) {
    if (!header.empty()) header += "; ";
    header += cookie.name() + "=" + cookie.value();
  }
  return header;
}

}  // namespace

namespace {
std::atomic<bool> replayMade{false};
}  // namespace

bool BBSSimulate::anyMade() { return replayMade.load(); }

std::shared_ptr<BBSSimulate> BBSSimulate::shareSimuate() {
  replayMade.store(true);
  SharedSimulate& shared = AppContext::current().state<SharedSimulate>();
  std::shared_ptr<BBSSimulate> simulate = shared.simulate;
  if (!shared.webMade) {
    // Inline on the main thread; from another thread the caller waits for the main thread.
    dispatchMainSync([&shared, simulate] {
      if (shared.webMade) return;
      simulate->initSimulate();
      shared.webMade = true;
    });
  }
  return simulate;
}

void BBSSimulate::initSimulate() {
  web_ = UIWebView::initWithFrame(CGRectZero);
  web_->setDelegate(weak_from_this());
}

void BBSSimulate::simulateRequst(const OptString& url,
                                 const std::optional<std::vector<HttpCookie>>& cookies,
                                 const OptString& userAgent, FilterRequestBlock filter,
                                 SimulateBlock block) {
  if (!url) return;
  // What the page sets is to be seen fresh.
  clearPersistenceCookieAtUrl(url);
  cancel();
  ready_ = false;
  filterRequestBlock_ = std::move(filter);
  if (cookies_) {
    cookies_->removeAllObjects();
  } else {
    cookies_ = BBSCookies::create();
  }
  std::optional<URL> address = URL::parse(*url);
  if (!address) {
    if (block) block(std::nullopt);
    return;
  }
  KWMutableURLRequest request(*address);
  simblock_ = std::move(block);
  if (userAgent) request.setValue(*userAgent, "User-Agent");
  if (cookies) {
    request.setHTTPShouldHandleCookies(false);
    if (!cookies->empty()) request.setValue(cookieHeader(*cookies), "Cookie");
  }
  if (!web_) initSimulate();
  web_->loadRequest(request);
  // A page the filter refused never loads: nothing would ever come back for it.
  if (!web_->isLoading() && simblock_) {
    ready_ = true;
    SimulateBlock refused = std::move(simblock_);
    simblock_ = nullptr;
    refused(std::nullopt);
  }
}

void BBSSimulate::cancel() {
  if (web_) web_->stopLoading();
  simblock_ = nullptr;
  filterRequestBlock_ = nullptr;
}

std::optional<std::vector<HttpCookie>> BBSSimulate::persistenceCookieAtURL(const OptString& url) {
  return BBSCookies::persistenceCookieAtURL(url);
}

void BBSSimulate::clearPersistenceCookieAtUrl(const OptString& url) {
  BBSCookies::clearPersistenceCookieAtUrl(url);
}

bool BBSSimulate::webView(UIWebView&, const NSMutableURLRequest& request, UIWebViewNavigationType) {
  if (!filterRequestBlock_) return true;
  return filterRequestBlock_(request.URLValue().absoluteString());
}

void BBSSimulate::webView(UIWebView& web, const Error&) {
  // A frame or a cancelled earlier page failing while the page still loads ends nothing.
  if (web.isLoading()) return;
  ready_ = true;
  SimulateBlock block = std::move(simblock_);
  simblock_ = nullptr;
  filterRequestBlock_ = nullptr;
  if (block) block(std::nullopt);
}

void BBSSimulate::webViewDidFinishLoad(UIWebView& web) {
  if (web.isLoading()) return;
  ready_ = true;
  if (!simblock_) return;
  SimulateBlock block = std::move(simblock_);
  simblock_ = nullptr;
  std::optional<NSMutableURLRequest> request = web.request();
  OptString page;
  if (request) page = request->mainDocumentURL().absoluteString();
  block(persistenceCookieAtURL(page));
}

}  // namespace qimu
