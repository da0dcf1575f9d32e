#pragma once
// Static pages of the sample site: pages/<host>/<path>, with their Content-Type taken from
// pages/content-types.txt (glob rules, first match wins) or else from the file suffix. A page
// the real site picks by the query (a second result page, a thread's only-author view) is
// named in pages/query-pages.txt: lines "GLOB QUERY-ITEM /PATH", the glob matched against
// "host/path" as for content types; when one "&"-separated item of the query equals
// QUERY-ITEM, /PATH on the same host is served instead (first matching line wins).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

class StaticPages {
 public:
  explicit StaticPages(std::filesystem::path root);

  // The page for a host, a decoded URL path and the raw query: 200 with the file's bytes, 404
  // when there is none, 403 for a path with "." or ".." segments. Never reads outside the
  // host's folder.
  Response page(std::string_view host, std::string_view path,
                std::string_view query = {}) const;

  // Content-Type of a file by its path under the pages folder ("bbs.example.com/a.html").
  std::string contentTypeFor(std::string_view relativePath) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  struct QueryPage {
    std::string glob;       // "host/path" pattern
    std::string queryItem;  // "only=1"
    std::string path;       // "/10010001_only_1.html", on the same host
  };

  void loadRules();
  void loadQueryPages();
  // The path of the page the query picks for host/relative, if a line names one.
  std::optional<std::string> queryPagePath(const std::string& hostAndPath,
                                           std::string_view query) const;

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::string>> rules_;  // glob, content type
  std::vector<QueryPage> queryPages_;
};

// A host name fit to name a folder: letters, digits, '-' and '.', no empty label.
bool isPlainHostName(std::string_view host);

}  // namespace qimu::sample
