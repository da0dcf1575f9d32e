/*
 * Runs an HTTP request from its start to the delivery of its end on the main loop. A run resets
 * its state, builds the body and asks the cache; if that does not end it, one transport exchange
 * is made per hop, and each redirect leads to another. Whatever ends the run goes through one
 * method that lets only the first end count, and delegate and blocks are told later on the main
 * loop. The run's state is shared under a mutex, and a generation number makes answers to a
 * cancelled or restarted run fall away. Form fields, body and headers are read without that mutex,
 * so they must be set before the start.
 */
#include "platform/net/http_request.h"

#include <mutex>
#include <unordered_set>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/uuid.h"
#include "platform/net/content_type_charset.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/requests_under_way.h"
#include "platform/net/response_cache.h"

namespace qimu {

namespace {

// Ten redirects are followed; the eleventh raises the count to 11 and fails the request.
constexpr int kMaxRedirects = 10;

// Compares the keys one by one because header names ignore case. It lets a Content-Type or Cookie
// header set by the caller win over the generated one.
bool tableHas(const Dictionary& d, std::string_view name) {
  for (const auto& [k, v] : d) {
    if (asciiEqualsIgnoringCase(k, name)) return true;
  }
  return false;
}

// A name or file name put inside a quoted multipart header: quotes escaped and line breaks
// dropped, so a field cannot add headers or parts.
std::string quotedHeaderText(std::string_view s) {
  // The name a"b becomes a%22b, and a name spread over two lines is joined into one.
  std::string out;
  for (char c : s) {
    if (c == '"') {
      out += "%22";
    } else if (c != '\r' && c != '\n') {
      out += c;
    }
  }
  return out;
}

void append(Data& d, std::string_view s) {
  d.insert(d.end(), s.begin(), s.end());
}

CFStringEncoding cfEncoding(NSStringEncoding e) {
  return CFStringConvertNSStringEncodingToEncoding(e);
}

// Writes a finished body to the request's download file (the body is then let go: the file
// holds it); the request's failure when the file cannot be written.
Result<void> writeDownloadFile(const std::string& path, Data& body) {
  auto written = writeFileAtomically(path, body);
  // Cleared after a failed write too, so the response has an empty body in both cases.
  body.clear();
  if (written) return {};
  return httpError(kHttpFileManagementError,
                   "Failed to write the download file: " + written.error().localizedDescription());
}

// The context's asynchronous requests from their start to the delivery of their end.
struct RequestsUnderWayState {
  std::mutex mutex;
  // Holds addresses only and owns nothing; a request is erased at the end of its delivery, while
  // it is still alive.
  std::unordered_set<const HttpRequest*> requests;
  // Grows with each asynchronous start, restarts included, and is not lowered when a request ends.
  uint64_t started = 0;
};

RequestsUnderWayState& requestsUnderWayState() {
  return AppContext::current().state<RequestsUnderWayState>();
}

}  // namespace

// A request still counts while its own completion block runs, because it is erased only after its
// callbacks. Synchronous requests are not counted.
size_t requestsUnderWay() {
  RequestsUnderWayState& state = requestsUnderWayState();
  std::lock_guard lock(state.mutex);
  return state.requests.size();
}

uint64_t requestsStarted() {
  RequestsUnderWayState& state = requestsUnderWayState();
  std::lock_guard lock(state.mutex);
  return state.started;
}

// Links the transport to the request without keeping it alive: a request that is gone simply gets
// no more calls. The generation is fixed when the hop starts, so the request can tell late calls
// of an earlier run from current ones.
struct HttpRequest::Observer : TransportObserver {
  std::weak_ptr<HttpRequest> request;
  uint64_t generation;
  Observer(std::weak_ptr<HttpRequest> r, uint64_t g) : request(std::move(r)), generation(g) {}
  void transportProgress(uint64_t received, uint64_t expected, uint64_t sent,
                         uint64_t toSend) override {
    if (auto r = request.lock()) r->hopProgress(generation, received, expected, sent, toSend);
  }
  void transportDone(TransportResponse response) override {
    if (auto r = request.lock()) r->hopDone(generation, std::move(response));
  }
};

// Starting a request uses shared_from_this, which needs a shared_ptr as owner, so requests are
// made here.
std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(const URL& url) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(url));
}

HttpRequest::HttpRequest(const URL& url) : originalURL_(url), currentURL_(url) {}

HttpRequest::~HttpRequest() = default;

