#pragma once
// What the ads tests share: a fresh application context (temporary home, manual clock, fake
// transport) on a phone of 750 x 1334 pixels, a scripted ad source, and the ad items the
// networks answer with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/services/ad_source.h"
#include "platform/ui/ui_device.h"
#include "support/settle_main_loop.h"

namespace qimu::ads_test {

inline Dictionary mediationItem(const std::string& title, Dictionary extra = {}) {
  Dictionary item{{"title", Value(title)}, {"linkUrl", Value("http://ads.example.com/" + title)}};
  for (const auto& [key, value] : extra.entries()) item.set(key, value);
  return item;
}

inline AdAnswer itemsAnswer(Array items, bool background = false) {
  AdAnswer answer;
  answer.items = std::move(items);
  answer.fromBackgroundThread = background;
  return answer;
}

// Records the names (and number objects) of the notifications posted while it lives.
class NotificationLog {
 public:
  explicit NotificationLog(std::vector<std::string> names) {
    for (const std::string& name : names) {
      NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                      [this](const Notification& n) {
                                                        std::string line = n.name;
                                                        if (n.object.isNumber())
                                                          line += " " + n.object.description();
                                                        lines.push_back(line);
                                                      });
    }
  }
  ~NotificationLog() { NotificationCenter::defaultCenter().removeObserver(this); }
  std::vector<std::string> lines;
};

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    UIDevice::setCurrent(DeviceProfile{});
    AdSources::setCurrent(source);
  }
  ~AdsTest() override { AdSources::setCurrent(nullptr); }

  void settle(double seconds) { settleMainLoop(*context.clock(), seconds); }
  void runUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(RunLoop::main().runUntil(done, 10));
  }

  TestContext context;
  std::shared_ptr<ScriptedAdSource> source = std::make_shared<ScriptedAdSource>();
};

}  // namespace qimu::ads_test
