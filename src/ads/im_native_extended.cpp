/*
 * Loads a native ad on a repeating timer, reads its content into metadata_ and opens its landing
 * address on request. A finished load is passed to the main thread, where contentArrived() parses
 * it and notifies the screens only if that succeeds; pop() then consumes the arrival.
 * handleClick() reports the click, opens the address and ends in finishClick(), while
 * checkAndOpenLandingUrl() opens it without a report. Both prefer the product sheet for store
 * addresses and otherwise turn to the system.
 */
#include "ads/im_native_extended.h"

#include "ads/gdt_native_ad_extended.h"
#include "ads/native_ad_metadata_reading.h"
#include "ads/on_main_thread.h"
#include "common/app/app_utils.h"
#include "engine/app/application_delegate.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/url.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {
namespace {

constexpr double kIMReloadSeconds = 45;

// The path components of an address ("/app/id123" -> "app", "id123").
std::vector<std::string> pathComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are left out, so leading, doubled and trailing slashes do no harm: "/app//id1/"
  // gives "app" and "id1".
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool isStoreAddress(const URL& url) { return url.host() == AppUtils::storeHost(); }

}  // namespace

IMNativeExtended::IMNativeExtended(std::string placementKey)
    : IMNativeExtendedServices(std::move(placementKey), {}) {}

IMNativeExtended::~IMNativeExtended() {
  if (loadTimer_) loadTimer_->invalidate();
}

std::shared_ptr<IMNativeExtended> IMNativeExtended::initWithAppId(const std::string& key, int type) {
  auto ad = std::make_shared<IMNativeExtended>(key);
  ad->setDelegate(ad);
  ad->type_ = type;
  return ad;
}

// Unlike initWithAppId(), this sets neither the delegate nor the type.
std::shared_ptr<IMNativeExtended> IMNativeExtended::init() {
  return std::make_shared<IMNativeExtended>(std::string());
}

void IMNativeExtended::startAdsUpdate() {
  if (loadTimer_) return;
  // The timer's block owns the object, so the destructor cannot run while updates are on;
  // stopAdsUpdate() must be called to let it go.
  auto self = std::static_pointer_cast<IMNativeExtended>(shared_from_this());
  loadTimer_ = Timer::scheduled(kIMReloadSeconds, true, [self](Timer&) { self->loadAdTimeHandle(); });
  loadTimer_->fire();
}

void IMNativeExtended::stopAdsUpdate() {
  if (!loadTimer_) return;
  loadTimer_->invalidate();
  loadTimer_.reset();
}

void IMNativeExtended::nativeAdDidFinishLoading(IMNative& ad) {
  // Answers for any other ad object are ignored, since metadata_ describes this one only.
  if (&ad != this) return;
  onMainThread(*this, [](IMNativeExtended& self) { self.contentArrived(); });
}

void IMNativeExtended::contentArrived() {
  if (!populateNativeAdMetadata()) {
    qlog("native ad finished loading,content invalid.");
    return;
  }
  postNativeAdsLoadFinished(shared_from_this(), type_);
}

bool IMNativeExtended::populateNativeAdMetadata() {
  const std::optional<std::string> content = adContent();
  if (!content) return false;
  // The content is read as UTF-8 text (a Latin-1 reading would spoil any non-ASCII letter).
  Result<Value> parsed = jsonParse(*content);
  if (!parsed) return false;
  const Dictionary* d = parsed->dictionary();
  if (!d) return false;
  // Known metadata is updated in place, and the update tells whether anything changed; first
  // metadata counts as a change. pushCounts_ then counts each parsed load, pushValidCounts_ those
  // with isAdChanged_ set.
  if (metadata_) {
    isAdChanged_ = UpdateIMNativeDictionary(*metadata_, *d);
  } else {
    metadata_ = initWithIMNativeDictionary(*d);
    if (metadata_) isAdChanged_ = true;
  }
  if (isAdChanged_) ++pushValidCounts_;
  ++pushCounts_;
  // Raised even when the content is the same as before, so pop() reports arrivals, not changes.
  isUpdated_ = true;
  return true;
}

