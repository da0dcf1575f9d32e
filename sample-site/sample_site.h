#pragma once
// A small web site on loopback for end-to-end tests and the demo. One server answers for every
// site host (hosts.h) by the Host header: scripted handlers first (registered by method, host
// and path), then the built-in test endpoints (/slow, /redirect, /set-cookie, /echo,
// /ajax/ping), then static pages from pages/<host>/<path>. Every request is recorded.
// See sample-site/README.md.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace qimu::sample {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data body.
struct FormPart {
  std::string name, filename, contentType, content;
};

// A request as the site received it.
struct RecordedRequest {
  std::string method;  // "GET", "HEAD", "POST" ...
  std::string host;    // Host header, lower case, without the port
  std::string path;    // as sent, percent escapes kept
  std::string query;   // as sent, without the '?'
  std::string body;    // raw bytes; multipart bodies arrive in `parts` instead
  HeaderList headers;  // as sent (sorted by name)
  std::vector<FormPart> parts;

  // First value of a header, name compared without case; "" when absent.
  std::string header(std::string_view name) const;
  // A parameter of the query or, failing that, of a URL-encoded form body; percent escapes
  // and '+' decoded to raw bytes (a GBK form stays GBK).
  std::optional<std::string> param(std::string_view name) const;
  // A cookie from the Cookie header(s).
  std::optional<std::string> cookie(std::string_view name) const;
};

// The request on one line for a log: control bytes escaped, long bodies cut.
std::string describe(const RecordedRequest& request);

// What a handler answers.
struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=UTF-8";  // "" sends no Content-Type
  std::string body;
  HeaderList headers;  // extra headers; a name may repeat (several Set-Cookie)

  static Response text(int status, std::string body);
  static Response json(std::string body);
};

using Handler = std::function<Response(const RecordedRequest&)>;
// Rewrites a static page before it is served: host, decoded path, raw query, the page.
using PageFilter =
    std::function<void(std::string_view, std::string_view, std::string_view, Response&)>;

// The pages folder of the source tree.
std::string defaultPagesDir();

class SampleSite {
 public:
  // `storeDir` is the folder where the site keeps what its members post and join across its
  // restarts (site_store.h); "" keeps it in memory only, for as long as the site lives.
  explicit SampleSite(std::string pagesDir = defaultPagesDir(), std::string storeDir = {});
  ~SampleSite();
  SampleSite(const SampleSite&) = delete;
  SampleSite& operator=(const SampleSite&) = delete;

  // Listens on 127.0.0.1 (port 0: a free port) and serves on its own threads. False when the
  // port cannot be bound or the site is already running.
  bool start(int port = 0);
  int port() const;  // 0 when not running
  // Stops serving; requests in flight (a /slow wait) are cut short. Also done by the destructor.
  void stop();

  std::vector<RecordedRequest> requests() const;
  void clearRequests();
  // Called on a server thread for every request as it arrives (the program prints them).
  void setRequestObserver(std::function<void(const RecordedRequest&)> observer);

  // "::127.0.0.1:PORT": the connect-to rule (libcurl CONNECT_TO, QIMU_CONNECT_TO) that sends
  // every host's connections to this site.
  std::string connectToSpec() const;

  // A scripted endpoint. `method` is "GET", "POST" ... (a GET route also answers HEAD);
  // `host` "" matches any host; `path` is matched against the decoded path and may hold
  // glob wildcards ('*' stays within one path segment). Routes for the request's own host are
  // tried before any-host routes, each in the order registered. Handlers run one at a time,
  // so the state they share needs no lock of its own.
  void route(std::string method, std::string host, std::string path, Handler handler);

  // The static page for host, decoded path and raw query, as the site would serve it (404 when
  // missing; the query picks a page as pages/query-pages.txt says): lets a scripted handler
  // answer with a page of its choice.
  Response staticPage(std::string_view host, std::string_view path,
                      std::string_view query = {}) const;
  // The folder the static pages come from.
  std::string pagesDir() const;
  // The folder of the site's stored state; "" when it keeps none.
  std::string storeDir() const;

  // The site's one object of type T, made as `T(site)` on first use and kept as long as the
  // site: state that several endpoint files share (the members, the posted topics). Safe on
  // any thread; T guards what its users change.
  template <typename T>
  T& state() {
    return *std::static_pointer_cast<T>(
        stateOf(typeid(T), [this] { return std::shared_ptr<void>(std::make_shared<T>(*this)); }));
  }

  // Every static page a found file answers (also through staticPage) passes the filters, in
  // the order added, on the server thread that serves it: lets the site's state show in its
  // pages (the replies posted to a thread).
  void addPageFilter(PageFilter filter);
  // A page a handler made itself, through the same filters (a generated thread's page shows
  // the replies posted to it like a stored one).
  Response filteredPage(std::string_view host, std::string_view path, std::string_view query,
                        Response page) const;

 private:
  std::shared_ptr<void> stateOf(std::type_index type, const std::function<std::shared_ptr<void>()>& make);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qimu::sample