URL HttpRequest::url() const {
  std::lock_guard lock(mutex_);
  return currentURL_;
}

// Both addresses are set: the current one moves with redirects, while the original stays as the
// cache key and the starting point of the next run.
void HttpRequest::setURL(const URL& url) {
  std::lock_guard lock(mutex_);
  originalURL_ = url;
  currentURL_ = url;
}

// A method set by the caller wins. Otherwise a raw body, field or file makes it POST, and even an
// empty raw body counts because the flag is tested and not the size.
std::string HttpRequest::requestMethod() const {
  if (!method_.empty()) return method_;
  return hasRawBody_ || !fields_.empty() || !files_.empty() ? "POST" : "GET";
}

void HttpRequest::setRequestMethod(std::string method) {
  method_ = std::move(method);
}

void HttpRequest::setPostBody(Data body) {
  rawBody_ = std::move(body);
  hasRawBody_ = true;
}

void HttpRequest::appendPostData(const Data& data) {
  rawBody_.insert(rawBody_.end(), data.begin(), data.end());
  hasRawBody_ = true;
}

void HttpRequest::setPostValue(const std::string& name, const std::string& value) {
  // Removes every field of that name and adds the new one last: a=1, b=2 with a set to 3 gives
  // b=2, a=3.
  std::erase_if(fields_, [&](const auto& f) { return f.first == name; });
  fields_.emplace_back(name, value);
}

void HttpRequest::addPostValue(const std::string& name, const std::string& value) {
  fields_.emplace_back(name, value);
}

void HttpRequest::addData(Data data, const std::string& fileName, const std::string& contentType,
                          const std::string& name) {
  files_.push_back({name, fileName, contentType.empty() ? "application/octet-stream" : contentType,
                    std::move(data)});
  // A file cannot be sent in the URL-encoded form, so adding one switches the format.
  postFormat_ = PostFormat::Multipart;
}

