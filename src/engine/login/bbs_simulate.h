#pragma once
// BBSSimulate: replays a page request the way a browser does. It loads an address in a web
// view that is never put on screen, with a given User-Agent and a given set of cookies, lets a
// filter refuse the page's own loads (pictures, media), and once the page has completely
// loaded hands back the cookies the shared cookie store then holds for the page.
//
// One instance per application context (shareSimuate) with one hidden web view, both living
// as long as the context.
// A replay started while another runs cancels the first: its completion is never called, and
// no completion runs after cancel(). Main thread, except shareSimuate, which may be asked from
// any thread (the web view is then made on the main thread while the caller waits).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/record_coding.h"
#include "engine/net/bbs_cookies.h"
#include "platform/net/http_cookie.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

class BBSSimulate : public UIWebViewDelegate, public std::enable_shared_from_this<BBSSimulate> {
 public:
  // Whether the page may load an address (the page itself and each of its own loads).
  using FilterRequestBlock = std::function<bool(const std::string& url)>;
  // The page's cookies, or nothing when the page could not be loaded.
  using SimulateBlock = std::function<void(const std::optional<std::vector<HttpCookie>>& cookies)>;

  BBSSimulate() = default;
  BBSSimulate(const BBSSimulate&) = delete;
  BBSSimulate& operator=(const BBSSimulate&) = delete;

  // The replay (made on the first call, with its web view).
  static std::shared_ptr<BBSSimulate> shareSimuate();
  // Whether any replay was ever made in this process (cheap, any thread, no context needed).
  static bool anyMade();
  // Makes the hidden web view (zero frame, this replay as its delegate). Main thread.
  void initSimulate();

  // Loads the address with the cookies and the agent. A null address does nothing; an address
  // that makes no request, or a page the filter refuses, gets nothing back at once. Cookies
  // given (even none) go out as one "Cookie" header in their order and the shared store's stay
  // home; no cookies given: the shared store's go out.
  void simulateRequst(const OptString& url, const std::optional<std::vector<HttpCookie>>& cookies,
                      const OptString& userAgent, FilterRequestBlock filter, SimulateBlock block);
  // Stops the page and forgets the completion and the filter.
  void cancel();

  // The shared store's cookies for the address (those that domain- and path-match it); nothing
  // for no address.
  static std::optional<std::vector<HttpCookie>> persistenceCookieAtURL(const OptString& url);
  // Deletes those cookies from the shared store.
  static void clearPersistenceCookieAtUrl(const OptString& url);

  // ---- The web view's delegate ----
  bool webView(UIWebView& web, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override;
  void webView(UIWebView& web, const Error& error) override;
  void webViewDidFinishLoad(UIWebView& web) override;

  // ---- Fields ----
  // The last load has ended (finished or failed); cleared when a replay starts.
  bool ready() const { return ready_; }
  void setReady(bool ready) { ready_ = ready; }
  const OptString& script() const { return script_; }
  void setScript(OptString script) { script_ = std::move(script); }
  const std::function<void()>& sblock() const { return sblock_; }
  void setSblock(std::function<void()> block) { sblock_ = std::move(block); }
  const SimulateBlock& simblock() const { return simblock_; }
  void setSimblock(SimulateBlock block) { simblock_ = std::move(block); }
  // Made or emptied by each replay.
  const BBSCookiesPtr& cookies() const { return cookies_; }
  void setCookies(BBSCookiesPtr cookies) { cookies_ = std::move(cookies); }
  const FilterRequestBlock& filterRequestBlock() const { return filterRequestBlock_; }
  void setFilterRequestBlock(FilterRequestBlock filter) { filterRequestBlock_ = std::move(filter); }
  const std::shared_ptr<UIWebView>& web() const { return web_; }
  void setWeb(std::shared_ptr<UIWebView> web) { web_ = std::move(web); }

 private:
  bool ready_ = false;
  OptString script_;
  std::function<void()> sblock_;
  SimulateBlock simblock_;
  BBSCookiesPtr cookies_;
  FilterRequestBlock filterRequestBlock_;
  std::shared_ptr<UIWebView> web_;
};

using BBSSimulatePtr = std::shared_ptr<BBSSimulate>;

}  // namespace qimu
