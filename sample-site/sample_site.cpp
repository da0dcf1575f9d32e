// The server of sample_site.h on cpp-httplib: one catch-all handler per method that records
// the request and hands it to the scripted routes, the built-in endpoints or the static pages.
#include "sample-site/sample_site.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fnmatch.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/ascii_text.h"
#include "sample-site/builtin_endpoints.h"
#include "sample-site/static_pages.h"

#ifndef QIMU_SAMPLE_SITE_PAGES_DIR
#error "QIMU_SAMPLE_SITE_PAGES_DIR must name the pages folder"
#endif

namespace qimu::sample {

namespace {

struct Route {
  std::string method, host, path;
  Handler handler;
};

// Headers httplib adds on its own for the peer's addresses; the client never sent them.
bool isServerAddedHeader(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

// "Bbs.Example.com:8080" -> "bbs.example.com"; "[::1]:80" -> "[::1]".
std::string hostWithoutPort(std::string_view value) {
  std::string_view name = value;
  if (!name.empty() && name.front() == '[') {
    size_t close = name.find(']');
    name = close == std::string_view::npos ? name : name.substr(0, close + 1);
  } else if (size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    name = name.substr(0, colon);
  }
  return asciiLowercase(name);
}

void applyResponse(const Response& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.headers.emplace(name, value);
  if (from.contentType.empty()) {
    to.body = from.body;
  } else {
    to.set_content(from.body, from.contentType);
  }
}

// The local port of a socket; 0 when it is not an internet socket.
int localPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return 0;
}

// Ends the reading side of every connection the server accepted on `port`. A server thread
// waiting for the next request of an idle keep-alive connection then sees the end of it at
// once instead of waiting for the keep-alive time-out; a thread still answering a request
// finishes writing its answer.
void endConnectionsOn(int port) {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (!end || *end != '\0' || fd < 0 || fd == dirfd(fds)) continue;
    const int socketFd = static_cast<int>(fd);
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(socketFd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
      continue;
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // Accepted connections only: the server's own port on our side, and a peer.
    if (localPort(socketFd) != port ||
        getpeername(socketFd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
      continue;
    }
    shutdown(socketFd, SHUT_RD);
  }
  closedir(fds);
}

}  // namespace

std::string defaultPagesDir() {
  return QIMU_SAMPLE_SITE_PAGES_DIR;
}

struct SampleSite::Impl {
  Impl(std::string pagesDir, std::string storeDir)
      : pages(std::move(pagesDir)), storeDir(std::move(storeDir)) {}

  void serve(const httplib::Request& in, httplib::Response& out, std::string body,
             std::vector<FormPart> parts);
  std::optional<Response> scripted(const RecordedRequest& request, std::string_view path);
  Response filtered(std::string_view host, std::string_view path, std::string_view query,
                    Response page);
  void wait(std::chrono::milliseconds duration);

  StaticPages pages;

  mutable std::mutex mutex;  // guards log, routes, filters and observer
  std::vector<RecordedRequest> log;
  std::vector<Route> routes;
  std::vector<PageFilter> filters;
  std::function<void(const RecordedRequest&)> observer;

  std::mutex handlerMutex;  // scripted handlers run one at a time

