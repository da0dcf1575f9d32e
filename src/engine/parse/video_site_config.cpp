#include "engine/parse/video_site_config.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace qimu {
namespace {

std::mutex& configMutex() {
  static std::mutex mutex;
  return mutex;
}

VideoSiteConfig& storedConfig() {
  static VideoSiteConfig config = [] {
    VideoSiteConfig initial;
    if (const char* value = std::getenv("QIMU_VIDEO_LOOKUPS")) {
      std::string_view text(value);
      if (text == "0" || text == "off" || text == "OFF" || text == "false") {
        initial.lookupsEnabled = false;
      }
    }
    return initial;
  }();
  return config;
}

}  // namespace

VideoSiteConfig videoSiteConfig() {
  std::lock_guard lock(configMutex());
  return storedConfig();
}

void setVideoSiteConfig(VideoSiteConfig config) {
  std::lock_guard lock(configMutex());
  storedConfig() = std::move(config);
}

ScopedVideoSiteConfig::ScopedVideoSiteConfig(VideoSiteConfig config) : previous_(videoSiteConfig()) {
  setVideoSiteConfig(std::move(config));
}

ScopedVideoSiteConfig::~ScopedVideoSiteConfig() { setVideoSiteConfig(std::move(previous_)); }

}  // namespace qimu