// Builds the body from the fields and files; the raw body is used only when there are neither. A
// name or value that the request's encoding cannot express fails the whole body, so no field is
// silently left out.
Result<Data> HttpRequest::postBody() const {
  if (hasRawBody_ && fields_.empty() && files_.empty()) return rawBody_;
  if (fields_.empty() && files_.empty()) return Data();
  CFStringEncoding enc = cfEncoding(stringEncoding_);
  auto fail = [&](const std::string& what) -> Result<Data> {
    return httpError(kHttpUnableToCreateRequestError,
                     "The form field \"" + what + "\" cannot be written in the request's encoding");
  };
  Data body;
  if (postFormat_ == PostFormat::URLEncoded && files_.empty()) {
    std::string text;
    for (const auto& [name, value] : fields_) {
      // Names and values are escaped one at a time before being joined, so the '&' and '=' added
      // here remain the only separators. Fields a=1 and b=2 give "a=1&b=2".
      auto n = addPercentEscapesToQueryComponent(name, enc);
      auto v = addPercentEscapesToQueryComponent(value, enc);
      if (!n) return fail(name);
      if (!v) return fail(name);
      if (!text.empty()) text += '&';
      text += *n + "=" + *v;
    }
    append(body, text);
    return body;
  }
  // Made on first need and then kept, because the Content-Type header must name the same boundary
  // that separates the parts of the body.
  if (boundary_.empty())
    const_cast<HttpRequest*>(this)->boundary_ = "0xKhTmLbOuNdArY-" + uuidString();
  for (const auto& [name, value] : fields_) {
    auto n = encodeString(quotedHeaderText(name), enc);
    // The value is part content and not header text, so its quotes and line breaks are kept.
    auto v = encodeString(value, enc);
    if (!n || !v) return fail(name);
    append(body, "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"");
    body.insert(body.end(), n->begin(), n->end());
    append(body, "\"\r\n\r\n");
    body.insert(body.end(), v->begin(), v->end());
    append(body, "\r\n");
  }
  for (const FilePart& f : files_) {
    auto n = encodeString(quotedHeaderText(f.name), enc);
    auto fn = encodeString(quotedHeaderText(f.fileName), enc);
    if (!n || !fn) return fail(f.name);
    append(body, "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"");
    body.insert(body.end(), n->begin(), n->end());
    append(body, "\"; filename=\"");
    body.insert(body.end(), fn->begin(), fn->end());
    append(body, "\"\r\nContent-Type: " + quotedHeaderText(f.contentType) + "\r\n\r\n");
    // File bytes go in as they are; only the names are converted to the request's encoding.
    body.insert(body.end(), f.data.begin(), f.data.end());
    append(body, "\r\n");
  }
  // The two dashes after the boundary mark the end of the last part.
  append(body, "--" + boundary_ + "--\r\n");
  return body;
}

// Empty when there are no fields or files, so for a raw body the type is only what the caller puts
// in the headers. The choice between the two forms must follow the same test as postBody, or the
// header would not describe the body.
std::string HttpRequest::postContentType() const {
  if (fields_.empty() && files_.empty()) return "";
  std::string charset =
      CFStringConvertEncodingToIANACharSetName(cfEncoding(stringEncoding_)).value_or("utf-8");
  if (postFormat_ == PostFormat::URLEncoded && files_.empty()) {
    return "application/x-www-form-urlencoded; charset=" + charset;
  }
  if (boundary_.empty())
    const_cast<HttpRequest*>(this)->boundary_ = "0xKhTmLbOuNdArY-" + uuidString();
  return "multipart/form-data; charset=" + charset + "; boundary=" + boundary_;
}

void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

// Null once the delegate is gone, since the request does not own it.
std::shared_ptr<HttpRequestDelegate> HttpRequest::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

// The blocks are let go when a run's end has been delivered, so a request started again needs them
// set anew.
void HttpRequest::setStartedBlock(Callback fn) {
  std::lock_guard lock(mutex_);
  started_ = std::move(fn);
}
void HttpRequest::setCompletionBlock(Callback fn) {
  std::lock_guard lock(mutex_);
  completion_ = std::move(fn);
}
void HttpRequest::setFailedBlock(Callback fn) {
  std::lock_guard lock(mutex_);
  failed_ = std::move(fn);
}
void HttpRequest::setDownloadProgressBlock(ProgressCallback fn) {
  std::lock_guard lock(mutex_);
  downloadProgress_ = std::move(fn);
}
void HttpRequest::setUploadProgressBlock(ProgressCallback fn) {
  std::lock_guard lock(mutex_);
  uploadProgress_ = std::move(fn);
}
// Unlike the blocks, the hooks are copied at the end of a run and stay set.
void HttpRequest::setQueueHooks(QueueHooks hooks) {
  std::lock_guard lock(mutex_);
  queueHooks_ = std::move(hooks);
}

void HttpRequest::startAsynchronous() {
  begin(false);
}

// Blocks the calling thread until the run has ended. Delegate and blocks are still called through
// the main loop, so they may run after this returns.
void HttpRequest::startSynchronous() {
  begin(true);
  {
    std::unique_lock lock(mutex_);
    // The run may already have ended inside begin, for instance from the cache; the condition is
    // tested before waiting, so that notification is not missed.
    done_.wait(lock, [&] { return finished_ || !executing_; });
  }
  postEnd();
}

void HttpRequest::postEnd() {
  // Should the main loop drop the delivery unrun (its application context ended), the
  // request still lets go of itself.
  struct Delivery {
    explicit Delivery(std::shared_ptr<HttpRequest> r) : request(std::move(r)) {}
    ~Delivery() {
      if (!request) return;
      // Declared before the lock, so the reference is dropped only after the mutex is released.
      std::shared_ptr<HttpRequest> self;
      std::lock_guard lock(request->mutex_);
      self = std::move(request->selfHold_);
    }
    std::shared_ptr<HttpRequest> request;
  };
  auto delivery = std::make_shared<Delivery>(shared_from_this());
  dispatchMain([delivery] {
    // Taking the request out leaves the holder empty, so its destructor then does nothing.
    std::shared_ptr<HttpRequest> request = std::move(delivery->request);
    request->deliverEnd();
  });
}

// Puts the request into a fresh state, announces the start and then either ends the run at once or
// sends the first hop. It does not wait for the network; the ends found here go through complete
// like any other.
void HttpRequest::begin(bool synchronous) {
  auto self = shared_from_this();
  bool preCancelled;
  // The cache is chosen here, on the starting thread, while the application context is sure
  // to be there: a transfer ending on the network's thread must not look the context up.
  std::shared_ptr<ResponseCache> cache = cache_ ? cache_ : defaultCache();
  {
    std::lock_guard lock(mutex_);
    // A start while a run is under way is ignored and leaves that run as it is.
    if (executing_) return;
    cacheInUse_ = std::move(cache);
    // A cancel before the start only sets the flag, so it is honoured here and ends the run before
    // a transport is used.
    preCancelled = cancelled_ && !finished_;
    executing_ = true;
    finished_ = false;
    endDelivered_ = false;
    synchronous_ = synchronous;
    error_.reset();
    response_ = HttpResponse();
    usedCache_ = false;
    redirects_ = 0;
    deadlineAt_.reset();
    // Fixed once for the whole run, redirects included; zero or less means no deadline.
    if (deadline_ > 0) {
      deadlineAt_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(deadline_));
    }
    // An earlier run may have left the address of a redirect here.
    currentURL_ = originalURL_;
    hop_ = Hop();
    // From here on, answers and progress of an earlier run no longer match and are dropped.
    ++generation_;
    // The request holds itself until its end is delivered, so the caller may let go of it right
    // after the start; the transport's observer holds it only weakly.
    selfHold_ = self;
  }
  if (!synchronous) {
    RequestsUnderWayState& underWay = requestsUnderWayState();
    // This mutex is taken without holding mutex_, here and at the end of delivery, so the two
    // locks do not nest.
    std::lock_guard lock(underWay.mutex);
    underWay.requests.insert(this);
    ++underWay.started;
  }
  // Posted before anything below can end the run, so the start is queued ahead of the end.
  if (!preCancelled)
    dispatchMain([self] {
      std::unique_lock lock(self->mutex_);
      if (self->cleared_) return;
      auto delegate = self->delegate_.lock();
      auto started = self->started_;
      auto hook = self->queueHooks_.started;
      // The callbacks may call methods of this request that lock the same mutex, so it is released
      // first.
      lock.unlock();
      if (hook) hook(*self);
      if (delegate) delegate->requestStarted(*self);
      if (started) started(*self);
    });
  if (preCancelled) {
    complete(httpError(kHttpRequestCancelledError, "The request was cancelled"), false);
    return;
  }
  if (!originalURL_.isHTTP() || originalURL_.host().empty()) {
    complete(httpError(kHttpUnableToCreateRequestError, "Unable to create request (bad url?)"),
             false);
    return;
  }
  // Built before the content type and once per run; later hops use the copy kept in hop_ instead
  // of encoding the form again.
  auto body = postBody();
  if (!body) {
    complete(body.error(), false);
    return;
  }
  std::string method = requestMethod();
  std::string contentType = postContentType();
  {
    std::lock_guard lock(mutex_);
    hop_.method = std::move(method);
    hop_.body = std::move(*body);
    hop_.contentType = std::move(contentType);
  }
  // True means the run has already ended. Otherwise the call may have added conditional headers,
  // which the first hop needs, so it must come before launchHop.
  if (tryCache(CacheUse::BeforeLoad)) return;
  launchHop();
}

// Sends one exchange for the current address, both for the first hop and after a redirect. The
// run's state is copied under the lock and the transport is started without it.
void HttpRequest::launchHop() {
  TransportRequest tr;
  uint64_t generation;
  URL url = originalURL_;
  int redirects;
  std::optional<std::chrono::steady_clock::time_point> deadlineAt;
  Hop hop;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    url = currentURL_;
    generation = generation_;
    redirects = redirects_;
    deadlineAt = deadlineAt_;
    // Copied and not moved, because a 307 or 308 answer sends the same method and body again.
    hop = hop_;
  }
  tr.method = std::move(hop.method);
  tr.url = url;
  tr.timeoutSeconds = timeout_;
  tr.maximumBodyBytes = maximumBody_;
  tr.maximumExpansion = maximumExpansion_;
  tr.deadlineSeconds = 0;
  if (deadlineAt) {
    // Each hop gets what is left of the request's deadline.
    const double left =
        std::chrono::duration<double>(*deadlineAt - std::chrono::steady_clock::now()).count();
    // With a deadline of 10 seconds and 4 used by earlier hops, this one gets 6. With nothing left
    // the run ends without another exchange.
    if (left <= 0) {
      complete(httpError(kHttpRequestTimedOutError, "The request timed out"), false);
      return;
    }
    tr.deadlineSeconds = left;
  }
  tr.acceptCompressed = allowCompressed_;
  tr.publicAddressesOnly = publicAddressesOnly_;
  tr.body = std::move(hop.body);
  for (const auto& [name, value] : headers_) tr.headers.emplace_back(name, value.stringValue());
  // Only one Content-Type may go out, and the caller's wins. After a redirect that turned into GET
  // the generated one is empty, so none is added.
  if (!hop.contentType.empty() && !tableHas(headers_, "Content-Type")) {
    tr.headers.emplace_back("Content-Type", hop.contentType);
  }
  // A Cookie header written by the caller replaces both the request's own cookies and the stored
  // ones.
  if (!tableHas(headers_, "Cookie")) {
    std::vector<HttpCookie> cookies;
    // The caller's cookies go with the first hop as they are, and later hops take those that
    // match where the request went; a Secure cookie never goes over plain http.
    const bool secureHop = url.scheme() == "https";
    for (const HttpCookie& c : requestCookies_) {
      if (c.isSecure() && !secureHop) continue;
      if (redirects == 0 || c.matches(url)) cookies.push_back(c);
    }
    if (useCookiePersistence_) {
      // Asked anew on each hop, so cookies stored from a redirect's answer are included. They
      // follow the caller's cookies, and equal names are not removed here.
      auto stored = HttpCookieStorage::sharedStorage().cookiesForURL(url);
      cookies.insert(cookies.end(), stored.begin(), stored.end());
    }
    if (!cookies.empty())
      tr.headers.emplace_back("Cookie", HttpCookie::requestHeaderValue(cookies));
  }
  for (auto& h : hop.conditionalHeaders) tr.headers.push_back(std::move(h));

  auto transport = transport_ ? transport_ : HttpTransport::current();
  {
    std::lock_guard lock(mutex_);
    activeTransport_ = transport;
  }
  auto observer = std::make_shared<Observer>(weak_from_this(), generation);
  uint64_t id = transport->start(std::move(tr), observer);
  std::lock_guard lock(mutex_);
  // The run may have ended or been restarted before start returns; its id must then not replace
  // the one of a newer run.
  if (generation == generation_ && !finished_) exchangeId_ = id;
}

