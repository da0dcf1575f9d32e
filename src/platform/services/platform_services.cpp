/*
 * Creates and owns the state of all the services as one object, and defines the shared() accessors
 * of the outbox and the location service on top of it. Everything is built together on first use,
 * and a reset clears the contents while keeping the objects, so references to them stay valid.
 */
#include "platform/services/platform_services.h"

#include "platform/services/analytics_service.h"
#include "platform/services/location_services.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/services/photo_album.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/services/url_opener.h"
#include "platform/services/outbox.h"
#include "platform/services/service_states.h"

namespace qimu {

PlatformServices& PlatformServices::shared() {
  // Never destroyed: services may be reached from other objects' destructors at exit.
  static PlatformServices* services = new PlatformServices();
  return *services;
}

// Runs inside the initialisation of the static in shared(), so no constructor called here may
// reach shared() again.
PlatformServices::PlatformServices()
    : outbox_(std::make_unique<Outbox>()),
      location_(std::make_unique<LocationServices>()),
      mail_(std::make_unique<MailComposeState>()),
      message_(std::make_unique<MessageComposeState>()),
      store_(std::make_unique<StoreProductState>()),
      urlOpener_(std::make_unique<URLOpenerState>()),
      photoAlbum_(std::make_unique<PhotoAlbumState>()),
      analytics_(std::make_unique<AnalyticsService>()) {
  location_->configureFromEnvironment();
}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them.
PlatformServices::~PlatformServices() = default;

void PlatformServices::resetForTesting() {
  outbox_->resetForTesting();
  // Reads the environment again, so a test can change the variables and then reset.
  location_->configureFromEnvironment();
  analytics_->resetForTesting();
  MFMailComposeViewController::resetForTesting();
  MFMessageComposeViewController::resetForTesting();
  SKStoreProductViewController::resetForTesting();
  URLOpener::resetForTesting();
  PhotoAlbum::resetForTesting();
}

Outbox& Outbox::shared() { return PlatformServices::shared().outbox(); }
LocationServices& LocationServices::shared() { return PlatformServices::shared().location(); }

}  // namespace qimu
