#pragma once
// Where the ad networks' answers come from. Every ad object (the mediation service's banner
// and native ads, the two native-ad networks) asks the current source on each load; the
// source answers with ad items or an error code, or not at all.
//
// Off by default (OffAdSource): no request leaves and no load is ever answered, so no ad
// shows. A person running the application may configure ads from a file (QIMU_ADS,
// FileAdSource). Tests install a ScriptedAdSource. Thread-safe.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace qimu {

// The kind of ad a load is for.
enum class AdNetwork { MediationBanner, MediationNative, MediationInterstitial, MediationSplash,
                       GDTNative, IMNative };

struct AdRequest {
  AdNetwork network = AdNetwork::MediationBanner;
  std::string appKey;
  std::string placementId;
  int count = 1;
  // The banner's ad type or the native ads' native type.
  int type = 0;
};

struct AdAnswer {
  // The items (each network reads its own keys); absent with no error means "no list".
  std::optional<Array> items;
  // A failure code instead of items.
  std::optional<int> errorCode;
  // Seconds on the main loop before the answer arrives.
  double afterSeconds = 0;
  // Delivered on a background thread, as some networks do; else on the main loop.
  bool fromBackgroundThread = false;
};

class AdSource {
 public:
  virtual ~AdSource() = default;
  // False for a source that never answers: the ad objects then make no request at all.
  virtual bool enabled() const = 0;
  // The answer to a load, or null (never answered).
  virtual std::shared_ptr<const AdAnswer> answer(const AdRequest& request) = 0;
  // A click on an item (its dictionary, with the click's parameters under "clickParams" when
  // the network passes some) was reported.
  virtual void clicked(AdNetwork network, const Dictionary& item) = 0;
};

class OffAdSource : public AdSource {
 public:
  bool enabled() const override { return false; }
  std::shared_ptr<const AdAnswer> answer(const AdRequest&) override { return nullptr; }
  void clicked(AdNetwork, const Dictionary&) override {}
};

// Answers scripted per network, in order; a load with no script left is never answered.
// Records every request and click.
class ScriptedAdSource : public AdSource {
 public:
  void script(AdNetwork network, AdAnswer answer);
  bool enabled() const override { return true; }
  std::shared_ptr<const AdAnswer> answer(const AdRequest& request) override;
  void clicked(AdNetwork network, const Dictionary& item) override;

  std::vector<AdRequest> requests() const;
  std::vector<std::pair<AdNetwork, Dictionary>> clicks() const;

 private:
  mutable std::mutex mutex_;
  std::map<AdNetwork, std::deque<std::shared_ptr<const AdAnswer>>> scripts_;
  std::vector<AdRequest> requests_;
  std::vector<std::pair<AdNetwork, Dictionary>> clicks_;
};

// The source every ad object asks (process-wide).
class AdSources {
 public:
  AdSources() = delete;
  static std::shared_ptr<AdSource> current();
  // Null: back to the default (off).
  static void setCurrent(std::shared_ptr<AdSource> source);
  // The source a process starts with: the file named by QIMU_ADS (file_ad_source.h), else
  // off. A file that cannot be used is logged, and ads stay off.
  static std::shared_ptr<AdSource> sourceFromEnvironment();
  // Asks the current source and runs `deliver` with its answer as the answer says: after its
  // delay on the main loop, or on a background thread. `target` identifies the asker for
  // cancelPending. Returns false when the source made no request.
  static bool load(const AdRequest& request, const void* target,
                   std::function<void(const AdAnswer&)> deliver);
  // Forgets the asker's answers still waiting on the main loop.
  static void cancelPending(const void* target);
};

}  // namespace qimu
