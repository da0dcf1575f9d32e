#pragma once
// One HTTP request of the client and, once it ends, its response.
//
// A request is configured on the thread that owns it, then started asynchronously (its
// started / finished / failed callbacks and its progress arrive on the main run loop) or
// synchronously on any thread (the call blocks; the callbacks are then posted to the main run
// loop after it returned). Redirects are followed here, with cookies worked out afresh for
// every address, and the final address is kept in url().
//
// Cookies: with cookie persistence on (the default) the shared cookie store supplies the
// cookies for each address (after any requestCookies()) and receives the response's
// cookies; with it off the request
// sends exactly its requestCookies() (the whole list on the first address, and on a redirect
// only those matching the new address) and stores nothing. Off with an empty list sends none.
// A "Cookie" header put into the header table by hand is sent as it is, instead of all these.
//
// Ending: cancel() ends a running request with the cancelled error, reported through the
// failed callbacks (never synchronously). clearDelegatesAndCancel() drops every callback first,
// so nothing is reported later (called off the main thread, a callback already running on the
// main thread may still finish); it neither blocks nor calls out, so a caller may hold its
// own lock around it. The blocks it drops are released on the main loop.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/result.h"
#include "platform/foundation/string_encoding.h"
#include "platform/foundation/value.h"
#include "platform/net/http_cookie.h"
#include "platform/net/http_transport.h"
#include "platform/net/url.h"

