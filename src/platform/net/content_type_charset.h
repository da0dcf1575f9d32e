#pragma once
// The charset a Content-Type value names: a response is read by it (HttpRequest and the
// page requests).
#include <string_view>

#include "platform/foundation/string_encoding.h"

namespace qimu {

// The encoding a Content-Type value's charset names; kCFStringEncodingInvalidId when it names
// none (or one not known here).
CFStringEncoding encodingOfContentType(std::string_view contentType);

}  // namespace qimu
