#pragma once
// Every piece of application-wide state of the platform's services, in one place: the
// outbox, the device's location facility, the composers and sheets on screen, the opener's
// schemes, the third-party services' configuration. Each service's class method
// (Outbox::shared(), LocationServices::shared() ...) reaches its part through
// PlatformServices::shared(): the current application context's.
#include <memory>

namespace qimu {

class Outbox;
class LocationServices;
struct MailComposeState;
struct MessageComposeState;
struct StoreProductState;
struct URLOpenerState;
struct PhotoAlbumState;
class AnalyticsService;

class PlatformServices {
 public:
  // The current application context's services.
  static PlatformServices& shared();

  Outbox& outbox() { return *outbox_; }
  LocationServices& location() { return *location_; }
  MailComposeState& mail() { return *mail_; }
  MessageComposeState& message() { return *message_; }
  StoreProductState& store() { return *store_; }
  URLOpenerState& urlOpener() { return *urlOpener_; }
  PhotoAlbumState& photoAlbum() { return *photoAlbum_; }
  AnalyticsService& analytics() { return *analytics_; }

  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

 private:
  struct Context;
  PlatformServices();
  ~PlatformServices();
  std::unique_ptr<Outbox> outbox_;
  std::unique_ptr<LocationServices> location_;
  std::unique_ptr<MailComposeState> mail_;
  std::unique_ptr<MessageComposeState> message_;
  std::unique_ptr<StoreProductState> store_;
  std::unique_ptr<URLOpenerState> urlOpener_;
  std::unique_ptr<PhotoAlbumState> photoAlbum_;
  std::unique_ptr<AnalyticsService> analytics_;
};

}  // namespace qimu
