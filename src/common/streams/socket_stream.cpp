/*
 * Connects a TCP socket and moves bytes over it through two stream objects. connectSocket resolves
 * the host, tries the addresses in turn and returns a SocketConnection even on failure, then with
 * descriptor -1 and an error. Both streams hold that connection, so they share its descriptor and
 * its error, while each keeps its own closed_ flag.
 */
#include "common/streams/socket_stream.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/foundation/file_manager.h"

namespace qimu {

// Owns the descriptor and closes it when the last shared pointer goes. fd_ never changes after
// construction and is read without a lock; error_ can be set by either stream and is guarded by
// the mutex.
class SocketConnection {
 public:
  SocketConnection(int fd, std::optional<Error> error) : fd_(fd), error_(std::move(error)) {}
  ~SocketConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  SocketConnection(const SocketConnection&) = delete;
  SocketConnection& operator=(const SocketConnection&) = delete;

  int fd() const { return fd_; }
  std::optional<Error> error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  // A later failure replaces an earlier one. Once set, the error is not cleared, so the connection
  // stays failed.
  void fail(const char* what, int code) {
    std::lock_guard lock(mutex_);
    error_ = Error::withDescription(kPosixErrorDomain, code,
                                    std::string(what) + ": " + std::strerror(code));
  }
  // Ends one direction and leaves the descriptor open, since the other stream may still be using
  // it.
  void shutdownHalf(int how) {
    if (fd_ >= 0) ::shutdown(fd_, how);
  }

 private:
  const int fd_;
  mutable std::mutex mutex_;
  std::optional<Error> error_;
};

std::shared_ptr<SocketConnection> connectSocket(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int gai = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (gai != 0) {
    return std::make_shared<SocketConnection>(
        -1, Error::withDescription("kCFStreamErrorDomainNetDB", gai,
                                   "Cannot resolve " + host + ": " + ::gai_strerror(gai)));
  }
  // Holds the reason of the latest failed address: if the first times out and the second refuses,
  // the refusal is reported.
  int lastErrno = ECONNREFUSED;
  int fd = -1;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    int rc;
    do {
      rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) break;
    // errno is saved before close, which may overwrite it.
    lastErrno = errno;
    ::close(fd);
    // Without this reset, a failure on the last address would leave a closed descriptor that
    // passes for a connected one below.
    fd = -1;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    return std::make_shared<SocketConnection>(
        -1, Error::withDescription(
                kPosixErrorDomain, lastErrno,
                "Cannot connect to " + host + ":" + service + ": " + std::strerror(lastErrno)));
  }
  return std::make_shared<SocketConnection>(fd, std::nullopt);
}

SocketInputStream::SocketInputStream(std::shared_ptr<SocketConnection> connection)
    : connection_(std::move(connection)) {}

SocketInputStream::~SocketInputStream() = default;

long SocketInputStream::read(uint8_t* buffer, size_t maxLength) {
  // The error is shared, so a failed write also makes later reads return -1.
  if (closed_ || !connection_ || connection_->fd() < 0 || connection_->error()) return -1;
  // This 0 looks the same as the end of the stream, so callers should pass a buffer with room when
  // they test for the end.
  if (!buffer || maxLength == 0) return 0;
  ssize_t n;
  do {
    n = ::recv(connection_->fd(), buffer, maxLength, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    connection_->fail("read", errno);
    return -1;
  }
  return static_cast<long>(n);
}

void SocketInputStream::close() {
  if (closed_) return;
  closed_ = true;
  if (connection_) connection_->shutdownHalf(SHUT_RD);
}

std::optional<Error> SocketInputStream::streamError() const {
  return connection_ ? connection_->error() : std::nullopt;
}

SocketOutputStream::SocketOutputStream(std::shared_ptr<SocketConnection> connection)
    : connection_(std::move(connection)) {}

SocketOutputStream::~SocketOutputStream() = default;

// One send may take part of the data: if 600 of 1000 bytes are accepted, 600 is returned and the
// caller must call again from buffer + 600.
long SocketOutputStream::write(const uint8_t* buffer, size_t length) {
  if (closed_ || !connection_ || connection_->fd() < 0 || connection_->error()) return -1;
  if (!buffer || length == 0) return 0;
  ssize_t n;
  do {
    // No SIGPIPE when the peer has gone: the write fails instead.
    n = ::send(connection_->fd(), buffer, length, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    connection_->fail("write", errno);
    return -1;
  }
  return static_cast<long>(n);
}

void SocketOutputStream::close() {
  if (closed_) return;
  // Set before the shutdown, so a second close does nothing and later writes return -1; the input
  // stream can still read.
  closed_ = true;
  if (connection_) connection_->shutdownHalf(SHUT_WR);
}

std::optional<Error> SocketOutputStream::streamError() const {
  return connection_ ? connection_->error() : std::nullopt;
}

}  // namespace qimu
