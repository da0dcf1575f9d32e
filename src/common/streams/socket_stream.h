#pragma once
// A pair of byte streams over one connected TCP socket: SocketInputStream reads what the peer
// sends, SocketOutputStream writes to it. close() ends one direction; the socket itself closes
// when both streams are gone (dropping a stream without close() sends the peer nothing).
// Reads and writes block; a failed connection leaves both streams in error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"

namespace qimu {

class SocketConnection;

class SocketInputStream {
 public:
  explicit SocketInputStream(std::shared_ptr<SocketConnection> connection);
  ~SocketInputStream();
  SocketInputStream(const SocketInputStream&) = delete;
  SocketInputStream& operator=(const SocketInputStream&) = delete;

  // Reads up to maxLength bytes: the count read, 0 at the end of the stream, -1 on error
  // (streamError() tells) or after close.
  long read(uint8_t* buffer, size_t maxLength);
  // Stops reading; the socket closes once the output stream is closed too.
  void close();
  std::optional<Error> streamError() const;

 private:
  std::shared_ptr<SocketConnection> connection_;
  bool closed_ = false;
};

class SocketOutputStream {
 public:
  explicit SocketOutputStream(std::shared_ptr<SocketConnection> connection);
  ~SocketOutputStream();
  SocketOutputStream(const SocketOutputStream&) = delete;
  SocketOutputStream& operator=(const SocketOutputStream&) = delete;

  // Writes up to length bytes: the count written, -1 on error (streamError() tells) or after
  // close.
  long write(const uint8_t* buffer, size_t length);
  // Ends the output (the peer reads the end of the stream).
  void close();
  std::optional<Error> streamError() const;

 private:
  std::shared_ptr<SocketConnection> connection_;
  bool closed_ = false;
};

// Connects a TCP socket to host:port (any address the name resolves to, in order) and answers
// the connection both streams share; a connection that failed carries its error.
std::shared_ptr<SocketConnection> connectSocket(const std::string& host, int port);

}  // namespace qimu
