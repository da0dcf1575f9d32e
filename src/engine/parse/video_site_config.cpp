/*
 * Keeps one video-site configuration per application context as a constant object behind a shared
 * pointer. Readers copy the pointer under the mutex and then read without it. A change builds a
 * new object and swaps the pointer, so a snapshot already handed out keeps its values.
 */
#include "engine/parse/video_site_config.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

// The context's configuration, first read from the environment.
struct StoredConfig {
  StoredConfig() {
    VideoSiteConfig initial;
    if (const char* value = std::getenv("QIMU_VIDEO_LOOKUPS")) {
      std::string_view text(value);
      // The match is exact: "Off" or an empty value leaves look-ups on.
      if (text == "0" || text == "off" || text == "OFF" || text == "false") {
        initial.lookupsEnabled = false;
      }
    }
    config = std::make_shared<const VideoSiteConfig>(std::move(initial));
  }
  std::mutex mutex;
  std::shared_ptr<const VideoSiteConfig> config;
};

std::mutex& configMutex() {
  return AppContext::current().state<StoredConfig>().mutex;
}

std::shared_ptr<const VideoSiteConfig>& storedConfig() {
  return AppContext::current().state<StoredConfig>().config;
}

}  // namespace

VideoSiteConfig videoSiteConfig() { return *sharedVideoSiteConfig(); }

std::shared_ptr<const VideoSiteConfig> sharedVideoSiteConfig() {
  std::lock_guard lock(configMutex());
  return storedConfig();
}

void setVideoSiteConfig(VideoSiteConfig config) {
  // Built before locking, so readers do not wait for the allocation.
  auto replacement = std::make_shared<const VideoSiteConfig>(std::move(config));
  std::lock_guard lock(configMutex());
  storedConfig() = std::move(replacement);
}

ScopedVideoSiteConfig::ScopedVideoSiteConfig(VideoSiteConfig config) : previous_(videoSiteConfig()) {
  setVideoSiteConfig(std::move(config));
}

// Nested scopes must end in reverse order, because each puts back the whole configuration it
// found.
ScopedVideoSiteConfig::~ScopedVideoSiteConfig() { setVideoSiteConfig(std::move(previous_)); }

}  // namespace qimu
