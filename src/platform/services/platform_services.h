#pragma once
// Every piece of process-wide state of the platform's services, in one place: the outbox,
// the device's location facility, the composers and sheets on screen, the opener's
// schemes, the third-party services' configuration. Each service's class method
// (Outbox::shared(), LocationServices::shared() ...) reaches its part through
// PlatformServices::shared(), so the whole can move into an application context at once.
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
  static PlatformServices& shared();

  Outbox& outbox() { return *outbox_; }
  LocationServices& location() { return *location_; }
  MailComposeState& mail() { return *mail_; }
  MessageComposeState& message() { return *message_; }
  StoreProductState& store() { return *store_; }
  URLOpenerState& urlOpener() { return *urlOpener_; }
  PhotoAlbumState& photoAlbum() { return *photoAlbum_; }
  AnalyticsService& analytics() { return *analytics_; }

  // Back to a freshly started process (tests): records forgotten, nothing on screen,
  // configuration back to its defaults (read from the environment again).
  void resetForTesting();

  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

 private:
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
