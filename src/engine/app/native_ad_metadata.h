#pragma once
// NativeAdMetadata: the fields of one first-network native ad, as its extended native-ad
// object reads them from the network's JSON content (the ads library fills it). The thread
// page's ad block shows the title and the description.
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/ui_image.h"

namespace qimu {

struct NativeAdMetadata {
  std::optional<std::string> cta;  // call-to-action text
  std::optional<std::string> title;
  std::optional<std::string> landing_url;
  std::optional<std::string> rating;
  std::optional<std::string> img_url;  // the icon's address
  std::optional<std::string> desc;
  std::optional<UIImage> image;  // never filled
  Value h;                       // the icon's height and width (numbers)
  Value w;
};

}  // namespace qimu
