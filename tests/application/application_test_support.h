/*
 * The fixture at the end owns one call log, and each double it registers holds a shared pointer to
 * that same log. Code that looks a class up by name in the registry therefore reaches a double,
 * whose logging methods append one line per call, so calls to different services stay in the order
 * they were made. A test normally registers the doubles, launches, acts, and then compares what
 * take() returns. SetUp installs only the network source, so a test that wants the doubles has to
 * register them itself.
 */
#pragma once
// What the application's tests share: a fresh process on a manual clock with a fake network,
// a scripted user for alerts, and doubles of the weather controller, the ad centre and the
// prompt centre that a test registers by class name, each writing its calls to one log.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/application_launcher.h"
#include "application/bbs_delegate.h"
#include "engine/app/ad_center_services.h"
#include "engine/app/app_prompt_center_services.h"
#include "engine/app/cal_weather_services.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/net/reachability.h"
#include "support/test_context.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu::testing {

using CallLog = std::vector<std::string>;

// An unset value and the string "nil" read the same in the log, while an empty string leaves the
// entry ending in a space.
inline std::string text(const std::optional<std::string>& value) {
  return value ? *value : "nil";
}

// The two methods that return values, defaultCityName and changeCurrentCityToItem, write nothing
// to the log; they answer no city and 1 whatever was set before.
class WeatherDouble : public Object, public CalWeatherServices {
 public:
  explicit WeatherDouble(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::string className() const override { return "CalWeather"; }
  void InitWeatherData() override { log_->push_back("CalWeather.InitWeatherData"); }
  void setIsOpenGPS(bool open) override {
    log_->push_back(std::string("CalWeather.setIsOpenGPS ") + (open ? "YES" : "NO"));
  }
  void willStart() override { log_->push_back("CalWeather.willStart"); }
  void updateAllCityWeather() override { log_->push_back("CalWeather.updateAllCityWeather"); }
  void willExit() override { log_->push_back("CalWeather.willExit"); }
  void ReleaseWeatherData() override { log_->push_back("CalWeather.ReleaseWeatherData"); }
  std::optional<std::string> defaultCityName() const override { return std::nullopt; }
  int changeCurrentCityToItem(const Value&) override { return 1; }

 private:
  std::shared_ptr<CallLog> log_;
};

// Setters go through put() so that their argument is logged too. Of the queries, isLoadNativeAds,
// nativeAdReady and getNativeAdForIndex leave no entry, so a test cannot tell from the log whether
// they were called.
class AdCenterDouble : public Object, public AdCenterServices {
 public:
  explicit AdCenterDouble(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::string className() const override { return "AdCenter"; }
  void setMGLicense(const std::optional<std::string>& key) override { put("setMGLicense", key); }
  void setCellAdsID(const std::optional<std::string>& key) override { put("setCellAdsID", key); }
  void setWebAdsID(const std::optional<std::string>& key) override { put("setWebAdsID", key); }
  void setGdtAppId(const std::optional<std::string>& id) override { put("setGdtAppId", id); }
  void setGdtCellAdsId(const std::optional<std::string>& id) override {
    put("setGdtCellAdsId", id);
  }
  void setGdtWebAdsId(const std::optional<std::string>& id) override {
    put("setGdtWebAdsId", id);
  }
  void setAppRootViewController(const std::shared_ptr<UIViewController>& c) override {
    // Only the class name is logged, so two controllers of one class give identical entries. A
    // null controller becomes an empty optional, which text() turns into "nil".
    put("setAppRootViewController", c ? c->className() : std::optional<std::string>());
  }
  void setRootViewController(const std::shared_ptr<UIViewController>& c) override {
    put("setRootViewController", c ? c->className() : std::optional<std::string>());
  }
  void initMoGoNativeAds() override { log_->push_back("AdCenter.initMoGoNativeAds"); }
  void load() override { log_->push_back("AdCenter.load"); }
  void startAdRequest() override { log_->push_back("AdCenter.startAdRequest"); }
  void releaseCenter() override { log_->push_back("AdCenter.releaseCenter"); }
  // The reader's calls; the application itself makes none of them.
  std::shared_ptr<UIView> getContainerView() override {
    log_->push_back("AdCenter.getContainerView");
    return nullptr;
  }
  bool isLoadAd() override {
    log_->push_back("AdCenter.isLoadAd");
    return false;
  }
  std::shared_ptr<GDTNativeAdExtendedServices> getGDTNativeAdsForType(int type) override {
    log_->push_back("AdCenter.getGDTNativeAdsForType " + std::to_string(type));
    return nullptr;
  }
  // The topic lists' calls; the application itself makes none of them.
  bool isLoadNativeAds() override { return false; }
  void loadNativeAds() override { log_->push_back("AdCenter.loadNativeAds"); }
  bool nativeAdReady() override { return false; }
  MGNativeAdItemPtr getNativeAdForIndex(long) override { return nullptr; }

 private:
  // For example, setGdtAppId with "abc" logs "AdCenter.setGdtAppId abc", and with no value
  // "AdCenter.setGdtAppId nil".
  void put(const std::string& call, const std::optional<std::string>& value) {
    log_->push_back("AdCenter." + call + " " + text(value));
  }
  std::shared_ptr<CallLog> log_;
};

class PromptCenterDouble : public Object, public AppPromptCenterServices {
 public:
  explicit PromptCenterDouble(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::string className() const override { return "AppPromptCenter"; }
  void start(const std::shared_ptr<UIViewController>& controller,
             const std::optional<std::string>& appID) override {
    // The parentheses are needed because + binds tighter than ?:. With a null controller and no ID
    // the entry is "AppPromptCenter.start nil nil".
    log_->push_back("AppPromptCenter.start " + (controller ? controller->className() : "nil") +
                    " " + text(appID));
  }
  void end() override { log_->push_back("AppPromptCenter.end"); }

 private:
  std::shared_ptr<CallLog> log_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Registers the three doubles under their classes' names (one object each, as the
  // libraries' shared objects are).
  void registerServiceDoubles() {
    auto& registry = ClassRegistry::shared();
    auto weather = std::make_shared<WeatherDouble>(log);
    auto ads = std::make_shared<AdCenterDouble>(log);
    auto prompts = std::make_shared<PromptCenterDouble>(log);
    // The lambda captures the shared pointer, so repeated calls return the same object, and the
    // double lives as long as the registry keeps the lambda.
    registry.registerClass("CalWeather", "", [weather] { return ObjectPtr(weather); });
    registry.registerClass("AdCenter", "", [ads] { return ObjectPtr(ads); });
    registry.registerClass("AppPromptCenter", "", [prompts] { return ObjectPtr(prompts); });
  }

  // The calls logged so far (the log starts again empty).
  CallLog take() {
    CallLog out = *log;
    // The vector is emptied in place because the doubles point to it; giving the fixture a new log
    // would leave them writing to the old one.
    log->clear();
    return out;
  }

  std::shared_ptr<BBSDelegate> launch() {
    auto delegate = ApplicationLauncher::launch();
    // EXPECT_TRUE records a failure but does not stop the test, so a null delegate is still
    // returned to the caller.
    EXPECT_TRUE(delegate);
    return delegate;
  }

  static std::optional<UIImage> picture() {
    // An opaque 8 by 8 context at scale 1 gives 8 by 8 pixels. The image has to be fetched before
    // the context is ended.
    UIGraphicsBeginImageContextWithOptions(CGSize{8, 8}, true, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
  }

  // Members are built in this order and destroyed in reverse, so the process context is set up
  // before the others and outlasts them.
  TestContext process;
  ScopedDeviceProfile device{DeviceProfile{}};
  std::shared_ptr<ScriptedReachabilitySource> network =
      std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  // This is initialised from user, so it must stay declared after it.
  ScopedAlertResponder answering{user};
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

  // A derived fixture that overrides SetUp must call this one, or the scripted network is not
  // installed.
  void SetUp() override { Reachability::setSource(network); }
};

}  // namespace qimu::testing