// Passes progress on to the main loop. The state is tested here to avoid useless posts and again
// there, since a cancel, a clear or a restart may come in between.
void HttpRequest::hopProgress(uint64_t generation, uint64_t received, uint64_t expected,
                              uint64_t sent, uint64_t toSend) {
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || finished_ || cleared_) return;
  }
  auto self = shared_from_this();
  dispatchMain([self, generation, received, expected, sent, toSend] {
    std::unique_lock lock(self->mutex_);
    if (self->cleared_ || generation != self->generation_) return;
    auto delegate = self->delegate_.lock();
    auto down = self->downloadProgress_;
    auto up = self->uploadProgress_;
    lock.unlock();
    if (delegate) {
      delegate->requestReceivedBytes(*self, received, expected);
      // Upload progress is reported only when there is something to send, while download progress
      // is always passed on.
      if (toSend > 0) delegate->requestSentBytes(*self, sent, toSend);
    }
    if (down) down(*self, received, expected);
    if (up && toSend > 0) up(*self, sent, toSend);
  });
}

Error HttpRequest::withFailingAddresses(Error error, const URL& hopURL) const {
  // A hop after a redirect failed: the error names where the request went as well as the
  // address it was made for.
  if (hopURL.absoluteString() == originalURL_.absoluteString()) return error;
  // An error "timed out" for A, redirected to B, becomes "timed out (at B, redirected from A)".
  // Domain and code stay the same, so callers can still test them.
  const std::string where = " (at " + hopURL.absoluteString() + ", redirected from " +
                            originalURL_.absoluteString() + ")";
  return Error::withDescription(error.domain, error.code, error.localizedDescription() + where);
}

