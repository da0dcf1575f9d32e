#pragma once
// PageRequestBase: how every owner of one page request builds, starts, restarts and ends it.
// The engine's DownloadObject and the screens' request base both derive from it and share the
// hook chain below; each keeps its own application-wide state in the application context (the
// restart counter and the mark that the response cache was emptied), which it hands out
// through requestClassState().
//
// Building a request (startURLRequest): the previous request is released; requestFrom makes
// the request; its user information becomes {"name": URL text}; configurationRequest wires the
// time-out (requestTimeout, 60 s), the callbacks and byte-counted progress; checkSetRequest
// puts in "Content-Type" = "application/x-www-form-urlencoded" (isAutoAddHeaderContentType),
// "Accept-Encoding" = "sdch" with compressed responses off (isSetRequestAcceptEncodingSDCH)
// and gives customConfig the last word on the header table; requestUseCustomCookies replaces
// the shared cookie store (only the cookies whose domain the request's host matches are sent:
// the session's cookies never leave for a foreign host); the User-Agent is the desktop one (or
// customRequestUserAgent); customCacheConfig sets the cache policy (84, or 68 while the user
// refreshes) and, once per run, empties the shared response cache; a request that reads a page
// (requestReadsPage) refuses an answer that is none.
//
// Completion: a body holding the script-redirect marker is fetched again once in a row; the
// cache server's error page is fetched again at most kMaxCacheServerRestarts times in a row,
// after which its body is delivered. Otherwise DownloadFinishRequest, requestFinished and
// endUserReflushEvent; a failure gives requestFailed and endUserReflushEvent; a load cut
// short by releaseRequest gives requestCancel only.
//
// Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/encoded_text.h"
#include "platform/foundation/value.h"
#include "platform/net/http_cookie.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

// The marker of the site's script page that reloads itself.
inline constexpr char kScriptRestartMarker[] = "window.setInterval('window.status=location.href'";
// Consecutive fetches of the cache server's error page made before its body is delivered.
inline constexpr int64_t kMaxCacheServerRestarts = 3;

// One set per request base class, shared by all its objects.
struct PageRequestClassState {
  bool responseCacheCleared = false;
  int64_t restartCount = 0;
};

// The session's cookies that may go to `host`: those whose domain (without a leading dot)
// equals the host or, for a host name (not an address), is a suffix of it after a dot. An
// empty host matches none. (Secure cookies are held back over http by the request itself.)
std::vector<HttpCookie> cookiesForHost(const std::vector<HttpCookie>& cookies,
                                       const std::string& host);
// The cache server's error page: the body holds all four of its markers.
bool isCacheServerErrorPage(const EncodedText& body);
// What a page's text may hold that is no text in its charset, in any stretch of
// kPageTextStretch characters (the whole text when shorter): kPageStraysPerStretch strays
// (byte sequences the charset does not hold, control characters) and
// kPagePrivateUsePerStretch private-use characters (in a text shorter than a stretch, the same
// share of its length), and never fewer than kPageMarksAllowed of each. A damaged page holds a few
// strays (a character a site cut in two, a pasted control) and a few private-use characters
// (old phones' emoji); bytes that are no text hold far more: random high bytes read as GB 18030
// hold one private-use character in ten, binary data or bytes read in a charset they are not
// in hold a stray in every few characters.
inline constexpr size_t kPageTextStretch = 1000;
inline constexpr size_t kPageStraysPerStretch = 30;
inline constexpr size_t kPagePrivateUsePerStretch = 50;
inline constexpr size_t kPageMarksAllowed = 12;
// What keeps a body from being a page ("the answer is binary data ..."); nothing for text.
// Compressed data or a byte that text holds in none of the site's encodings at its start (as
// a browser sniffs), or a body that, read once whole in its charset (the one the page
// declares, else the Content-Type's, else GBK; a UTF-16 or UTF-32 form, or a charset that
// cannot be read here, is judged as GBK), holds more than the allowance above. Whether text
// makes a page is the parser's to say.
std::optional<std::string> whyNotAPage(const HeaderList& headers, const Data& body);

class PageRequestBase {
 public:
  PageRequestBase();
  virtual ~PageRequestBase();
  PageRequestBase(const PageRequestBase&) = delete;
  PageRequestBase& operator=(const PageRequestBase&) = delete;

