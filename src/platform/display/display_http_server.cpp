#include "platform/display/display_http_server.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/file.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::chrono::steady_clock::duration serverDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

bool splitDisplayTarget(std::string_view target, DisplayRequest& request) {
  const size_t question = target.find('?');
  auto path = percentDecoded(target.substr(0, question), false);
  if (!path) return false;
  request.path = std::move(*path);
  if (question == std::string_view::npos) return true;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    auto name = percentDecoded(pair.substr(0, eq), true);
    auto value = percentDecoded(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    if (!name || !value) return false;
    request.query.emplace(std::move(*name), std::move(*value));
  }
  return true;
}

size_t raiseOpenFileLimit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  return files.rlim_cur == RLIM_INFINITY ? std::numeric_limits<size_t>::max() : static_cast<size_t>(files.rlim_cur);
}

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
class DisplayConnection;
}  // namespace

struct DisplayHttpServerState {
  using Handler = DisplayHttpServer::Handler;
  using Admit = DisplayHttpServer::Admit;
  using Limits = DisplayHttpServer::Limits;

  Handler handler;
  Admit admit;
  Limits limits;
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
  std::unique_ptr<tcp::acceptor> acceptor = std::make_unique<tcp::acceptor>(*io);
  std::unique_ptr<asio::steady_timer> acceptPause = std::make_unique<asio::steady_timer>(*io);
  std::thread thread;
  // The server's thread only: the connections without an admitted request yet, oldest first,
  // and how many others there are.
  std::list<std::weak_ptr<DisplayConnection>> unkeyed;
  size_t keyed = 0;
  // The most connections without a credential (limits.maxUnkeyedConnections, fewer when
  // file handles are scarce).
  size_t unkeyedCap = 0;
  std::chrono::milliseconds acceptBackoff{0};
  int port = 0;
  std::weak_ptr<DisplayHttpServerState> self;

  // Runs `work` on the server's thread (any thread); nothing once the server stopped.
  std::mutex ioMutex;
  template <class F>
  void post(F&& work) {
    std::lock_guard lock(ioMutex);
    if (io) asio::post(*io, std::forward<F>(work));
  }

  void accept();
  // Closes the oldest connection without a credential, when it has been open at least
  // `minAge`; false when there is none.
  bool evictOldestUnkeyed(std::chrono::steady_clock::duration minAge = {});
};

namespace {

// One browser's connection: requests one after another (kept alive), or one stream.
class DisplayConnection : public std::enable_shared_from_this<DisplayConnection> {
 public:
  using State = DisplayHttpServerState;

  DisplayConnection(tcp::socket socket, State& server, std::shared_ptr<State> shared)
      : stream_(std::move(socket)), server_(server), shared_(std::move(shared)),
        answerTimer_(stream_.get_executor()) {}
  ~DisplayConnection() {
    leaveBudget();
    if (streaming_) streaming_->disconnect();
  }

  std::chrono::steady_clock::time_point opened() const { return opened_; }