// Handles the end of one exchange: a failure, a redirect, a 304 for a stored copy, or the final
// response. The work is done without the lock, so the state is copied first and tested again
// before the run moves to another hop.
void HttpRequest::hopDone(uint64_t generation, TransportResponse response) {
  URL hopURL = originalURL_;
  std::string hopMethod;
  bool conditional;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || finished_) return;
    hopURL = currentURL_;
    hopMethod = hop_.method;
    conditional = !hop_.conditionalHeaders.empty();
  }
  if (response.error) {
    // The stored copy is used only if the policy allows it after a failed load; otherwise the
    // transport's error is reported.
    if (tryCache(CacheUse::AfterFailure)) return;
    complete(withFailingAddresses(*response.error, hopURL), false);
    return;
  }
  auto cookies = HttpCookie::fromResponseHeaders(response.headers, hopURL);
  // A Secure cookie set by a plain http answer is ignored, as browsers ignore it: it could
  // stand in for one the site set over https.
  if (hopURL.scheme() != "https") {
    std::erase_if(cookies, [](const HttpCookie& c) { return c.isSecure(); });
  }
  // Done before the redirect is followed, so a cookie set by a 302 login answer can already go
  // with the next hop.
  if (useCookiePersistence_) HttpCookieStorage::sharedStorage().setCookies(cookies, hopURL);
  int status = response.status;
  bool redirect = shouldRedirect_ && (status == 301 || status == 302 || status == 303 ||
                                      status == 307 || status == 308);
  std::optional<URL> target;
  if (redirect) {
    // Without a Location, or with one that gives no HTTP address, the redirect answer is delivered
    // like an ordinary response.
    if (auto location = headerValue(response.headers, "Location")) {
      target = URL::parse(*location, hopURL);
      if (!target) {
        // Second attempt for a Location that does not parse as it stands: it is escaped first and
        // then resolved against the address of this hop.
        if (auto escaped = URL::parseEscapingInvalid(*location))
          target = URL::parse(escaped->absoluteString(), hopURL);
      }
    }
  }
  if (target && target->isHTTP()) {
    bool tooMany;
    {
      std::lock_guard lock(mutex_);
      // Cancelled or restarted meanwhile: this run's state is no longer ours to move on.
      if (generation != generation_ || finished_) return;
      // Cookies of each followed hop are collected here, and the final response adds its own after
      // them.
      response_.cookies.insert(response_.cookies.end(), cookies.begin(), cookies.end());
      tooMany = ++redirects_ > kMaxRedirects;
      if (!tooMany) {
        currentURL_ = *target;
        // A 303 always goes on as GET, and a 301 or 302 does so unless the method was GET or HEAD:
        // a POST answered by 302 becomes a GET without body. 307 and 308 keep method and body.
        if (status == 303 ||
            ((status == 301 || status == 302) && hopMethod != "GET" && hopMethod != "HEAD")) {
          hop_.method = "GET";
          hop_.body.clear();
          hop_.contentType.clear();
        }
        // These headers describe the stored copy of the original address and mean nothing to the
        // redirect's target. Without them, a 304 from a later hop is not answered from the cache.
        hop_.conditionalHeaders.clear();
      }
    }
    if (tooMany) {
      complete(httpError(kHttpTooMuchRedirectionError,
                         "The request failed because it redirected too many times"),
               false);
      return;
    }
    launchHop();
    return;
  }
  if (status == 304 && conditional) {
    // The stored copy is still good.
    if (tryCache(CacheUse::NotModified)) return;
  }
  // The check returns a text when the response is wrong. It runs before the cache and the download
  // file are written, so a rejected body reaches neither.
  if (responseCheck_ && status >= 200 && status < 300) {
    if (std::optional<std::string> wrong = responseCheck_(response.headers, response.body)) {
      complete(withFailingAddresses(httpError(kHttpUnreadableResponseError, *wrong), hopURL),
               false);
      return;
    }
  }
  std::shared_ptr<ResponseCache> cache;
  {
    std::lock_guard lock(mutex_);
    cache = cacheInUse_;
  }
  // Stored under the original address, because tryCache looks it up by that one. This must come
  // before the download file is written, which empties the body, and before headers and body are
  // moved into the response.
  if (cache && status == 200 && hopMethod == "GET" &&
      !hasAnyOf(cachePolicy_, CachePolicy::DoNotWriteToCache)) {
    // A response the cache cannot keep is still delivered.
    (void)cache->storeResponse(originalURL_, status, response.headers, response.body,
                               storagePolicy_);
  }
  std::optional<Error> failure;
  if (!downloadPath_.empty())
    failure = writeDownloadFile(downloadPath_, response.body).errorIfAny();
  {
    std::lock_guard lock(mutex_);
    // Filled in even when the download file could not be written, so the status and headers can be
    // read beside the error.
    response_.statusCode = status;
    response_.headers = std::move(response.headers);
    response_.body = std::make_shared<const Data>(std::move(response.body));
    response_.cookies.insert(response_.cookies.end(), cookies.begin(), cookies.end());
  }
  complete(failure, false);
}