  // ---- Hooks ----
  // A GET request for the URL.
  virtual std::shared_ptr<HttpRequest> requestFrom(const URL& url);
  // The text parsed as a URL (nothing when it is not one).
  virtual std::optional<URL> requestURLFormat(const std::string& address);
  virtual void configurationRequest(HttpRequest& request);
  virtual double requestTimeout() { return 60.0; }
  virtual void checkSetRequest(HttpRequest& request);
  virtual bool isAutoAddHeaderContentType() { return true; }
  virtual bool isSetRequestAcceptEncodingSDCH() { return false; }
  // The request reads a page of markup: a successful answer whose body is none (whyNotAPage)
  // fails the request with that reason, and nothing of it is stored.
  virtual bool requestReadsPage() { return false; }
  // The last word on the header table.
  virtual void customConfig(HttpRequest& /*request*/, Dictionary& /*requestHead*/) {}
  // A list: the request sends exactly those cookies (to their own hosts) and leaves the
  // shared cookie store alone. Nothing: the shared store is used.
  virtual std::optional<std::vector<HttpCookie>> requestUseCustomCookies() { return std::nullopt; }
  virtual bool userPCUserAgent() { return true; }
  virtual std::optional<std::string> customRequestUserAgent() { return std::nullopt; }
  virtual void customCacheConfig(HttpRequest& request);
  virtual bool reqeustToLocalFileCache() { return false; }
  // YES when a new fetch has been started in place of delivering the request. The body is
  // searched in place (a large page is not decoded for its markers).
  virtual bool willRestartFinishedInner(HttpRequest& request);
  virtual bool willRestartFilterResultError(const EncodedText& body) {
    return isCacheServerErrorPage(body);
  }
  virtual void DownloadFinishRequest(HttpRequest& request);
  virtual void responseRequestCookies(const std::vector<HttpCookie>& /*cookies*/) {}
  virtual void requestStarted(HttpRequest& /*request*/) {}
  virtual void requestFinished(HttpRequest& /*request*/) {}
  virtual void requestFailed(HttpRequest& /*request*/) {}
  virtual void requestCancel(HttpRequest& request);
  // Download and upload progress, 0 to 1.
  virtual void setProgress(float /*fraction*/) {}

  // ---- Operations ----
  // Builds and starts the request; NO for no URL or when requestFrom makes none.
  bool startURLRequest(const std::optional<URL>& url);
  // Cancels a running request (reporting requestCancel) and drops the request.
  void releaseRequest();
  bool isDownloading() const;
  void startUserReflushEvent() { userReflushEvent_ = true; }
  void endUserReflushEvent() { userReflushEvent_ = false; }
  bool userReflushEvent() const { return userReflushEvent_; }
  // Stamps the User-Agent rule on a request the owner sends itself.
  void setRequestCurrentUserAgent(HttpRequest& request) { private_SetRequest(request); }
  void private_SetRequest(HttpRequest& request);

  // The response bytes (the request's own, shared); else the bytes of the request's download
  // file; else nothing (null).
  static SharedData NeedResponseData(const HttpRequest& request);
  // The response text; else the bytes above decoded with the response's encoding.
  static std::optional<std::string> NeedResponseString(const HttpRequest& request);
  // Drops what the response cache stored for a request that has a download file.
  static void RemoveResponseCache(const HttpRequest& request);
  SharedData needResponseData() const;
  std::optional<std::string> needResponseString() const;
  void removeResponseCache();

  void requestFinishedInner(HttpRequest& request);
  void requestFailedInner(HttpRequest& request);

  const std::shared_ptr<HttpRequest>& mURLRequest() const { return request_; }
  bool mPCUserAgent() const { return pcUserAgent_; }
  void setMPCUserAgent(bool value) { pcUserAgent_ = value; }
  // Both flags back to NO.
  void InitCommonViewController() {
    pcUserAgent_ = false;
    userReflushEvent_ = false;
  }

 protected:
  // The application-wide state of the derived base class (the context's).
  virtual PageRequestClassState& requestClassState() = 0;
  // Keeps the owner alive while a callback runs (a subclass's requestFinished may drop the
  // last reference to it); nothing when the owner is not held by a shared_ptr.
  virtual std::shared_ptr<const void> keepAliveForCallback() { return nullptr; }

 private:
  struct Link;
  std::shared_ptr<Link> link_;
  std::shared_ptr<HttpRequest> request_;
  bool pcUserAgent_ = false;
  bool userReflushEvent_ = false;
};

}  // namespace qimu
