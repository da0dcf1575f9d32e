#pragma once
// How the first native-ad network's content (a JSON dictionary) fills a NativeAdMetadata
// record: `initWithIMNativeDictionary:`, `UpdateIMNativeDictionary:`, `isEqual:` and
// `description`.
#include <memory>
#include <string>

#include "engine/app/native_ad_metadata.h"
#include "platform/foundation/value.h"

namespace qimu {

// A record from the dictionary; null unless it then has both a title and a landing URL.
std::shared_ptr<NativeAdMetadata> initWithIMNativeDictionary(const Dictionary& d);
// Updates the record from the dictionary; true when its landing URL changed.
bool UpdateIMNativeDictionary(NativeAdMetadata& metadata, const Dictionary& d);
// Equal titles and equal landing URLs.
bool isEqual(const NativeAdMetadata& a, const NativeAdMetadata& b);
// "cta:...,title:...,landing_url:...,rating:...,img-url:...,dsc:...".
std::string description(const NativeAdMetadata& metadata);

}  // namespace qimu
