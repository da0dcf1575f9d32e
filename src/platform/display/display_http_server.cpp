#include "platform/display/display_http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <limits>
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

// "/path?a=1&b=2" into the request's path and query; false when an escape is malformed.
bool splitTarget(std::string_view target, DisplayRequest& request) {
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

}  // namespace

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

struct DisplayHttpServerState {
  using Handler = DisplayHttpServer::Handler;
  using BodyLimit = DisplayHttpServer::BodyLimit;
  using Limits = DisplayHttpServer::Limits;

  Handler handler;
  BodyLimit bodyLimit;
  Limits limits;
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
  std::unique_ptr<tcp::acceptor> acceptor = std::make_unique<tcp::acceptor>(*io);
  std::thread thread;
  // The server's thread only.
  size_t connections = 0;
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
};

namespace {

// One browser's connection: requests one after another (kept alive), or one stream.
class DisplayConnection : public std::enable_shared_from_this<DisplayConnection> {
 public:
  using State = DisplayHttpServerState;

  DisplayConnection(tcp::socket socket, State& server, std::shared_ptr<State> shared)
      : stream_(std::move(socket)), server_(server), shared_(std::move(shared)),
        answerTimer_(stream_.get_executor()) {
    ++server_.connections;
  }
  ~DisplayConnection() {
    --server_.connections;
    if (streaming_) streaming_->disconnect();
  }

  void start() { readHead(); }

 private:
  void readHead() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headBytes));
    // The route's own limit is set once the head says which route it is.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(serverDuration(server_.limits.headSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, size_t) {
                              self->onHead(error);
                            });
  }

  void onHead(beast::error_code error) {
    if (error) {
      if (error == http::error::header_limit) return refuse(431);
      if (error == http::error::body_limit) return refuse(413);
      if (error != http::error::end_of_stream && error != beast::error::timeout) return refuse(400);
      return close();
    }
    const auto& head = parser_->get();
    const std::string_view target(head.target().data(), head.target().size());
    const std::string_view method(head.method_string().data(), head.method_string().size());
    const size_t limit = server_.bodyLimit(method, target.substr(0, target.find('?')));
    if (parser_->content_length() && *parser_->content_length() > limit) return refuse(413);
    parser_->body_limit(limit);
    if (parser_->is_done()) return onRequest();
    stream_.expires_after(serverDuration(server_.limits.bodySeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       if (error == http::error::body_limit) return self->refuse(413);
                       if (error) return self->close();
                       self->onRequest();
                     });
  }

  void onRequest() {
    stream_.expires_never();
    auto& message = parser_->get();
    DisplayRequest request;
    request.method = std::string(message.method_string());
    if (!splitTarget(std::string_view(message.target().data(), message.target().size()), request)) {
      return refuse(400);
    }
    for (const auto& field : message) {
      request.headers.emplace(asciiLowercase(std::string_view(field.name_string().data(), field.name_string().size())),
                              std::string(field.value()));
    }
    request.body = std::move(message.body());
    keepAlive_ = message.keep_alive();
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
  }

  void answer(uint64_t asked, DisplayResponse response) {
    if (asked != requests_ || answered_ == asked) return;
    answered_ = asked;
    answerTimer_.cancel();
    if (response.stream) return startStream(std::move(response));
    write(std::move(response), keepAlive_);
  }

  // After the answer: the next request (kept alive), or the end of the connection (when
  // `refused`, what the client still sends is read and dropped for a while first, so that it
  // hears the answer instead of a reset).
  void write(DisplayResponse response, bool keepAlive, bool refused = false) {
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->set(name, value);
    if (!response.contentType.empty()) message->set(http::field::content_type, response.contentType);
    message->body() = std::move(response.body);
    message->keep_alive(keepAlive);
    message->prepare_payload();
    stream_.expires_after(serverDuration(server_.limits.answerSeconds));
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keepAlive, refused](beast::error_code error, size_t) {
                        if (!error && refused) return self->drain();
                        if (error || !keepAlive) return self->close();
                        self->readHead();
                      });
  }

  void drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(serverDuration(server_.limits.headSeconds));
    stream_.async_read_some(asio::buffer(ignored_), [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) return self->close();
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
    watchForHangUp();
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

  void watchForHangUp() {
    stream_.socket().async_read_some(asio::buffer(ignored_),
                                     [self = shared_from_this()](beast::error_code error, size_t) {
                                       if (error) return self->close();
                                       self->watchForHangUp();
                                     });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    answerTimer_.cancel();
    if (streaming_) streaming_->disconnect();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  State& server_;
  std::shared_ptr<State> shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  asio::steady_timer answerTimer_;
  bool keepAlive_ = false;
  uint64_t requests_ = 0;
  uint64_t answered_ = 0;
  bool closed_ = false;
  // A stream's.
  std::shared_ptr<DisplayStream> streaming_;
  std::deque<std::string> outgoing_;
  size_t backlog_ = 0;
  bool writing_ = false;
  bool lastQueued_ = false;
  char ignored_[512];
};

}  // namespace

void DisplayHttpServerState::accept() {
  acceptor->async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!error) {
      if (connections >= limits.maxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<DisplayConnection>(std::move(socket), *this, self.lock())->start();
      }
    }
    accept();
  });
}

DisplayHttpServer::DisplayHttpServer(Handler handler, BodyLimit bodyLimit, Limits limits)
    : state_(std::make_shared<DisplayHttpServerState>()) {
  state_->handler = std::move(handler);
  state_->bodyLimit = std::move(bodyLimit);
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
  state_->accept();
  state_->thread = std::thread([state = state_.get()] { state->io->run(); });
}

void DisplayHttpServer::stop() {
  if (!state_->io) return;
  state_->io->stop();
  if (state_->thread.joinable()) state_->thread.join();
  // The connections go with the work that was waiting for them.
  state_->acceptor.reset();
  std::unique_ptr<asio::io_context> io;
  {
    std::lock_guard lock(state_->ioMutex);
    io = std::move(state_->io);
  }
  io.reset();
}

}  // namespace qimu