namespace qimu {

class HttpRequest;
class ResponseCache;

// How a request uses its response cache: flags, combined with |. The page requests use
// AskServerIfModifiedWhenStale | OnlyLoadIfNotCached | FallbackToCacheIfLoadFails (84) normally,
// and the first and last of these (68) while the user refreshes.
enum class CachePolicy : int {
  // AskServerIfModifiedWhenStale.
  UseDefault = 0,
  // Never answered from the cache (a conditional request is not made either).
  DoNotReadFromCache = 1,
  // A response is not stored.
  DoNotWriteToCache = 2,
  // A fresh stored copy is used without asking; a stale one is revalidated.
  AskServerIfModifiedWhenStale = 4,
  // A stored copy is always revalidated.
  AskServerIfModified = 8,
  // A stored copy is used without asking, fresh or not.
  OnlyLoadIfNotCached = 16,
  // A stored copy is used; without one the request fails instead of loading.
  DontLoad = 32,
  // A failed load is answered with the stored copy.
  FallbackToCacheIfLoadFails = 64,
};

constexpr CachePolicy operator|(CachePolicy a, CachePolicy b) {
  return static_cast<CachePolicy>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CachePolicy& operator|=(CachePolicy& a, CachePolicy b) {
  return a = a | b;
}
// Whether `policy` has any of the flags in `flags`.
constexpr bool hasAnyOf(CachePolicy policy, CachePolicy flags) {
  return (static_cast<int>(policy) & static_cast<int>(flags)) != 0;
}

enum class CacheStoragePolicy { SessionDuration = 0, Permanently = 1 };

enum class PostFormat { URLEncoded, Multipart };

// Receives a request's events on the main run loop; every method is optional.
class HttpRequestDelegate {
 public:
  virtual ~HttpRequestDelegate() = default;
  virtual void requestStarted(HttpRequest&) {}
  virtual void requestFinished(HttpRequest&) {}
  virtual void requestFailed(HttpRequest&) {}
  // Bytes of the response body received so far, and expected (0 when unknown).
  virtual void requestReceivedBytes(HttpRequest&, uint64_t /*received*/, uint64_t /*expected*/) {}
  // Bytes of the request body sent so far, and in all.
  virtual void requestSentBytes(HttpRequest&, uint64_t /*sent*/, uint64_t /*total*/) {}
};

// The response of a request: filled when the request ends.
struct HttpResponse {
  int statusCode = 0;
  HeaderList headers;
  // Never null; shared by everyone who reads it, never copied.
  SharedData body = std::make_shared<const Data>();
  // The cookies every answer of the exchange set (redirects included), in order.
  std::vector<HttpCookie> cookies;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using Callback = std::function<void(HttpRequest&)>;
  using ProgressCallback = std::function<void(HttpRequest&, uint64_t done, uint64_t total)>;

  static std::shared_ptr<HttpRequest> requestWithURL(const URL& url);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // --- Configuration (before the start) ---
  // The address asked for; after the end, url() is the final address (after redirects).
  const URL& originalURL() const { return originalURL_; }
  URL url() const;
  void setURL(const URL& url);
  // "GET" unless set; adding form fields or a body makes it "POST".
  std::string requestMethod() const;
  void setRequestMethod(std::string method);

  // The header table, sent in order as texts (values by their stringValue()).
  Dictionary& requestHeaders() { return headers_; }
  const Dictionary& requestHeaders() const { return headers_; }
  void setRequestHeaders(Dictionary headers) { headers_ = std::move(headers); }
  void addRequestHeader(const std::string& name, const std::string& value) {
    headers_.set(name, value);
  }

  Dictionary& userInfo() { return userInfo_; }
  const Dictionary& userInfo() const { return userInfo_; }
  void setUserInfo(Dictionary info) { userInfo_ = std::move(info); }

  // Seconds the connection may take to open and the answer may stall; 10 by default. A
  // time-out the caller sets also bounds the whole request (its deadline), unless the caller
  // sets a deadline of its own.
  double timeOutSeconds() const { return timeout_; }
  void setTimeOutSeconds(double seconds) {
    timeout_ = seconds;
    if (!deadlineSet_ && seconds > 0) deadline_ = seconds;
  }
  // Seconds the whole request (every redirect included) may take before it fails with a
  // time-out error, however steadily data comes: kDefaultRequestDeadlineSeconds by default,
  // the time-out once one is set, 0 for none.
  double deadlineSeconds() const { return deadline_; }
  void setDeadlineSeconds(double seconds) {
    deadline_ = seconds;
    deadlineSet_ = true;
  }
  // The largest body the request takes (kDefaultMaximumBodyBytes by default, 0 for no limit);
  // a larger one fails with kHttpResponseTooLargeError.
  uint64_t maximumBodyBytes() const { return maximumBody_; }
  void setMaximumBodyBytes(uint64_t bytes) { maximumBody_ = bytes; }
  // A coded body decoding to more than this many times its size fails the request as too
  // large (0, the default: only the body limit bounds it); pictures take
  // kMaximumPictureExpansion.
  uint64_t maximumExpansion() const { return maximumExpansion_; }
  void setMaximumExpansion(uint64_t times) { maximumExpansion_ = times; }
  // On by default: ask for gzip/deflate and decode. Off: no Accept-Encoding is added.
  bool allowCompressedResponse() const { return allowCompressed_; }
  void setAllowCompressedResponse(bool allow) { allowCompressed_ = allow; }
  // What the final answer of a successful status (2xx) must be: the check names what is wrong
  // with its body, and the request then fails with kHttpUnreadableResponseError and that text,
  // with nothing stored (no cache entry, no download file). Called on the network's thread.
  using ResponseCheck =
      std::function<std::optional<std::string>(const HeaderList& headers, const Data& body)>;
  void setResponseCheck(ResponseCheck check) { responseCheck_ = std::move(check); }
  // Off by default. On for what a post or a page names (a picture, a video, a page's part):
  // every exchange of the request, each redirect's too, connects only to public addresses
  // (TransportRequest::publicAddressesOnly), and one that would reach this machine or the
  // networks it is on fails with kHttpConnectionFailureError.
  bool publicAddressesOnly() const { return publicAddressesOnly_; }
  void setPublicAddressesOnly(bool only) { publicAddressesOnly_ = only; }
  bool shouldRedirect() const { return shouldRedirect_; }
  void setShouldRedirect(bool follow) { shouldRedirect_ = follow; }

  bool useCookiePersistence() const { return useCookiePersistence_; }
  void setUseCookiePersistence(bool use) { useCookiePersistence_ = use; }
  const std::vector<HttpCookie>& requestCookies() const { return requestCookies_; }
  void setRequestCookies(std::vector<HttpCookie> cookies) { requestCookies_ = std::move(cookies); }

  // Body: raw bytes, or form fields (URL-encoded in stringEncoding(), or multipart).
  void setPostBody(Data body);
  void appendPostData(const Data& data);
  // Replaces every field of that name / adds one more.
  void setPostValue(const std::string& name, const std::string& value);
  void addPostValue(const std::string& name, const std::string& value);
  // A file part (multipart is then used).
  void addData(Data data, const std::string& fileName, const std::string& contentType,
               const std::string& name);
  PostFormat postFormat() const { return postFormat_; }
  void setPostFormat(PostFormat format) { postFormat_ = format; }
  // Encoding of the form fields; UTF-8 by default.
  NSStringEncoding stringEncoding() const { return stringEncoding_; }
  void setStringEncoding(NSStringEncoding encoding) { stringEncoding_ = encoding; }
  // Encoding of response texts whose Content-Type names no (known) charset; Latin-1 by default.
  NSStringEncoding defaultResponseEncoding() const { return defaultResponseEncoding_; }
  void setDefaultResponseEncoding(NSStringEncoding encoding) {
    defaultResponseEncoding_ = encoding;
  }
  // The body the request sends (form fields encoded); an error of the code
  // kHttpUnableToCreateRequestError when a field has no form in stringEncoding() (the request
  // then fails with it).
  Result<Data> postBody() const;
  // Content-Type of the form body ("" for a raw body or no body).
  std::string postContentType() const;

  CachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
  CacheStoragePolicy cacheStoragePolicy() const { return storagePolicy_; }
  void setCacheStoragePolicy(CacheStoragePolicy policy) { storagePolicy_ = policy; }
  // The response cache this request reads and writes; none by default (then defaultCache()).
  std::shared_ptr<ResponseCache> downloadCache() const { return cache_; }
  void setDownloadCache(std::shared_ptr<ResponseCache> cache) { cache_ = std::move(cache); }
  // The cache of requests without one of their own: the shared response cache
  // (ResponseCache::sharedCache()) once enabled, else none (the default).
  static std::shared_ptr<ResponseCache> defaultCache();
  static void setDefaultCacheEnabled(bool enabled);

  // When set, the body is written to this file (atomically) instead of being kept in memory.
  const std::string& downloadDestinationPath() const { return downloadPath_; }
  void setDownloadDestinationPath(std::string path) { downloadPath_ = std::move(path); }

  // Transport for this request; HttpTransport::current() when none.
  void setTransport(std::shared_ptr<HttpTransport> transport) { transport_ = std::move(transport); }

  // --- Callbacks (all on the main run loop) ---
  void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
  std::shared_ptr<HttpRequestDelegate> delegate() const;
  void setStartedBlock(Callback fn);
  void setCompletionBlock(Callback fn);
  void setFailedBlock(Callback fn);
  void setDownloadProgressBlock(ProgressCallback fn);
  void setUploadProgressBlock(ProgressCallback fn);

  // --- Running ---
  void startAsynchronous();
  // Blocks until the end; safe on any thread. The callbacks are posted to the main loop.
  void startSynchronous();
  void cancel();
  void clearDelegatesAndCancel();

  bool isExecuting() const;
  bool isFinished() const;
  bool isCancelled() const;

  // --- Response ---
  int responseStatusCode() const;
  HeaderList responseHeaders() const;
  std::optional<std::string> responseHeader(std::string_view name) const;
  // The body in memory (empty when it went to the download file). The bytes stay as they are
  // until the request is started again or destroyed; responseBody() shares them beyond that.
  const Data& responseData() const;
  // The same bytes, shared rather than copied (never null).
  SharedData responseBody() const;
  // The body decoded with responseEncoding(); read as Latin-1 when it is not valid in it.
  std::string responseString() const;
  // The encoding of the Content-Type charset, else defaultResponseEncoding().
  NSStringEncoding responseEncoding() const;
  std::vector<HttpCookie> responseCookies() const;
  std::optional<Error> error() const;
  bool didUseCachedResponse() const;
  HttpResponse response() const;

 private:
  friend class RequestQueue;
  friend class ResponseCache;
  struct Observer;
  struct QueueHooks {
    std::function<void(HttpRequest&)> started;
    // Always called at the end (cleared requests included); `report` tells whether callbacks ran.
    std::function<void(HttpRequest&, bool failed, bool report)> ended;
  };

  explicit HttpRequest(const URL& url);
  void begin(bool synchronous);
  void launchHop();
  void hopDone(uint64_t generation, TransportResponse response);
  void hopProgress(uint64_t generation, uint64_t received, uint64_t expected, uint64_t sent,
                   uint64_t toSend);
  // Ends the request (lock not held): stores the outcome and posts the callbacks.
  void complete(std::optional<Error> error, bool fromCache);
  void deliverEnd();
  // Queues deliverEnd on the main loop.
  void postEnd();
  void failWith(Error error);
  Error withFailingAddresses(Error error, const URL& hopURL) const;
  enum class CacheUse { BeforeLoad, AfterFailure, NotModified };
  // Answers from the cache when the policy allows it at this point (and then ends the request).
  bool tryCache(CacheUse when);
  void setQueueHooks(QueueHooks hooks);

  // Configuration (owner thread, before start).
  URL originalURL_;
  std::string method_;
  Dictionary headers_;
  Dictionary userInfo_;
  double timeout_ = 10;
  double deadline_ = kDefaultRequestDeadlineSeconds;
  bool deadlineSet_ = false;
  uint64_t maximumBody_ = kDefaultMaximumBodyBytes;
  uint64_t maximumExpansion_ = 0;
  bool allowCompressed_ = true;
  ResponseCheck responseCheck_;
  bool publicAddressesOnly_ = false;
  bool shouldRedirect_ = true;
  bool useCookiePersistence_ = true;
  std::vector<HttpCookie> requestCookies_;
  Data rawBody_;
  bool hasRawBody_ = false;
  std::vector<std::pair<std::string, std::string>> fields_;
  struct FilePart {
    std::string name, fileName, contentType;
    Data data;
  };
  std::vector<FilePart> files_;
  PostFormat postFormat_ = PostFormat::URLEncoded;
  NSStringEncoding stringEncoding_ = NSUTF8StringEncoding;
  NSStringEncoding defaultResponseEncoding_ = NSISOLatin1StringEncoding;
  CachePolicy cachePolicy_ = CachePolicy::UseDefault;
  CacheStoragePolicy storagePolicy_ = CacheStoragePolicy::SessionDuration;
  std::shared_ptr<ResponseCache> cache_;
  // The cache of the running transfer (cache_, else the default one when it starts).
  std::shared_ptr<ResponseCache> cacheInUse_;
  std::string downloadPath_;
  std::shared_ptr<HttpTransport> transport_;
  std::string boundary_;

  // Shared state: everything below is read and written only under mutex_ (the transport's
  // threads, the main loop and the owner thread all reach it).
  mutable std::mutex mutex_;
  std::weak_ptr<HttpRequestDelegate> delegate_;
  Callback started_, completion_, failed_;
  ProgressCallback downloadProgress_, uploadProgress_;
  QueueHooks queueHooks_;
  bool cleared_ = false;
  bool executing_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  bool endDelivered_ = false;
  bool synchronous_ = false;
  uint64_t generation_ = 0;
  uint64_t exchangeId_ = 0;
  std::shared_ptr<HttpTransport> activeTransport_;
  int redirects_ = 0;
  // When the whole request must have ended (set at start when there is a deadline).
  std::optional<std::chrono::steady_clock::time_point> deadlineAt_;
  URL currentURL_;
  HttpResponse response_;
  std::optional<Error> error_;
  bool usedCache_ = false;
  // What the next exchange of this run sends: the method and body change on a redirect that
  // turns the request into a GET, the conditional headers when a stored copy is revalidated.
  struct Hop {
    std::string method;
    Data body;
    std::string contentType;
    HeaderList conditionalHeaders;
  };
  Hop hop_;
  std::shared_ptr<HttpRequest> selfHold_;
  std::condition_variable done_;
};

}  // namespace qimu
