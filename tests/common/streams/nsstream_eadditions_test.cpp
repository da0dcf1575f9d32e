/*
 * Exercises getStreamsToHostNamed over real loopback sockets, with a small echo server on its own
 * thread as the peer. The tests cover a round trip, a request for one stream only, a refused
 * connection and arguments that break the preconditions. A refused connection still returns true
 * and hands over a stream that carries the error, while a broken precondition returns false,
 * leaves the pointers empty and logs the condition. Streams are declared after the server they
 * talk to, so they are destroyed before it waits for its thread.
 */
#include "common/streams/nsstream_eadditions.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/foundation/log.h"

namespace qimu {
namespace {

// A loopback listener on a free port that accepts one connection and answers each received
// chunk with "echo:" and the chunk, until the peer ends its output.
class EchoServer {
 public:
  EchoServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which lets the system pick a free one; getsockname reads the
    // choice back.
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Listening has already begun, so a client can connect as soon as the constructor returns,
    // even before accept runs.
    thread_ = std::thread([this] {
      const int peer = ::accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      char buf[256];
      ssize_t n;
      while ((n = ::recv(peer, buf, sizeof buf, 0)) > 0) {
        const std::string reply = "echo:" + std::string(buf, static_cast<size_t>(n));
        ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      ::close(peer);
    });
  }
  ~EchoServer() {
    ::shutdown(fd_, SHUT_RDWR);
    // The shutdown above is for a thread still waiting in accept. A thread with a connection
    // leaves its loop only when recv returns 0 or fails, so the join waits for the client's side
    // to end. The descriptor is closed after the join because the thread uses it.
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

std::string readAll(SocketInputStream& in) {
  std::string out;
  uint8_t buf[64];
  long n;
  // Both the end of the stream (0) and an error (negative) stop the loop, so the caller gets
  // whatever arrived before either.
  while ((n = in.read(buf, sizeof buf)) > 0)
    out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  return out;
}

TEST(NSStreamEAdditionsTest, OpensAConnectedPairOnLoopback) {
  EchoServer server;
  std::shared_ptr<SocketInputStream> in;
  std::shared_ptr<SocketOutputStream> out;
  ASSERT_TRUE(getStreamsToHostNamed("127.0.0.1", server.port(), &in, &out));
  ASSERT_TRUE(in && out);
  EXPECT_FALSE(in->streamError().has_value());
  const std::string ping = "ping";
  EXPECT_EQ(out->write(reinterpret_cast<const uint8_t*>(ping.data()), ping.size()), 4);
  out->close();
  EXPECT_EQ(out->write(reinterpret_cast<const uint8_t*>(ping.data()), ping.size()), -1);
  // Closing the output ended the server's receive loop, after which it closes its socket; that
  // lets this read reach the end instead of waiting. The input must still work after the output is
  // closed.
  EXPECT_EQ(readAll(*in), "echo:ping");
  in->close();
  uint8_t byte;
  EXPECT_EQ(in->read(&byte, 1), -1);
}

TEST(NSStreamEAdditionsTest, GivesOnlyTheStreamsAskedFor) {
  EchoServer server;
  std::shared_ptr<SocketOutputStream> out;
  ASSERT_TRUE(getStreamsToHostNamed("localhost", server.port(), nullptr, &out));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->write(reinterpret_cast<const uint8_t*>("x"), 1), 1);
}

TEST(NSStreamEAdditionsTest, RefusedConnectionGivesStreamsInError) {
  int port;
  {
    EchoServer closed;  // a port that was free a moment ago and is now closed
    port = closed.port();
    std::shared_ptr<SocketOutputStream> out;
    ASSERT_TRUE(getStreamsToHostNamed("127.0.0.1", port, nullptr, &out));
  }
  std::shared_ptr<SocketInputStream> in;
  ASSERT_TRUE(getStreamsToHostNamed("127.0.0.1", port, &in, nullptr));
  ASSERT_TRUE(in);
  ASSERT_TRUE(in->streamError().has_value());
  uint8_t byte;
  EXPECT_EQ(in->read(&byte, 1), -1);
}

TEST(NSStreamEAdditionsTest, ViolatedPreconditionsAreNamedAndCreateNothing) {
  struct Case {
    const char* host;
    int port;
    bool wantIn;
    bool wantOut;
    const char* condition;
  };
  // Each row breaks one condition and keeps the others valid; 0 and 65536 lie just outside the
  // accepted range of 1 to 65535.
  const Case cases[] = {
      {nullptr, 80, true, true, "hostName != nil"},
      {"127.0.0.1", 0, true, true, "(port > 0) && (port < 65536)"},
      {"127.0.0.1", 65536, true, false, "(port > 0) && (port < 65536)"},
      {"127.0.0.1", -5, false, true, "(port > 0) && (port < 65536)"},
      {"127.0.0.1", 80, false, false, "(inputStreamPtr != NULL) || (outputStreamPtr != NULL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    LogCapture log;
    std::shared_ptr<SocketInputStream> in;
    std::shared_ptr<SocketOutputStream> out;
    EXPECT_FALSE(getStreamsToHostNamed(c.host, c.port, c.wantIn ? &in : nullptr,
                                       c.wantOut ? &out : nullptr));
    EXPECT_FALSE(in);
    EXPECT_FALSE(out);
    EXPECT_TRUE(log.contains(c.condition));
  }
}

}  // namespace
}  // namespace qimu