  void start() {
    server_.unkeyed.push_back(weak_from_this());
    unkeyedAt_ = std::prev(server_.unkeyed.end());
    readHead();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    leaveBudget();
    answerTimer_.cancel();
    if (streaming_) streaming_->disconnect();
    if (awaiting_) awaiting_->cancel();
    awaiting_.reset();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

 private:
  // A connection whose request was admitted leaves the budget of those without a credential;
  // false when the admitted ones are all taken.
  bool promote() {
    if (keyed_) return true;
    if (server_.keyed >= server_.limits.maxConnections) return false;
    if (unkeyedAt_) server_.unkeyed.erase(*unkeyedAt_);
    unkeyedAt_.reset();
    keyed_ = true;
    ++server_.keyed;
    return true;
  }

  void leaveBudget() {
    if (unkeyedAt_) server_.unkeyed.erase(*unkeyedAt_);
    unkeyedAt_.reset();
    if (keyed_) --server_.keyed;
    keyed_ = false;
  }

  void readHead() {
    head_.emplace();
    head_->header_limit(static_cast<std::uint32_t>(server_.limits.headBytes));
    // The route's own limit is applied once the head is admitted.
    head_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(serverDuration(keyed_ ? server_.limits.keepAliveSeconds : server_.limits.headSeconds));
    http::async_read_header(stream_, buffer_, *head_,
                            [self = shared_from_this()](beast::error_code error, size_t) {
                              self->onHead(error);
                            });
  }

  void onHead(beast::error_code error) {
    if (error) {
      if (error == http::error::header_limit) return refuse(431);
      if (error != http::error::end_of_stream && error != beast::error::timeout &&
          error != asio::error::operation_aborted) {
        return refuse(400);
      }
      return close();
    }
    const auto& head = head_->get();
    DisplayRequest request;
    request.method = std::string(head.method_string());
    if (!splitDisplayTarget(std::string_view(head.target().data(), head.target().size()), request)) {
      return refuse(400);
    }
    for (const auto& field : head) {
      // A second Host would let a request name us first and somebody else after.
      if (field.name() == http::field::host && request.hasHeader("host")) return refuse(400);
      request.headers.emplace(asciiLowercase(std::string_view(field.name_string().data(), field.name_string().size())),
                              std::string(field.value()));
    }
    keepAlive_ = head.keep_alive();
    DisplayAdmission admission = server_.admit(request);
    if (admission.refusal) {
      if (admission.refusalAnswer) return write(std::move(*admission.refusalAnswer), false, true);
      return refuse(admission.refusal);
    }
    if (!promote()) return refuse(503);
    if (head_->content_length() && *head_->content_length() > admission.bodyLimit) return refuse(413);
    pending_ = std::move(request);
    if (head_->is_done()) {
      head_.reset();
      return onRequest();
    }
    stream_.expires_after(serverDuration(server_.limits.bodySeconds));
    if (!admission.bodyFile.empty()) return readBodyToFile(admission);
    text_.emplace(std::move(*head_));
    head_.reset();
    text_->body_limit(admission.bodyLimit);
    http::async_read(stream_, buffer_, *text_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error == http::error::body_limit) return self->refuse(413);
      if (error) return self->close();
      self->pending_.body = std::move(self->text_->get().body());
      self->text_.reset();
      self->onRequest();
    });
  }