// True once per arrival at most: two loads between calls still give a single true.
bool IMNativeExtended::pop() {
  if (!isUpdated_) return false;
  isUpdated_ = false;
  --popCounts_;
  return true;
}

void IMNativeExtended::handleClick(const Dictionary& params) {
  const std::optional<URL> url =
      metadata_ && metadata_->landing_url ? URL::parse(*metadata_->landing_url) : std::nullopt;
  // A missing or unusable address still counts as a click: it is reported, and finishClick() runs
  // as on the other paths.
  if (!url || !url->hasAuthority()) {
    qlog("url is invalid:" + (metadata_ && metadata_->landing_url ? *metadata_->landing_url
                                                                  : std::string("(null)")));
    reportAdClick(params);
    finishClick();
    return;
  }
  if (isStoreAddress(*url) && SKStoreProductViewController::isAvailable()) {
    for (const std::string& part : pathComponents(url->path())) {
      // For "/app/id123" the part "app" is passed over and "id123" opens the sheet with "123".
      // Returning here keeps the click from being reported a second time below.
      if (part.rfind("id", 0) == 0 && openSkStore(part.substr(2))) {
        reportAdClick(params);
        finishClick();
        return;
      }
    }
  }
  if (URLOpener::canOpenURL(*url)) {
    reportAdClick(params);
    URLOpener::openURL(*url);
  } else {
    reportAdClick(params);
  }
  finishClick();
}

void IMNativeExtended::finishClick() {
  NotificationCenter::defaultCenter().post(IMNative::kClickNotification);
  // Firing the timer fetches a fresh ad right after the click; with updates stopped there is no
  // timer and nothing is loaded.
  if (loadTimer_) loadTimer_->fire();
}

bool IMNativeExtended::openSkStore(const std::string& identifier) {
  if (!SKStoreProductViewController::isAvailable()) return false;
  auto delegate = ApplicationDelegate::shareAppDelegate();
  std::shared_ptr<UIViewController> root = delegate ? delegate->rootViewController() : nullptr;
  auto sheet = SKStoreProductViewController::create();
  sheet->setDelegate(std::static_pointer_cast<IMNativeExtended>(shared_from_this()));
  if (root) root->presentViewController(sheet, true);
  // The load's outcome is ignored, so true means that the product was asked for, not that it
  // appeared.
  sheet->loadProductWithParameters(
      Dictionary{{SKStoreProductParameterITunesItemIdentifier, Value(identifier)}},
      [](bool, const std::optional<Error>&) {});
  return true;
}

void IMNativeExtended::productViewControllerDidFinish(SKStoreProductViewController&) {
  auto delegate = ApplicationDelegate::shareAppDelegate();
  // Dismissed through the root controller that presented it, so no reference to the sheet has to
  // be kept.
  if (auto root = delegate ? delegate->rootViewController() : nullptr) {
    root->dismissViewControllerAnimated(true);
  }
}

void IMNativeExtended::checkAndOpenLandingUrl() {
  const std::optional<URL> url =
      metadata_ && metadata_->landing_url ? URL::parse(*metadata_->landing_url) : std::nullopt;
  if (!url || !url->hasAuthority()) {
    qlog("url is invalid:" + (metadata_ && metadata_->landing_url ? *metadata_->landing_url
                                                                  : std::string("(null)")));
    return;
  }
  if (!isStoreAddress(*url) || !SKStoreProductViewController::isAvailable()) {
    openExternal(*url);
    return;
  }
  for (const std::string& part : pathComponents(url->path())) {
    // The first part beginning with "id" decides; later ones are not tried, and the system opens
    // the address if the sheet cannot.
    if (part.rfind("id", 0) == 0) {
      if (!openSkStore(part.substr(2))) openExternal(*url);
      return;
    }
  }
  // Reached by store addresses without such a part, for instance a bare host.
  openExternal(*url);
}

void IMNativeExtended::openExternal(const URL& url) {
  // An address the system cannot open is dropped silently.
  if (URLOpener::canOpenURL(url)) URLOpener::openURL(url);
}

}  // namespace qimu
