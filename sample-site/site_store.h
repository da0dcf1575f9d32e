#pragma once
// What the sample site keeps across its restarts, as a real site keeps its database: JSON
// documents ("replies", "members", "topics"), one file each, "<folder>/<name>.json". A site
// without a folder keeps them in memory only (for as long as it lives).
//
// A file is replaced atomically (written beside it, flushed, renamed over it), so a stop at
// any moment leaves the old document or the new one. A file that does not read (not JSON, or
// not the shape its reader expects) is set aside as "<name>.json.corrupt" and reported on one
// log line; the site goes on without what it held. The one object of a site is
// `site.state<SiteStore>()`.
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

class SiteStore {
 public:
  explicit SiteStore(SampleSite& site);
  explicit SiteStore(std::string folder);

  // Calls `read` with the stored document, when there is one. A file that is no JSON, or
  // that `read` finds of the wrong shape (it throws: a json exception for a missing key or a
  // value of another type, or any std::exception), is set aside and reported; `read` must
  // then leave its state as it was (read into a new value and take it at the end).
  void load(std::string_view name, const std::function<void(const nlohmann::json&)>& read) const;
  // Stores the document in place of the one before; a failure is reported and leaves the
  // file before it as it was.
  void save(std::string_view name, const nlohmann::json& document) const;

  const std::string& folder() const { return folder_; }

 private:
  std::string pathOf(std::string_view name) const;
  void setAside(const std::string& path, const std::string& why) const;

  const std::string folder_;
  mutable std::mutex mutex_;  // one write at a time
};

}  // namespace qimu::sample
