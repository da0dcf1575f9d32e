#include "platform/net/curl_transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/net/content_decoding.h"
#include "platform/net/post_resource_hosts.h"

namespace qimu {

namespace {

// The longest the network thread sleeps with nothing to do (only a bound: everything it has
// to do wakes it).
constexpr int kNetworkThreadLongestSleepMilliseconds = 60 * 60 * 1000;

// The context's connect-to map.
struct ConnectToMap {
  std::mutex mutex;
  bool set = false;
  std::vector<std::string> entries;
};

// The context's fixed answers of the resolver.
struct ResolveMap {
  std::mutex mutex;
  std::vector<std::string> entries;
};

struct Transfer {
  uint64_t id = 0;
  TransportRequest request;
  std::shared_ptr<TransportObserver> observer;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* connectTo = nullptr;
  curl_slist* resolve = nullptr;
  // The connect-to map and the resolver's answers of the context that started the exchange.
  std::vector<std::string> connectEntries;
  std::vector<std::string> resolveEntries;
  // The address last refused to an exchange that connects only to public addresses.
  std::string refusedAddress;
  std::string urlText;
  TransportResponse response;
  uint64_t lastReceived = 0, lastExpected = 0, lastSent = 0, lastToSend = 0;
  bool bodyTooLarge = false;
  bool bodyReserved = false;
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (connectTo) curl_slist_free_all(connectTo);
    if (resolve) curl_slist_free_all(resolve);
  }
};

// How large a body may decode: the request's limit, or less when it bounds the expansion of
// a coded body (a body in no coding, or in identity, decodes to itself: within any such bound).
struct DecodedLimit {
  uint64_t bytes = 0;
  bool byExpansion = false;
};
DecodedLimit decodedLimit(const TransportRequest& request, uint64_t codedBytes) {
  DecodedLimit limit{request.maximumBodyBytes, false};
  if (request.maximumExpansion == 0) return limit;
  const uint64_t bound = std::max(kExpansionFloorBytes, codedBytes * request.maximumExpansion);
  if (limit.bytes == 0 || bound < limit.bytes) limit = {bound, true};
  return limit;
}

size_t writeBody(char* ptr, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t count = size * n;
  Data& body = t->response.body;
  const uint64_t limit = t->request.maximumBodyBytes;
  if (limit > 0 && body.size() + count > limit) {
    t->bodyTooLarge = true;
    return 0;  // libcurl stops the transfer
  }
  if (!t->bodyReserved) {
    // One allocation of the announced size instead of repeated growth (a hint only: a
    // compressed body decodes to more).
    t->bodyReserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0 && (limit == 0 || static_cast<uint64_t>(length) <= limit)) {
      body.reserve(static_cast<size_t>(length));
    }
  }
  body.insert(body.end(), reinterpret_cast<uint8_t*>(ptr), reinterpret_cast<uint8_t*>(ptr) + count);
  return count;
}

size_t writeHeader(char* ptr, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(ptr, size * n);
  std::string text(trimAscii(line));
  if (text.rfind("HTTP/", 0) == 0) {
    // A new status line (after an interim 100 answer): start the header list again.
    t->response.headers.clear();
  } else if (!text.empty()) {
    size_t colon = text.find(':');
    if (colon != std::string::npos) {
      t->response.headers.emplace_back(std::string(trimAscii(text.substr(0, colon))),
                                       std::string(trimAscii(text.substr(colon + 1))));
    }
  }
  return size * n;
}

int progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
             curl_off_t ulNow) {
  auto* t = static_cast<Transfer*>(user);
  auto r = static_cast<uint64_t>(dlNow), e = static_cast<uint64_t>(dlTotal);
  auto s = static_cast<uint64_t>(ulNow), u = static_cast<uint64_t>(ulTotal);
  if (r != t->lastReceived || e != t->lastExpected || s != t->lastSent || u != t->lastToSend) {
    t->lastReceived = r, t->lastExpected = e, t->lastSent = s, t->lastToSend = u;
    t->observer->transportProgress(r, e, s, u);
  }
  return 0;
}

// The address of a socket libcurl is about to open, as text ("" when it is of no IP family).
std::string curlSocketAddressText(const curl_sockaddr& address) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address.addr);
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) return text;
  } else if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address.addr);
    if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) return text;
  }
  return "";
}

