/*
 * Makes the clock and transport once and installs them as current, then again whenever restart()
 * has renewed the home, so the pointers a test holds stay good across restarts.
 */
#include "support/test_context.h"

#include "platform/net/curl_transport.h"

namespace qimu {

TestContext::TestContext(Options options) : options_(std::move(options)) {
  if (options_.manualClock) clock_ = std::make_shared<ManualClock>();
  if (!options_.connectTo) transport_ = std::make_shared<FakeTransport>();
  install();
}

TestContext::~TestContext() = default;

void TestContext::install() {
  if (clock_) Clock::setCurrent(clock_);
  if (transport_) HttpTransport::setCurrent(transport_);
  if (options_.connectTo) setConnectToEntries(parseConnectToList(*options_.connectTo));
}

void TestContext::restart() {
  home_.restart();
  install();
}

}  // namespace qimu