// Returns true when the run has ended here, with a stored response or an error, and the caller
// must stop; false means it goes on with its own handling.
bool HttpRequest::tryCache(CacheUse when) {
  // Covers both the failed load and the 304 answer.
  bool afterFailure = when != CacheUse::BeforeLoad;
  std::shared_ptr<ResponseCache> cache;
  {
    std::lock_guard lock(mutex_);
    cache = cacheInUse_;
    if (!cache || hop_.method != "GET") return false;
  }
  const CachePolicy policy = cachePolicy_ == CachePolicy::UseDefault
                                 ? CachePolicy::AskServerIfModifiedWhenStale
                                 : cachePolicy_;
  if (hasAnyOf(policy, CachePolicy::DoNotReadFromCache)) return false;
  auto entry = cache->cachedResponseForURL(originalURL_);
  if (!entry) {
    // Nothing is stored and loading is forbidden, so the run ends with an error. After a failed
    // load this is skipped, and the load's own error is reported.
    if (!afterFailure && hasAnyOf(policy, CachePolicy::DontLoad)) {
      complete(
          httpError(kHttpConnectionFailureError, "No stored response and loading is not allowed"),
          false);
      return true;
    }
    return false;
  }
  bool use = false;
  if (afterFailure) {
    // After a failed load (or a 304 answer to a conditional request).
    use =
        when == CacheUse::NotModified || hasAnyOf(policy, CachePolicy::FallbackToCacheIfLoadFails);
  } else if (hasAnyOf(policy, CachePolicy::OnlyLoadIfNotCached | CachePolicy::DontLoad)) {
    use = true;
  } else if (hasAnyOf(policy, CachePolicy::AskServerIfModifiedWhenStale) &&
             ResponseCache::isFresh(*entry, Date::now()) &&
             !hasAnyOf(policy, CachePolicy::AskServerIfModified)) {
    use = true;
  }
  if (!use) {
    // The copy is not used yet, but its ETag and date go with the request so that the server can
    // answer 304. A copy with neither leads to a plain load.
    if (!afterFailure && hasAnyOf(policy, CachePolicy::AskServerIfModified |
                                              CachePolicy::AskServerIfModifiedWhenStale)) {
      std::lock_guard lock(mutex_);
      if (auto etag = headerValue(entry->headers, "ETag"))
        hop_.conditionalHeaders.emplace_back("If-None-Match", *etag);
      if (auto lm = headerValue(entry->headers, "Last-Modified"))
        hop_.conditionalHeaders.emplace_back("If-Modified-Since", *lm);
    }
    return false;
  }
  std::optional<Error> failure;
  Data body = std::move(entry->body);
  if (!downloadPath_.empty()) failure = writeDownloadFile(downloadPath_, body).errorIfAny();
  {
    std::lock_guard lock(mutex_);
    // The run was ended meanwhile, for instance by a cancel; true keeps the caller from going on
    // with it.
    if (finished_) return true;
    // After a 304 the caller sees the stored status and headers, such as 200, and not those of the
    // 304.
    response_.statusCode = entry->statusCode;
    response_.headers = entry->headers;
    response_.body = std::make_shared<const Data>(std::move(body));
    usedCache_ = true;
  }
  complete(failure, true);
  return true;
}