  // The body goes to a new file as it comes (only the parser's buffer is held); the file is
  // removed again unless the request is answered with it taken.
  void readBodyToFile(const DisplayAdmission& admission) {
    const std::string& path = admission.bodyFile;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return refuse(500);
    pending_.bodyFile = std::make_shared<DisplayBodyFile>(path, admission.bodyFileHold);
    beast::file file;
    file.native_handle(fd);
    file_.emplace(std::move(*head_));
    head_.reset();
    beast::error_code failed;
    file_->get().body().reset(std::move(file), failed);
    if (failed) return refuse(500);
    file_->body_limit(admission.bodyLimit);
    http::async_read(stream_, buffer_, *file_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error == http::error::body_limit) return self->refuse(413);
      if (error) return self->close();
      self->file_->get().body().close();
      self->file_.reset();
      self->onRequest();
    });
  }

  void onRequest() {
    stream_.expires_never();
    DisplayRequest request = std::move(pending_);
    pending_ = DisplayRequest();
    awaiting_ = request.cancellation;
    const uint64_t asked = ++requests_;
    answerTimer_.expires_after(serverDuration(server_.limits.answerSeconds));
    answerTimer_.async_wait([self = shared_from_this(), asked](beast::error_code error) {
      if (!error) self->answer(asked, DisplayResponse::json(503, "{\"error\":\"the application did not answer\"}"));
    });
    DisplayReply reply([weak = weak_from_this(), shared = shared_, asked](DisplayResponse response) {
      shared->post([weak, asked, response = std::move(response)]() mutable {
        if (auto self = weak.lock()) self->answer(asked, std::move(response));
      });
    });
    server_.handler(request, std::move(reply));
    // The answer comes through the server's queue, so never before this: until it does, the
    // socket is watched for the browser going away.
    watch();
  }

  void answer(uint64_t asked, DisplayResponse response) {
    if (closed_ || asked != requests_ || answered_ == asked) return;
    answered_ = asked;
    awaiting_.reset();
    answerTimer_.cancel();
    if (response.stream) return startStream(std::move(response));
    // The watch ends (its read completes, cancelled) before the next request is read.
    beast::error_code ignored;
    stream_.socket().cancel(ignored);
    write(std::move(response), keepAlive_);
  }

  // After the answer: the next request (kept alive), or the end of the connection (when
  // `refused`, what the client still sends is read and dropped for a while first, so that it
  // hears the answer instead of a reset).
  void write(DisplayResponse response, bool keepAlive, bool refused = false) {
    if (response.sharedBody) {
      // Bytes shared with whoever made them (a fetched picture): written from where they are.
      auto message = std::make_shared<http::response<http::span_body<const char>>>();
      const SharedData bytes = std::move(response.sharedBody);
      message->body() = {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
      return send(std::move(message), std::move(response), keepAlive, refused, bytes);
    }
    auto message = std::make_shared<http::response<http::string_body>>();
    message->body() = std::move(response.body);
    send(std::move(message), std::move(response), keepAlive, refused, nullptr);
  }

  // `held` is kept until the message is written (the bytes a span body points at).
  template <class Message>
  void send(std::shared_ptr<Message> message, DisplayResponse response, bool keepAlive, bool refused,
            SharedData held) {
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->set(name, value);
    if (!response.contentType.empty()) message->set(http::field::content_type, response.contentType);
    message->keep_alive(keepAlive);
    message->prepare_payload();
    stream_.expires_after(serverDuration(server_.limits.answerSeconds));
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, held = std::move(held), keepAlive,
                       refused](beast::error_code error, size_t) {
                        if (!error && refused) return self->drain();
                        if (error || !keepAlive) return self->close();
                        if (self->watching_) {
                          self->headAfterWatch_ = true;
                        } else {
                          self->readHead();
                        }
                      });
  }

  // Reads and drops what the client still sends, until it stops, `headSeconds` passed since
  // the refusal, or `drainBytes` were dropped: a sender that goes on is not worth more.
  void drain() {
    if (!draining_) {
      draining_ = true;
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      stream_.expires_after(serverDuration(server_.limits.headSeconds));
    }
    stream_.async_read_some(asio::buffer(ignored_), [self = shared_from_this()](beast::error_code error, size_t got) {
      self->drained_ += got;
      if (error || self->drained_ >= self->server_.limits.drainBytes) return self->close();
      self->drain();
    });
  }

  // An answer of the server's own (the request was not read through): the connection ends.
  void refuse(int status) {
    DisplayResponse response = DisplayResponse::text(status, "The request was refused.\n");
    write(std::move(response), false, true);
  }

  // The head, then each text as the stream sends it; the connection ends with the stream.
  // The socket is read meanwhile only to notice the browser going away.
  void startStream(DisplayResponse response) {
    stream_.expires_never();
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " OK\r\n";
    if (!response.contentType.empty()) head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    streaming_ = response.stream;
    queue(std::move(head), false);
    streaming_->connect([weak = weak_from_this(), shared = shared_](std::string text, bool last) {
      shared->post([weak, text = std::move(text), last]() mutable {
        if (auto self = weak.lock()) self->queue(std::move(text), last);
      });
    });
    if (!watching_) watch();
  }

  void queue(std::string text, bool last) {
    if (closed_) return;
    backlog_ += text.size();
    if (backlog_ > server_.limits.streamBacklog) return close();
    if (!text.empty()) outgoing_.push_back(std::move(text));
    lastQueued_ = lastQueued_ || last;
    if (!writing_) writeNext();
  }

  void writeNext() {
    if (outgoing_.empty()) {
      if (lastQueued_) close();
      return;
    }
    writing_ = true;
    asio::async_write(stream_.socket(), asio::buffer(outgoing_.front()),
                      [self = shared_from_this()](beast::error_code error, size_t written) {
                        self->writing_ = false;
                        if (error) return self->close();
                        self->backlog_ -= written;
                        self->outgoing_.pop_front();
                        self->writeNext();
                      });
  }

  // Reads while an answer is awaited (or a stream runs) only to notice the browser going away:
  // then the request is cancelled and the connection ends. What the browser sends meanwhile
  // is kept for its next request (up to a head's size).
  void watch() {
    if (closed_ || buffer_.size() >= server_.limits.headBytes) return;
    watching_ = true;
    stream_.socket().async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code error, size_t got) {
      self->watching_ = false;
      if (error == asio::error::operation_aborted) {
        if (self->headAfterWatch_) {
          self->headAfterWatch_ = false;
          self->readHead();
        }
        return;
      }
      if (error) return self->close();
      self->buffer_.commit(got);
      // (A stream's browser has nothing more to ask.)
      if (self->streaming_) self->buffer_.consume(self->buffer_.size());
      if (self->headAfterWatch_) {
        self->headAfterWatch_ = false;
        return self->readHead();
      }
      if (self->awaiting_ || self->streaming_) self->watch();
    });
  }

  beast::tcp_stream stream_;
  State& server_;
  std::shared_ptr<State> shared_;
  beast::flat_buffer buffer_;
  // The request being read: its head, then its body as text or into a file.
  std::optional<http::request_parser<http::empty_body>> head_;
  std::optional<http::request_parser<http::string_body>> text_;
  std::optional<http::request_parser<http::file_body>> file_;
  DisplayRequest pending_;
  // Its place in the budget of connections without a credential, until one is admitted.
  std::optional<std::list<std::weak_ptr<DisplayConnection>>::iterator> unkeyedAt_;
  bool keyed_ = false;
  const std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
  asio::steady_timer answerTimer_;
  // The request whose answer is awaited.
  std::shared_ptr<DisplayCancellation> awaiting_;
  bool watching_ = false;
  bool headAfterWatch_ = false;
  bool keepAlive_ = false;
  uint64_t requests_ = 0;
  uint64_t answered_ = 0;
  bool closed_ = false;
  bool draining_ = false;
  size_t drained_ = 0;
  // A stream's.
  std::shared_ptr<DisplayStream> streaming_;
  std::deque<std::string> outgoing_;
  size_t backlog_ = 0;
  bool writing_ = false;
  bool lastQueued_ = false;
  char ignored_[4096];
};

