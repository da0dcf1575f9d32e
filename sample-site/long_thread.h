#pragma once
// A long thread for measuring the reader on pages of a real size: "/10090001.html" and
// "/10090001_<n>.html" (n = 1 to 3) are the demo thread 10010001's pages with their replies
// of text and pictures repeated until each page holds about kLongThreadPageBytes (GBK, as the
// site's pages are), every repeat with a reply id of its own; the pager and links name the
// long thread.
#include <optional>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

inline constexpr size_t kLongThreadPageBytes = 100 * 1024;

// The long thread's page for `path`, or nothing when the path is not one of its pages.
std::optional<Response> longThreadPage(SampleSite& site, std::string_view host, std::string_view path);

}  // namespace qimu::sample