// The single way to end a run. A cancel and an answer may arrive together on different threads;
// the first one sets the result and the other returns without effect.
void HttpRequest::complete(std::optional<Error> error, bool fromCache) {
  (void)fromCache;
  bool synchronous;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    executing_ = false;
    error_ = std::move(error);
    activeTransport_.reset();
    synchronous = synchronous_;
  }
  // A waiting startSynchronous is woken and posts the delivery itself, so posting here as well
  // would deliver twice.
  if (synchronous) {
    done_.notify_all();
  } else {
    postEnd();
  }
}

// Reports the end on the main loop: first the delegate, then the block, then the queue's hook, and
// after that it lets the blocks go.
void HttpRequest::deliverEnd() {
  std::unique_lock lock(mutex_);
  // Nothing is reported twice, and nothing is reported if the request was started again before
  // this ran and is still loading.
  if (endDelivered_ || !finished_) return;
  endDelivered_ = true;
  bool failed = error_.has_value();
  bool report = !cleared_;
  auto delegate = delegate_.lock();
  auto block = failed ? failed_ : completion_;
  auto hooks = queueHooks_;
  // Keeps the request alive to the end of this method even if a callback drops the last outside
  // reference.
  auto keepAlive = std::move(selfHold_);
  lock.unlock();
  if (report) {
    if (delegate) {
      if (failed) {
        delegate->requestFailed(*this);
      } else {
        delegate->requestFinished(*this);
      }
    }
    lock.lock();
    // The delegate may have cleared the request in its callback; the block must then not be
    // called.
    bool stillReport = !cleared_;
    lock.unlock();
    if (block && stillReport) block(*this);
  }
  // Called for a cleared request too, with report false, so the queue still learns that the
  // request has ended.
  if (hooks.ended) hooks.ended(*this, failed, report);
  // The blocks may hold their owner (and this request); let them go once the request ended.
  lock.lock();
  // Moved out under the lock but destroyed on return, because destroying a block may destroy its
  // owner and run code that calls this request.
  Callback s = std::move(started_), c = std::move(completion_), f = std::move(failed_);
  ProgressCallback d = std::move(downloadProgress_), u = std::move(uploadProgress_);
  lock.unlock();
  RequestsUnderWayState& underWay = requestsUnderWayState();
  // Declared after the moved blocks, so it is unlocked before they are destroyed.
  std::lock_guard ended(underWay.mutex);
  underWay.requests.erase(this);
}