// Errors of accept() that say the process (or the system) has no handle for one more
// connection: the connection stays queued, and an accept at once would fail again.
bool isOutOfHandles(const beast::error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
         error == asio::error::no_memory ||
         (error.category() == asio::error::get_system_category() && error.value() == ENFILE);
}

}  // namespace

bool DisplayHttpServerState::evictOldestUnkeyed(std::chrono::steady_clock::duration minAge) {
  while (!unkeyed.empty()) {
    auto oldest = unkeyed.front().lock();
    if (!oldest) {
      unkeyed.pop_front();
      continue;
    }
    if (std::chrono::steady_clock::now() - oldest->opened() < minAge) return false;
    oldest->close();
    return true;
  }
  return false;
}

void DisplayHttpServerState::accept() {
  acceptor->async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (isOutOfHandles(error)) {
      // The oldest connection without a credential makes room (one that had a second to show
      // its request: not one that is about to), and accepting waits a moment (longer while
      // nothing could be closed): a queued connection is not a busy loop.
      const bool evicted = evictOldestUnkeyed(std::chrono::seconds(1));
      using std::chrono::milliseconds;
      acceptBackoff = evicted ? milliseconds(10) : std::min(milliseconds(500), std::max(milliseconds(20), acceptBackoff * 2));
      acceptPause->expires_after(acceptBackoff);
      acceptPause->async_wait([this](beast::error_code waited) {
        if (!waited) accept();
      });
      return;
    }
    if (!error) {
      acceptBackoff = std::chrono::milliseconds(0);
      if (unkeyed.size() >= unkeyedCap) evictOldestUnkeyed();
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<DisplayConnection>(std::move(socket), *this, self.lock())->start();
    }
    accept();
  });
}

DisplayHttpServer::DisplayHttpServer(Handler handler, Admit admit, Limits limits)
    : state_(std::make_shared<DisplayHttpServerState>()) {
  state_->handler = std::move(handler);
  state_->admit = std::move(admit);
  state_->limits = limits;
  state_->self = state_;
}

DisplayHttpServer::~DisplayHttpServer() {
  stop();
}

bool DisplayHttpServer::listen(const std::string& address, int port, std::string* error) {
  beast::error_code failed;
  const auto ip = asio::ip::make_address(address, failed);
  tcp::acceptor& acceptor = *state_->acceptor;
  if (!failed) acceptor.open(ip.is_v6() ? tcp::v6() : tcp::v4(), failed);
  if (!failed) acceptor.set_option(asio::socket_base::reuse_address(true), failed);
  if (!failed) acceptor.bind(tcp::endpoint(ip, static_cast<unsigned short>(port)), failed);
  if (!failed) acceptor.listen(asio::socket_base::max_listen_connections, failed);
  if (failed) {
    if (error) *error = failed.message();
    beast::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  state_->port = acceptor.local_endpoint().port();
  return true;
}

int DisplayHttpServer::port() const {
  return state_->port;
}

void DisplayHttpServer::start() {
  if (state_->thread.joinable() || !state_->acceptor->is_open()) return;
  // A quarter of the file handles at most for connections without a credential.
  rlimit files{};
  size_t cap = state_->limits.maxUnkeyedConnections;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    cap = std::min(cap, std::max<size_t>(1, static_cast<size_t>(files.rlim_cur / 4)));
  }
  state_->unkeyedCap = cap;
  state_->accept();
  state_->thread = std::thread([state = state_.get()] { state->io->run(); });
}

void DisplayHttpServer::stop() {
  if (!state_->io) return;
  state_->io->stop();
  if (state_->thread.joinable()) state_->thread.join();
  // The connections go with the work that was waiting for them.
  state_->acceptor.reset();
  state_->acceptPause.reset();
  std::unique_ptr<asio::io_context> io;
  {
    std::lock_guard lock(state_->ioMutex);
    io = std::move(state_->io);
  }
  io.reset();
}

}  // namespace qimu
