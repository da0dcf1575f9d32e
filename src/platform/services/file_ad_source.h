#pragma once
// Ads from a file the person configured (QIMU_ADS=<path>): nothing is asked of any network.
// The file is JSON, an object whose keys name the kinds of ad ("MediationBanner",
// "MediationNative", "MediationInterstitial", "MediationSplash", "GDTNative", "IMNative"),
// each with a list of ad items in that network's own keys ("title", "desc", "imageUrl",
// "iconUrl", "linkUrl", "pname" for the mediation service's; "title", "desc", "img" for the
// native networks'). A load is answered on the main loop with as many items as it asked for,
// taken in turn from the list (so reloads rotate the ads); a kind the file does not list is
// never answered, as when ads are off. Clicks are recorded in the outbox ("ad"). Thread-safe.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/result.h"
#include "platform/services/ad_source.h"

namespace qimu {

class FileAdSource : public AdSource {
 public:
  // The source of the file; why not when it cannot be read or holds no list of ads.
  static Result<std::shared_ptr<FileAdSource>> fromFile(const std::string& path);
  // The name of a kind of ad in the file.
  static std::string networkName(AdNetwork network);

  bool enabled() const override { return true; }
  std::shared_ptr<const AdAnswer> answer(const AdRequest& request) override;
  void clicked(AdNetwork network, const Dictionary& item) override;

 private:
  std::mutex mutex_;
  std::map<AdNetwork, Array> items_;
  std::map<AdNetwork, size_t> next_;
};

}  // namespace qimu
