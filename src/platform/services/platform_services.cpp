#include "platform/services/platform_services.h"

#include "platform/foundation/app_context.h"
#include "platform/services/ad_source.h"
#include "platform/services/im_native.h"
#include "platform/services/mg_interstitial.h"
#include "platform/services/mg_native_ads.h"
#include "platform/services/analytics_service.h"
#include "platform/services/location_services.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/services/photo_album.h"
#include "platform/services/share_sdk.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/services/ui_image_picker_controller.h"
#include "platform/services/url_opener.h"
#include "platform/services/outbox.h"
#include "platform/services/service_states.h"
#include "platform/ui/ui_pasteboard.h"

namespace qimu {

struct PlatformServices::Context {
  PlatformServices services;
};

PlatformServices& PlatformServices::shared() {
  return AppContext::current().state<Context>().services;
}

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

PlatformServices::~PlatformServices() = default;


Outbox& Outbox::shared() { return PlatformServices::shared().outbox(); }
LocationServices& LocationServices::shared() { return PlatformServices::shared().location(); }

}  // namespace qimu
