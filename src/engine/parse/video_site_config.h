#pragma once
// Where the content rewriting finds the video sites: the host fragments that pick out each
// site's embeds in a post, the hosts of their stream addresses and of their look-up services,
// Tudou's application key, and whether look-ups are made at all.
//
// A look-up is a synchronous HTTP request made while a page is parsed, so it has a short
// time-out (5 s) and can be switched off: with `lookupsEnabled` false, embeds that need one
// are left as they are (embeds whose stream address is built from their own address still
// get their video element). The environment variable QIMU_VIDEO_LOOKUPS set to "0" or "off"
// switches them off for a whole run.
//
// The defaults are names under example.com; tests and the application install their own.
// Any thread may read or replace the configuration.
#include <memory>
#include <string>

namespace qimu {

struct VideoSiteConfig {
  // Youku: embeds whose "src" contains "youku", object parameters whose value contains the
  // domain; stream addresses on the stream host.
  std::string youkuDomain = "youku.example.com";
  std::string youkuStreamHost = "pl.youku.example.com";
  // Sohu: embeds whose "src" contains the share-player host; look-up and streams on the video
  // host.
  std::string sohuPlayerHost = "share.vrs.sohu.example.com";
  std::string sohuVideoHost = "hot.vrs.sohu.example.com";
  // Tudou: embeds whose "src" contains "tudou"; look-up on the API host, streams on the stream
  // host.
  std::string tudouApiHost = "api.tudou.example.com";
  std::string tudouStreamHost = "vr.tudou.example.com";
  std::string tudouAppKey = "qimuk";
  // 56: embeds whose "src" contains the domain, `embed` elements holding the player host.
  std::string wo56Domain = "56.example.com";
  std::string wo56PlayerHost = "player.56.example.com";
  std::string wo56StreamHost = "vxml.56.example.com";
  // PPS: embeds whose "src" contains the domain; the play-address service and the host of its
  // play-information answers.
  std::string ppsDomain = "pps.example.com";
  std::string ppsPlayHost = "dp.pps.example.com";
  std::string ppsInfoHost = "info.pps.example.com";
  // Ku6: embeds whose "src" contains the domain; look-up on the video host.
  std::string ku6Domain = "ku6.example.com";
  std::string ku6VideoHost = "v.ku6.example.com";
  // Tencent Video: embeds whose "src" contains the video host; the address service.
  std::string tencentVideoHost = "v.qq.example.com";
  std::string tencentAddressHost = "vv.video.qq.example.com";
  // YouTube embed frames.
  std::string youtubeEmbedHost = "www.youtube.example.com";

  bool lookupsEnabled = true;
  double lookupTimeoutSeconds = 5;
};

// The configuration in force (a copy). The first call reads QIMU_VIDEO_LOOKUPS.
VideoSiteConfig videoSiteConfig();
// The same, shared: a snapshot that a later change does not touch, for readers that only look.
std::shared_ptr<const VideoSiteConfig> sharedVideoSiteConfig();
void setVideoSiteConfig(VideoSiteConfig config);

// Installs a configuration for the life of the object and restores the previous one after.
class ScopedVideoSiteConfig {
 public:
  explicit ScopedVideoSiteConfig(VideoSiteConfig config);
  ~ScopedVideoSiteConfig();
  ScopedVideoSiteConfig(const ScopedVideoSiteConfig&) = delete;
  ScopedVideoSiteConfig& operator=(const ScopedVideoSiteConfig&) = delete;

 private:
  VideoSiteConfig previous_;
};

}  // namespace qimu
