#pragma once
// Static pages of the sample site: pages/<host>/<path>, with their Content-Type taken from
// pages/content-types.txt (glob rules, first match wins) or else from the file suffix.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

class StaticPages {
 public:
  explicit StaticPages(std::filesystem::path root);

  // The page for a host and a decoded URL path: 200 with the file's bytes, 404 when there is
  // none, 403 for a path with "." or ".." segments. Never reads outside the host's folder.
  Response page(std::string_view host, std::string_view path) const;

  // Content-Type of a file by its path under the pages folder ("bbs.example.com/a.html").
  std::string contentTypeFor(std::string_view relativePath) const;

 private:
  void loadRules();

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::string>> rules_;  // glob, content type
};

// A host name fit to name a folder: letters, digits, '-' and '.', no empty label.
bool isPlainHostName(std::string_view host);

}  // namespace qimu::sample
