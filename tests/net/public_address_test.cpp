// Requests for what a post or a page names connect only to public addresses: the address the
// connection reaches is checked, on every hop, against services of this machine on loopback
// (one on 127.0.0.1, one on [::1]) that a name or a redirect leads to.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net_test_support.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_request.h"

namespace qimu {
namespace {

using test::RecordingDelegate;

// A service on a loopback address that counts what reaches its /secret.
class LoopbackService {
 public:
  explicit LoopbackService(const char* address, int keepAliveRequests = 1) {
    server.Get("/secret", [this](const httplib::Request&, httplib::Response& res) {
      ++secretsServed;
      res.set_content("secret", "text/plain");
    });
    server.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("picture", "image/gif");
    });
    server.Get(R"(/to/(.+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect(std::string("http://") + std::string(req.matches[1]));
    });
    server.set_keep_alive_max_count(keepAliveRequests);
    port = server.bind_to_any_port(address);
    if (port <= 0) return;
    thread = std::thread([this] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~LoopbackService() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  bool running() const { return port > 0 && server.is_running(); }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> secretsServed{0};
};

class PublicAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpTransport::setCurrent(nullptr);
    ASSERT_TRUE(v4.running()) << "no service on 127.0.0.1";
    ASSERT_TRUE(v6.running()) << "no service on [::1]";
    // The site's host on loopback, as the sample site is reached; a name of the poster's
    // that resolves to this machine.
    setConnectToEntries({"bbs.example.com:80:127.0.0.1:" + std::to_string(v4.port)});
    setResolveEntries({"rebind.example.net:" + std::to_string(v4.port) + ":127.0.0.1"});
  }
  void TearDown() override {
    setConnectToEntries({});
    setResolveEntries({});
    RunLoop::main().runPending();
  }
  std::shared_ptr<HttpRequest> fetch(const std::string& address, bool publicOnly) {
    auto request = HttpRequest::requestWithURL(*URL::parse(address));
    request->setPublicAddressesOnly(publicOnly);
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return delegate->ended(); }, 20)) << address;
    return request;
  }

  LoopbackService v4{"127.0.0.1"};
  LoopbackService v6{"::1"};
};

// A name that resolves to this machine, and a redirect from the site's host to 127.0.0.1,
// [::1] or localhost, reach the service only for a request that may go anywhere; one for a
// post's resource is refused before it connects, naming the address, while the site's own
// host, mapped to loopback, is fetched.
TEST_F(PublicAddressTest, APostsResourceNeverReachesThisMachineByNameOrByRedirect) {
  const std::string v4Port = std::to_string(v4.port), v6Port = std::to_string(v6.port);
  struct Case {
    std::string address;
    const char* refused;
  } cases[] = {
      {"http://rebind.example.net:" + v4Port + "/secret", "127.0.0.1"},
      {"http://bbs.example.com/to/127.0.0.1:" + v4Port + "/secret", "127.0.0.1"},
      {"http://bbs.example.com/to/[::1]:" + v6Port + "/secret", "::1"},
      // Both of its addresses are refused; the message names the last.
      {"http://bbs.example.com/to/localhost:" + v6Port + "/secret", ""},
      {"http://bbs.example.com/to/rebind.example.net:" + v4Port + "/secret", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto refused = fetch(c.address, true);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code, kHttpConnectionFailureError);
    const std::string message = refused->error()->localizedDescription();
    EXPECT_NE(message.find(std::string("Not connecting to ") + c.refused), std::string::npos) << message;
    EXPECT_EQ(refused->responseStatusCode(), 0);
  }
  EXPECT_EQ(v4.secretsServed + v6.secretsServed, 0);

  auto site = fetch("http://bbs.example.com/picture", true);
  EXPECT_FALSE(site->error());
  EXPECT_EQ(site->responseString(), "picture");

  // The same addresses are reached by a request that may go anywhere.
  for (const Case& c : cases) EXPECT_FALSE(fetch(c.address, false)->error()) << c.address;
  EXPECT_EQ(v4.secretsServed + v6.secretsServed, static_cast<int>(std::size(cases)));
}

// A connection to the name kept open from an earlier exchange (which no socket check saw) is
// not used for a post's resource.
TEST_F(PublicAddressTest, AConnectionKeptFromAnEarlierExchangeIsCheckedToo) {
  LoopbackService keeping("127.0.0.1", 2);
  ASSERT_TRUE(keeping.running());
  const std::string address = "http://kept.example.net:" + std::to_string(keeping.port) + "/secret";
  setResolveEntries({"kept.example.net:" + std::to_string(keeping.port) + ":127.0.0.1"});
  EXPECT_FALSE(fetch(address, false)->error());
  auto refused = fetch(address, true);
  ASSERT_TRUE(refused->error());
  EXPECT_NE(refused->error()->localizedDescription().find("Not connecting to 127.0.0.1"), std::string::npos)
      << refused->error()->localizedDescription();
  EXPECT_EQ(keeping.secretsServed, 1);
}

}  // namespace
}  // namespace qimu
