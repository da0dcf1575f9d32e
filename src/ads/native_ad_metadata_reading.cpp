/*
 * Turns a network's JSON dictionary into a NativeAdMetadata record, either a new one or one
 * updated in place. An update can leave older values standing where keys are absent, while a new
 * record starts empty and is refused unless it has a title and landing address.
 */
#include "ads/native_ad_metadata_reading.h"

#include "ads/ad_text.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

std::string shown(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

}  // namespace

bool UpdateIMNativeDictionary(NativeAdMetadata& m, const Dictionary& d) {
  const std::optional<std::string> previousLanding = m.landing_url;
  m.cta = adText(d, "cta_install");
  m.title = adText(d, "title");
  // A subtitle key wins even if it holds no text; with neither key the old description stays.
  if (d.contains("subtitle")) {
    m.desc = adText(d, "subtitle");
  } else if (d.contains("desc")) {
    m.desc = adText(d, "desc");
  }
  m.rating = adText(d, "rating");
  std::optional<std::string> landing = adText(d, "landing_url");
  m.landing_url = landing ? std::optional<std::string>(unescapeUnicode(*landing)) : std::nullopt;
  const Dictionary* icon = d.get("icon_xhdpi").dictionary();
  // The plain icon is tried only if the first is no dictionary. With neither, picture and size
  // keep their values.
  if (!icon) icon = d.get("icon").dictionary();
  if (icon) {
    m.img_url = adText(*icon, "url");
    // Too short for an address: "http" has 4 units and is dropped.
    if (m.img_url && utf16Length(*m.img_url) <= 4) m.img_url.reset();
    m.h = icon->get("h");
    m.w = icon->get("w");
  }
  // Compared after unescaping, as the stored address is unescaped too.
  return m.landing_url != previousLanding;
}

std::shared_ptr<NativeAdMetadata> initWithIMNativeDictionary(const Dictionary& d) {
  auto metadata = std::make_shared<NativeAdMetadata>();
  UpdateIMNativeDictionary(*metadata, d);
  if (!metadata->title || !metadata->landing_url) return nullptr;
  return metadata;
}

bool isEqual(const NativeAdMetadata& a, const NativeAdMetadata& b) {
  return a.title == b.title && a.landing_url == b.landing_url;
}

std::string description(const NativeAdMetadata& m) {
  return "cta:" + shown(m.cta) + ",title:" + shown(m.title) + ",landing_url:" +
         shown(m.landing_url) + ",rating:" + shown(m.rating) + ",img-url:" + shown(m.img_url) +
         ",dsc:" + shown(m.desc);
}

}  // namespace qimu
