// Arbitrary bytes as the body of an answer in a content encoding (the first byte picks gzip,
// deflate or one the transport does not know), fetched by the libcurl transport from a server
// of this process on loopback with a small body limit. The exchange fails, or its body, decoded,
// stays within the limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/data.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_transport.h"

namespace {

constexpr uint64_t kBodyLimit = 4096;

// One exchange's end, waited for.
class Waiter : public qimu::TransportObserver {
 public:
  void transportProgress(uint64_t, uint64_t, uint64_t, uint64_t) override {}
  void transportDone(qimu::TransportResponse response) override {
    std::lock_guard<std::mutex> lock(mutex_);
    response_ = std::move(response);
    done_.notify_all();
  }
  qimu::TransportResponse wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return response_.has_value(); });
    return std::move(*response_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<qimu::TransportResponse> response_;
};

int listener = -1;
int listenerPort = 0;

void openListener() {
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("loopback listener");
    std::abort();
  }
  listenerPort = ntohs(address.sin_port);
}

// Answers one connection with `head` and `body`, having read the request's head.
void answerOne(const std::string& head, const std::string& body) {
  // (A transport that never connects leaves the server to give up.)
  pollfd waiting{listener, POLLIN, 0};
  if (::poll(&waiting, 1, 10000) != 1) return;
  const int connection = ::accept(listener, nullptr, nullptr);
  if (connection < 0) return;
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  const std::string answer = head + body;
  size_t sent = 0;
  while (sent < answer.size()) {
    const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(connection);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  openListener();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr const char* kEncodings[] = {"gzip", "deflate", "x-unknown"};
  const std::string encoding = kEncodings[data[0] % 3];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: " +
                           encoding + "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  std::thread server([&] { answerOne(head, body); });

  static const auto transport = std::make_shared<qimu::CurlTransport>();
  qimu::TransportRequest request;
  request.url = *qimu::URL::parse("http://127.0.0.1:" + std::to_string(listenerPort) + "/answer");
  request.maximumBodyBytes = kBodyLimit;
  request.timeoutSeconds = 5;
  auto waiter = std::make_shared<Waiter>();
  transport->start(request, waiter);
  const qimu::TransportResponse response = waiter->wait();
  server.join();
  if (!response.error && response.body.size() > kBodyLimit) {
    std::fprintf(stderr, "An answer of %zu bytes passed the limit of %llu\n", response.body.size(),
                 static_cast<unsigned long long>(kBodyLimit));
    std::abort();
  }
  return 0;
}
