#pragma once
// Tests: a fresh application context in one line, with a temporary home, a manual clock and
// a transport (a FakeTransport, or the real one sent to the sample site), for the lifetime of
// the object.
//
//     TestContext context;                                        // fake transport
//     TestContext context{TestContext::sampleSite(site.connectToSpec())};
//
// restart() is a new process on the same home: a fresh context (user defaults, settings,
// stores, cookies and the rest read again), with the same clock and transport.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "support/fake_transport.h"

namespace qimu {

class TestContext {
 public:
  struct Options {
    // A manual clock (time moves only when the test advances it); else the system clock.
    bool manualClock = true;
    // Connect-to rules ("::127.0.0.1:PORT"): the real transport, sent there. Unset: a
    // FakeTransport.
    std::optional<std::string> connectTo;
  };
  // The sample site's set-up: the real transport sent to it, on the system clock.
  static Options sampleSite(std::string connectToSpec) {
    return Options{.manualClock = false, .connectTo = std::move(connectToSpec)};
  }

  TestContext() : TestContext(Options{}) {}
  explicit TestContext(Options options);
  ~TestContext();
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  void restart();

  const std::string& homePath() const { return home_.path(); }
  AppContext& context() { return home_.context(); }
  // The manual clock (null with the system clock).
  const std::shared_ptr<ManualClock>& clock() const { return clock_; }
  // The fake transport (null with the sample site's).
  const std::shared_ptr<FakeTransport>& transport() const { return transport_; }

 private:
  void install();
  Options options_;
  ScopedTestHome home_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<FakeTransport> transport_;
};

}  // namespace qimu
