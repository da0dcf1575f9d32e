#pragma once
// Shared fixture of the network tests: a fresh application context with a throw-away home
// folder and a FakeTransport installed as its transport.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/http_request.h"
#include "support/fake_transport.h"

namespace qimu::test {

// The bytes compressed with zlib's `windowBits` (15 + 16 gzip, 15 zlib, -15 raw deflate).
inline std::string zlibCompressed(const std::string& plain, int windowBits) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, plain.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Records every callback a request makes, in order.
class RecordingDelegate : public HttpRequestDelegate {
 public:
  void requestStarted(HttpRequest&) override { events.push_back("started"); }
  void requestFinished(HttpRequest&) override { events.push_back("finished"); }
  void requestFailed(HttpRequest& r) override {
    events.push_back("failed");
    failedCode = r.error() ? r.error()->code : -1;
  }
  void requestReceivedBytes(HttpRequest&, uint64_t received, uint64_t) override {
    lastReceived = received;
  }
  bool ended() const {
    for (const auto& e : events) {
      if (e == "finished" || e == "failed") return true;
    }
    return false;
  }
  std::vector<std::string> events;
  long failedCode = 0;
  uint64_t lastReceived = 0;
};

class FakeNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
  }
  void TearDown() override { RunLoop::main().runPending(); }
  static URL url(const std::string& text) { return *URL::parse(text); }
  static bool runUntil(const std::function<bool()>& pred, double seconds = 5) {
    return RunLoop::main().runUntil(pred, seconds);
  }
  std::shared_ptr<HttpRequest> get(const std::string& text) {
    return HttpRequest::requestWithURL(url(text));
  }
  // Starts the request and runs the main loop until its delegate heard the end.
  void runToEnd(const std::shared_ptr<HttpRequest>& request,
                const std::shared_ptr<RecordingDelegate>& delegate) {
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> fake;
};

}  // namespace qimu::test