  const std::string storeDir;
  // Recursive: making one state object may ask for another (the store).
  std::recursive_mutex stateMutex;
  std::map<std::type_index, std::shared_ptr<void>> states;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;

  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  std::atomic<int> port{0};
};

void SampleSite::Impl::serve(const httplib::Request& in, httplib::Response& out, std::string body,
                             std::vector<FormPart> parts) {
  RecordedRequest request;
  request.method = in.method;
  request.host = hostWithoutPort(in.get_header_value("Host"));
  std::string_view target = in.target;
  size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  for (const auto& [name, value] : in.headers) {
    if (!isServerAddedHeader(name)) request.headers.emplace_back(name, value);
  }
  request.body = std::move(body);
  request.parts = std::move(parts);

  std::function<void(const RecordedRequest&)> observe;
  {
    std::lock_guard lock(mutex);
    log.push_back(request);
    observe = observer;
  }
  if (observe) observe(request);

  // httplib has already decoded the path; routes and pages are matched against that form.
  const std::string& path = in.path;
  std::optional<Response> response = scripted(request, path);
  if (!response) {
    response = builtinResponse(request, path, [this](std::chrono::milliseconds d) { wait(d); });
  }
  if (!response && (request.method == "GET" || request.method == "HEAD")) {
    response = filtered(request.host, path, request.query,
                        pages.page(request.host, path, request.query));
  }
  applyResponse(response ? *response : Response::text(404, "Not Found"), out);
}

Response SampleSite::Impl::filtered(std::string_view host, std::string_view path,
                                   std::string_view query, Response page) {
  if (page.status != 200) return page;
  std::vector<PageFilter> all;
  {
    std::lock_guard lock(mutex);
    all = filters;
  }
  for (const PageFilter& filter : all) filter(host, path, query, page);
  return page;
}

std::optional<Response> SampleSite::Impl::scripted(const RecordedRequest& request,
                                                   std::string_view path) {
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const std::string decodedPath(path);
  Handler handler;
  {
    std::lock_guard lock(mutex);
    for (bool anyHost : {false, true}) {
      for (const auto& route : routes) {
        if (route.host.empty() != anyHost) continue;
        if (!anyHost && route.host != request.host) continue;
        if (route.method != method) continue;
        if (fnmatch(route.path.c_str(), decodedPath.c_str(), FNM_PATHNAME) != 0) continue;
        handler = route.handler;
        break;
      }
      if (handler) break;
    }
  }
  if (!handler) return std::nullopt;
  std::lock_guard lock(handlerMutex);
  try {
    return handler(request);
  } catch (const std::exception& e) {
    return Response::text(500, std::string("handler failed: ") + e.what());
  } catch (...) {
    return Response::text(500, "handler failed");
  }
}

void SampleSite::Impl::wait(std::chrono::milliseconds duration) {
  std::unique_lock lock(stopMutex);
  stopSignal.wait_for(lock, duration, [this] { return stopping; });
}

SampleSite::SampleSite(std::string pagesDir, std::string storeDir)
    : impl_(std::make_unique<Impl>(std::move(pagesDir), std::move(storeDir))) {}

SampleSite::~SampleSite() {
  stop();
}

bool SampleSite::start(int port) {
  Impl& site = *impl_;
  if (site.server || port < 0 || port > 65535) return false;

  auto server = std::make_unique<httplib::Server>();
  // An idle keep-alive connection holds a server thread until it times out, and stop() waits
  // for every thread: keep that wait short.
  server->set_keep_alive_timeout(1);
  // One request a connection: httplib waits for a connection's next request by polling it for
  // 10 ms and sleeping 1 ms, over and over, a thread woken about 90 times a second for every
  // idle connection until its keep-alive time-out (a quarter of the application's CPU while it
  // turns pages); a fresh loopback connection costs far less.
  server->set_keep_alive_max_count(1);
  // httplib writes an answer's headers and body separately: without TCP_NODELAY the body
  // waits for the client's delayed acknowledgement of the headers (about 40 ms a page).
  // Accepted connections inherit the option from the listening socket.
  server->set_tcp_nodelay(true);
  // Only SO_REUSEADDR: httplib's default adds SO_REUSEPORT, which would let two sites share a
  // port without either noticing.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });

  Impl* impl = &site;
  auto plain = [impl](const httplib::Request& in, httplib::Response& out) {
    impl->serve(in, out, in.body, {});
  };
  auto withContent = [impl](const httplib::Request& in, httplib::Response& out,
                            const httplib::ContentReader& reader) {
    std::string body;
    std::vector<FormPart> parts;
    bool ok;
    if (in.is_multipart_form_data()) {
      ok = reader(
          [&](const httplib::MultipartFormData& header) {
            parts.push_back({header.name, header.filename, header.content_type, {}});
            return true;
          },
          [&](const char* data, size_t size) {
            if (!parts.empty()) parts.back().content.append(data, size);
            return true;
          });
    } else {
      ok = reader([&](const char* data, size_t size) {
        body.append(data, size);
        return true;
      });
    }
    if (!ok) {
      out.status = 400;
      out.set_content("Unreadable body", "text/plain; charset=UTF-8");
      return;
    }
    impl->serve(in, out, std::move(body), std::move(parts));
  };
  const std::string any = ".*";
  server->Get(any, plain);
  server->Options(any, plain);
  server->Post(any, httplib::Server::HandlerWithContentReader(withContent));
  server->Put(any, httplib::Server::HandlerWithContentReader(withContent));
  server->Patch(any, httplib::Server::HandlerWithContentReader(withContent));
  server->Delete(any, httplib::Server::HandlerWithContentReader(withContent));

  int bound = 0;
  if (port == 0) {
    bound = server->bind_to_any_port("127.0.0.1");
  } else if (server->bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  if (bound <= 0) return false;

  {
    std::lock_guard lock(site.stopMutex);
    site.stopping = false;
  }
  site.listenEnded = false;
  httplib::Server* raw = server.get();
  site.thread = std::thread([impl, raw] {
    // A client that hangs up while we write must not kill the process: the server's threads
    // (started from this one, so they inherit the mask) get EPIPE instead of SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    raw->listen_after_bind();
    impl->listenEnded = true;
  });
  while (!raw->is_running() && !site.listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  site.server = std::move(server);
  if (!site.server->is_running()) {
    stop();
    return false;
  }
  site.port = bound;
  return true;
}

int SampleSite::port() const {
  return impl_->port;
}

void SampleSite::stop() {
  Impl& site = *impl_;
  if (!site.server) return;
  {
    std::lock_guard lock(site.stopMutex);
    site.stopping = true;
  }
  site.stopSignal.notify_all();
  site.server->stop();
  // No new connection comes now; idle ones end instead of holding stop() for a second.
  endConnectionsOn(site.port);
  if (site.thread.joinable()) site.thread.join();
  site.server.reset();
  site.port = 0;
}

std::vector<RecordedRequest> SampleSite::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

void SampleSite::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
}

void SampleSite::setRequestObserver(std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

std::string SampleSite::connectToSpec() const {
  return "::127.0.0.1:" + std::to_string(impl_->port.load());
}

void SampleSite::route(std::string method, std::string host, std::string path, Handler handler) {
  for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  host = asciiLowercase(host);
  std::lock_guard lock(impl_->mutex);
  impl_->routes.push_back(
      {std::move(method), std::move(host), std::move(path), std::move(handler)});
}

Response SampleSite::staticPage(std::string_view host, std::string_view path,
                                std::string_view query) const {
  return impl_->filtered(host, path, query, impl_->pages.page(host, path, query));
}

Response SampleSite::filteredPage(std::string_view host, std::string_view path,
                                  std::string_view query, Response page) const {
  return impl_->filtered(host, path, query, std::move(page));
}

std::string SampleSite::pagesDir() const { return impl_->pages.root().string(); }

std::string SampleSite::storeDir() const { return impl_->storeDir; }

std::shared_ptr<void> SampleSite::stateOf(std::type_index type,
                                          const std::function<std::shared_ptr<void>()>& make) {
  std::lock_guard lock(impl_->stateMutex);
  auto found = impl_->states.find(type);
  if (found == impl_->states.end()) found = impl_->states.emplace(type, make()).first;
  return found->second;
}

void SampleSite::addPageFilter(PageFilter filter) {
  std::lock_guard lock(impl_->mutex);
  impl_->filters.push_back(std::move(filter));
}

}  // namespace qimu::sample
