#include "ads/native_ad_metadata_reading.h"

#include "common/text/nsstring_filter.h"
#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

// A text under the key (a missing key or another kind gives none).
std::optional<std::string> textFor(const Dictionary& d, std::string_view key) {
  const std::string* text = d.get(key).string();
  if (!text) return std::nullopt;
  return *text;
}

std::string shown(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

}  // namespace

bool UpdateIMNativeDictionary(NativeAdMetadata& m, const Dictionary& d) {
  const std::optional<std::string> previousLanding = m.landing_url;
  m.cta = textFor(d, "cta_install");
  m.title = textFor(d, "title");
  if (d.contains("subtitle")) {
    m.desc = textFor(d, "subtitle");
  } else if (d.contains("desc")) {
    m.desc = textFor(d, "desc");
  }
  m.rating = textFor(d, "rating");
  std::optional<std::string> landing = textFor(d, "landing_url");
  m.landing_url = landing ? std::optional<std::string>(unescapeUnicode(*landing)) : std::nullopt;
  const Dictionary* icon = d.get("icon_xhdpi").dictionary();
  if (!icon) icon = d.get("icon").dictionary();
  if (icon) {
    m.img_url = textFor(*icon, "url");
    if (m.img_url && utf16Length(*m.img_url) <= 4) m.img_url.reset();
    m.h = icon->get("h");
    m.w = icon->get("w");
  }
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