// Opens the socket of a connection that must reach a public address, or refuses it (libcurl
// then tries the name's next address, and fails when none is left): no packet goes to an
// address that is not public.
curl_socket_t openPublicSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  const std::string text = curlSocketAddressText(*address);
  if (!isPublicAddress(text)) {
    t->refusedAddress = text.empty() ? "an address of no IP family" : text;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Checked again before the request goes out on a connection, opened for this exchange or kept
// from an earlier one (which no socket check saw).
int checkConnectedAddress(void* user, char* primaryAddress, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  if (isPublicAddress(primaryAddress)) return CURL_PREREQFUNC_OK;
  t->refusedAddress = primaryAddress;
  return CURL_PREREQFUNC_ABORT;
}

// Whether `entries` (connect-to entries) send a connection to `host` on `port` elsewhere.
bool connectEntriesRedirect(const std::vector<std::string>& entries, std::string_view host, int port) {
  const std::string portText = std::to_string(port);
  for (const std::string& entry : entries) {
    // "HOST:PORT:...", the host perhaps a bracketed IPv6 address.
    std::string_view rest = entry;
    std::string_view entryHost;
    if (rest.starts_with('[')) {
      const size_t close = rest.find(']');
      if (close == std::string_view::npos) continue;
      entryHost = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
    } else {
      entryHost = rest.substr(0, rest.find(':'));
      rest.remove_prefix(entryHost.size());
    }
    if (!rest.starts_with(':')) continue;
    rest.remove_prefix(1);
    const size_t portEnd = rest.find(':');
    if (portEnd == std::string_view::npos) continue;
    const std::string_view entryPort = rest.substr(0, portEnd);
    if ((entryHost.empty() || asciiEqualsIgnoringCase(entryHost, host)) &&
        (entryPort.empty() || entryPort == portText)) {
      return true;
    }
  }
  return false;
}

}  // namespace

Error httpError(HttpErrorCode code, std::string description) {
  return Error::withDescription(kHTTPRequestErrorDomain, code, std::move(description));
}

std::vector<std::string> parseConnectToList(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    std::string entry = std::string(
        trimAscii(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos)));
    if (!entry.empty()) out.push_back(entry);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

std::vector<std::string> connectToEntries() {
  ConnectToMap& map = AppContext::current().state<ConnectToMap>();
  std::lock_guard lock(map.mutex);
  if (!map.set) {
    map.set = true;
    if (const char* env = std::getenv("QIMU_CONNECT_TO")) map.entries = parseConnectToList(env);
  }
  return map.entries;
}

bool connectToRedirects(std::string_view host, int port) {
  return connectEntriesRedirect(connectToEntries(), host, port);
}

void setConnectToEntries(std::vector<std::string> entries) {
  ConnectToMap& map = AppContext::current().state<ConnectToMap>();
  std::lock_guard lock(map.mutex);
  map.set = true;
  map.entries = std::move(entries);
}

std::vector<std::string> resolveEntries() {
  ResolveMap& map = AppContext::current().state<ResolveMap>();
  std::lock_guard lock(map.mutex);
  return map.entries;
}

void setResolveEntries(std::vector<std::string> entries) {
  ResolveMap& map = AppContext::current().state<ResolveMap>();
  std::lock_guard lock(map.mutex);
  map.entries = std::move(entries);
}

struct CurlTransport::Impl {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::vector<uint64_t> cancels;
  std::map<uint64_t, std::unique_ptr<Transfer>> running;
  std::atomic<bool> stopping{false};
  // Set when the transport went away on the worker itself: the worker frees this at its end.
  std::atomic<bool> ownsItself{false};
  uint64_t nextId = 1;
  std::thread worker;