// Ends a running request at once without waiting for the transport to confirm. Before a start it
// only leaves the flag for begin, and after the end or a first cancel it does nothing.
void HttpRequest::cancel() {
  std::shared_ptr<HttpTransport> transport;
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    if (finished_ || cancelled_) return;
    cancelled_ = true;
    if (!executing_) return;
    // Makes answers and progress already on their way from the transport fall away.
    ++generation_;
    transport = activeTransport_;
    id = exchangeId_;
  }
  // Called without the lock, since the transport may call back into this request.
  if (transport) transport->cancel(id);
  complete(httpError(kHttpRequestCancelledError, "The request was cancelled"), false);
}

void HttpRequest::clearDelegatesAndCancel() {
  Callback s, c, f;
  ProgressCallback d, u;
  {
    std::lock_guard lock(mutex_);
    // Set before the cancel, so the cancelled end is not reported to the delegate or a block. A
    // new start does not set it back.
    cleared_ = true;
    delegate_.reset();
    s = std::move(started_), c = std::move(completion_), f = std::move(failed_);
    d = std::move(downloadProgress_), u = std::move(uploadProgress_);
  }
  // The blocks may hold the last reference to their owner, whose destruction must not run
  // inside the caller's lock: they are released on the main loop.
  if (s || c || f || d || u) {
    dispatchMain([s = std::move(s), c = std::move(c), f = std::move(f), d = std::move(d),
                  u = std::move(u)] {});
  }
  cancel();
}

bool HttpRequest::isExecuting() const {
  std::lock_guard lock(mutex_);
  return executing_;
}

bool HttpRequest::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool HttpRequest::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

int HttpRequest::responseStatusCode() const {
  std::lock_guard lock(mutex_);
  return response_.statusCode;
}

HeaderList HttpRequest::responseHeaders() const {
  std::lock_guard lock(mutex_);
  return response_.headers;
}

std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return headerValue(response_.headers, name);
}

// The reference outlives the lock but not the response: a new start replaces the body. Code that
// needs it longer takes responseBody, which shares ownership.
const Data& HttpRequest::responseData() const {
  std::lock_guard lock(mutex_);
  return *response_.body;
}

SharedData HttpRequest::responseBody() const {
  std::lock_guard lock(mutex_);
  return response_.body;
}

// The charset of the Content-Type header decides; without a usable one the request's default
// applies.
NSStringEncoding HttpRequest::responseEncoding() const {
  if (auto type = responseHeader("Content-Type")) {
    const CFStringEncoding cf = encodingOfContentType(*type);
    if (cf != kCFStringEncodingInvalidId) return CFStringConvertEncodingToNSStringEncoding(cf);
  }
  return defaultResponseEncoding_;
}

std::string HttpRequest::responseString() const {
  const SharedData body = responseBody();
  if (auto text = decodeString(*body, cfEncoding(responseEncoding()))) return *text;
  // Latin-1 has a character for every byte, so a body with bytes that are invalid in its declared
  // encoding still gives text.
  return decodeString(*body, kCFStringEncodingISOLatin1).value_or(std::string());
}

// Includes the cookies of the redirects followed on the way, in the order of the hops.
std::vector<HttpCookie> HttpRequest::responseCookies() const {
  std::lock_guard lock(mutex_);
  return response_.cookies;
}

std::optional<Error> HttpRequest::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Also true when the server answered 304 and the stored copy was delivered.
bool HttpRequest::didUseCachedResponse() const {
  std::lock_guard lock(mutex_);
  return usedCache_;
}

// A copy taken under the lock; the body is shared through its pointer and not duplicated.
HttpResponse HttpRequest::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

}  // namespace qimu
