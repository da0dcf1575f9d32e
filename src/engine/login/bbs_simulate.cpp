#include "engine/login/bbs_simulate.h"

#include <atomic>
#include <mutex>

#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

std::once_flag gSimulateOnce;
// Made once and never released: a thread may still reach it while the process exits.
std::shared_ptr<BBSSimulate>* gSimulate = nullptr;
// Set on the main thread once the hidden web view exists.
std::atomic<bool> gWebMade{false};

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

std::shared_ptr<BBSSimulate> BBSSimulate::shareSimuate() {
  std::call_once(gSimulateOnce,
                 [] { gSimulate = new std::shared_ptr<BBSSimulate>(std::make_shared<BBSSimulate>()); });
  std::shared_ptr<BBSSimulate> simulate = *gSimulate;
  if (!gWebMade) {
    // Inline on the main thread; from another thread the caller waits for the main thread.
    dispatchMainSync([simulate] {
      if (gWebMade) return;
      simulate->initSimulate();
      gWebMade = true;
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