  void setUp(Transfer& t) {
    CURL* e = curl_easy_init();
    t.easy = e;
    t.urlText = t.request.url.withoutFragment().absoluteString();
    curl_easy_setopt(e, CURLOPT_URL, t.urlText.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // Time-out: the connection must be made, and data must keep coming, within the time.
    double timeout = t.request.timeoutSeconds > 0 ? t.request.timeoutSeconds : 10;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1.0, std::ceil(timeout))));
    // A server that trickles a byte now and then passes the low-speed test: the deadline ends
    // the exchange whatever the pace.
    if (t.request.deadlineSeconds > 0) {
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                       static_cast<long>(std::ceil(t.request.deadlineSeconds * 1000)));
    }
    if (t.request.maximumBodyBytes > 0) {
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(t.request.maximumBodyBytes));
    }
    // The body comes as the server sent it and is decoded at the end (decodeContent), for
    // every request (a server may compress what was not asked compressed): libcurl's own
    // decoding takes a compressed stream cut short for a whole one. The header asking for
    // compression goes only with a request that wants it.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, kDecodableContentEncodings);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    const std::vector<std::string>& connect = t.connectEntries;
    if (!connect.empty()) {
      for (const std::string& entry : connect)
        t.connectTo = curl_slist_append(t.connectTo, entry.c_str());
      curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connectTo);
      // Redirected hosts must not leave through a proxy of the environment.
      curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    } else {
      curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    }
    for (const std::string& entry : t.resolveEntries) t.resolve = curl_slist_append(t.resolve, entry.c_str());
    if (t.resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, t.resolve);
    // A host the connect-to map sends elsewhere is the site's, reached wherever the map sends it.
    if (t.request.publicAddressesOnly &&
        !connectEntriesRedirect(connect, t.request.url.host(), t.request.url.effectivePort())) {
      curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, openPublicSocket);
      curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
      curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, checkConnectedAddress);
      curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
      // A proxy would connect to the host itself: the address checked is the one reached.
      curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    }
    const std::string& m = t.request.method;
    // An empty body is given as "", never as a null pointer (which libcurl reads as "no
    // data given here, use the read callback").
    static const char kEmpty[] = "";
    const char* body =
        t.request.body.empty() ? kEmpty : reinterpret_cast<const char*>(t.request.body.data());
    if (m == "POST") {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(t.request.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
    } else if (m == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (m != "GET") {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
      if (!t.request.body.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
      }
    }
    bool hasExpect = false, hasAcceptEncoding = false;
    for (const auto& [name, value] : t.request.headers) {
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
      if (asciiEqualsIgnoringCase(name, "Expect")) hasExpect = true;
      if (asciiEqualsIgnoringCase(name, "Accept-Encoding")) hasAcceptEncoding = true;
    }
    if (!hasExpect) t.headers = curl_slist_append(t.headers, "Expect:");
    // An empty header takes curl's own out of the request.
    if (!t.request.acceptCompressed && !hasAcceptEncoding)
      t.headers = curl_slist_append(t.headers, "Accept-Encoding:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  }

  void finish(std::unique_ptr<Transfer> t, CURLcode code) {
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      t->response.status = static_cast<int>(status);
      const std::string coding = contentEncodingOf(t->response.headers);
      const DecodedLimit bound = decodedLimit(t->request, t->response.body.size());
      Result<Data> decoded = decodeContent(coding, std::move(t->response.body), bound.bytes);
      if (!decoded && bound.byExpansion && decoded.error().code == kHttpResponseTooLargeError) {
        decoded = httpError(kHttpResponseTooLargeError,
                            "The response decodes to more than " +
                                std::to_string(t->request.maximumExpansion) +
                                " times its size");
      }
      if (decoded) {
        t->response.body = std::move(*decoded);
      } else {
        t->response.error = decoded.error();
        t->response.status = 0;
        t->response.headers.clear();
        Data().swap(t->response.body);
      }
    } else {
      std::string detail = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
      if (t->bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        t->response.error = httpError(
            kHttpResponseTooLargeError,
            "The response is larger than the allowed " +
                std::to_string(t->request.maximumBodyBytes) + " bytes");
      } else if (code == CURLE_BAD_CONTENT_ENCODING) {
        t->response.error = httpError(kHttpUnreadableResponseError,
                                      "The response's content encoding cannot be decoded: " +
                                          detail);
      } else if (!t->refusedAddress.empty() &&
                 (code == CURLE_COULDNT_CONNECT || code == CURLE_ABORTED_BY_CALLBACK)) {
        t->response.error = httpError(
            kHttpConnectionFailureError,
            "Not connecting to " + t->refusedAddress + " for " + t->request.url.host() +
                ": what a post or a page names is fetched only from public addresses, never "
                "from this machine or the networks it is on");
      } else if (code == CURLE_OPERATION_TIMEDOUT) {
        t->response.error = httpError(kHttpRequestTimedOutError, "The request timed out");
      } else {
        t->response.error =
            httpError(kHttpConnectionFailureError, "A connection failure occurred: " + detail);
      }
      t->response.status = 0;
      t->response.headers.clear();
      Data().swap(t->response.body);
    }
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->observer->transportDone(std::move(t->response));
  }

  void run() {
    while (!stopping) {
      {
        std::unique_lock lock(mutex);
        for (uint64_t id : cancels) {
          auto it = running.find(id);
          if (it != running.end()) {
            curl_multi_remove_handle(multi, it->second->easy);
            curl_easy_cleanup(it->second->easy);
            running.erase(it);
          } else {
            std::erase_if(incoming,
                          [&](const std::unique_ptr<Transfer>& t) { return t->id == id; });
          }
        }
        cancels.clear();
        while (!incoming.empty()) {
          auto t = std::move(incoming.front());
          incoming.pop_front();
          setUp(*t);
          curl_multi_add_handle(multi, t->easy);
          running.emplace(t->id, std::move(t));
        }
      }
      int still = 0;
      curl_multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        CURLcode code = msg->data.result;
        std::unique_ptr<Transfer> t;
        {
          std::lock_guard lock(mutex);
          auto it = running.find(raw->id);
          if (it == running.end()) continue;
          t = std::move(it->second);
          running.erase(it);
        }
        finish(std::move(t), code);
      }
      // Asleep until a transfer's socket or one of libcurl's own time-outs (the poll shortens
      // its wait to them), or a start, a cancel or the end (curl_multi_wakeup) needs the
      // thread: an idle network does not wake.
      curl_multi_poll(multi, nullptr, 0, kNetworkThreadLongestSleepMilliseconds, nullptr);
    }
    // What was still to come ends as cancelled: its request lets go of itself (a request
    // holds itself until it has ended) and a caller waiting for it wakes.
    std::vector<std::unique_ptr<Transfer>> dropped;
    {
      std::lock_guard lock(mutex);
      for (auto& [id, t] : running) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        dropped.push_back(std::move(t));
      }
      running.clear();
      for (auto& t : incoming) dropped.push_back(std::move(t));
      incoming.clear();
    }
    for (auto& t : dropped) endAsCancelled(*t);
  }

  static void endAsCancelled(Transfer& t) {
    TransportResponse response;
    response.error = httpError(kHttpRequestCancelledError,
                               "The request was cancelled: its application context ended");
    t.observer->transportDone(std::move(response));
  }
};

CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->multi = curl_multi_init();
  impl_->worker = std::thread([impl = impl_.get()] {
    impl->run();
    if (impl->ownsItself) {
      curl_multi_cleanup(impl->multi);
      delete impl;
    }
  });
}

void CurlTransport::stop() {
  impl_->stopping = true;
  curl_multi_wakeup(impl_->multi);
  if (impl_->worker.joinable() && impl_->worker.get_id() != std::this_thread::get_id()) {
    impl_->worker.join();
  }
}

CurlTransport::~CurlTransport() {
  impl_->stopping = true;
  curl_multi_wakeup(impl_->multi);
  if (impl_->worker.get_id() == std::this_thread::get_id()) {
    // The last owner let go on the worker (a finished transfer's request held the transport):
    // the worker cannot wait for itself; it ends its loop and frees what it runs on.
    impl_->ownsItself = true;
    impl_->worker.detach();
    static_cast<void>(impl_.release());
    return;
  }
  if (impl_->worker.joinable()) impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

uint64_t CurlTransport::start(TransportRequest request,
                              std::shared_ptr<TransportObserver> observer) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->observer = std::move(observer);
  t->connectEntries = connectToEntries();
  t->resolveEntries = resolveEntries();
  uint64_t id;
  {
    std::lock_guard lock(impl_->mutex);
    id = impl_->nextId++;
    t->id = id;
    // A worker that has stopped takes nothing more (see stop).
    if (!impl_->stopping) impl_->incoming.push_back(std::move(t));
  }
  if (t) {
    Impl::endAsCancelled(*t);
  } else {
    curl_multi_wakeup(impl_->multi);
  }
  return id;
}

void CurlTransport::cancel(uint64_t id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->cancels.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

}  // namespace qimu
