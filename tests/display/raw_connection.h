#pragma once
// A connection to the display that sends what it is given and nothing more (an idle browser
// tab's spare connection, a client sending a byte now and then, a request whose body never
// comes), and reads an answer as it comes.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace qimu::testing {

class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  bool send(std::string_view text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  // One answer: its head and as much body as its Content-Length says; nothing when the
  // server closed the connection first or nothing came within `seconds` (a failure's
  // deadline: an answer that comes is taken at once).
  std::optional<std::string> answer(double seconds = 20) {
    const auto deadline = deadlineAfter(seconds);
    while (true) {
      const size_t headEnd = received_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const size_t bodyLength = contentLength(std::string_view(received_).substr(0, headEnd));
        if (received_.size() >= headEnd + 4 + bodyLength) {
          std::string whole = received_.substr(0, headEnd + 4 + bodyLength);
          received_.erase(0, whole.size());
          return whole;
        }
      }
      if (!readSome(deadline)) return std::nullopt;
    }
  }
  // Whether the server closed the connection (within `seconds`); what came before is dropped.
  bool closedByServer(double seconds = 20) {
    const auto deadline = deadlineAfter(seconds);
    while (readSome(deadline)) received_.clear();
    return closed_;
  }
  // The status of an answer ("HTTP/1.1 403 ..." -> 403); 0 for none.
  static int statusOf(const std::optional<std::string>& answer) {
    if (!answer || answer->size() < 12 || !answer->starts_with("HTTP/1.1 ")) return 0;
    return std::atoi(answer->c_str() + 9);
  }

 private:
  static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }
  static size_t contentLength(std::string_view head) {
    for (std::string_view name : {"\r\nContent-Length: ", "\r\ncontent-length: "}) {
      const size_t at = head.find(name);
      if (at != std::string_view::npos) return std::strtoull(head.data() + at + name.size(), nullptr, 10);
    }
    return 0;
  }
  // False when the connection ended or the deadline passed.
  bool readSome(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buffer, static_cast<size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

}  // namespace qimu::testing
