/*
 * Loads and saves the site's JSON documents under one folder, with a mutex around the file work of
 * both. With an empty folder both calls return at once. Neither reports failure to its caller:
 * problems go to the log and the site runs on.
 */
#include "sample-site/site_store.h"

#include <exception>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"

namespace qimu::sample {

SiteStore::SiteStore(SampleSite& site) : SiteStore(site.storeDir()) {}

SiteStore::SiteStore(std::string folder) : folder_(std::move(folder)) {}

std::string SiteStore::pathOf(std::string_view name) const {
  return appendPathComponent(folder_, std::string(name) + ".json");
}

// Runs while load holds the mutex, so it must not lock it again.
void SiteStore::setAside(const std::string& path, const std::string& why) const {
  Result<std::string> aside = moveAsideCorrupt(path);
  qlog("sample site: " + path + " cannot be read (" + why + "); " +
       (aside ? "set aside as " + *aside
              : "and cannot be set aside: " + aside.error().localizedDescription()) +
       ", the site goes on without it");
}

void SiteStore::load(std::string_view name,
                     const std::function<void(const nlohmann::json&)>& read) const {
  if (folder_.empty()) return;
  const std::string path = pathOf(name);
  std::lock_guard lock(mutex_);
  FileManager& files = FileManager::defaultManager();
  if (!files.fileExistsAtPath(path)) return;
  // A file that cannot be fetched stays where it is; only one that fails to parse or is refused by
  // read is set aside.
  Result<Data> bytes = files.contentsAtPath(path);
  if (!bytes) {
    qlog("sample site: " + path + " cannot be read: " + bytes.error().localizedDescription());
    return;
  }
  try {
    // read is called with the mutex held, so it must not call load or save on this store.
    read(nlohmann::json::parse(bytes->begin(), bytes->end()));
  } catch (const std::exception& error) {
    setAside(path, error.what());
  }
}

void SiteStore::save(std::string_view name, const nlohmann::json& document) const {
  if (folder_.empty()) return;
  const std::string path = pathOf(name);
  // Text a request brought that is no UTF-8 is stored with U+FFFD in its place.
  const std::string text =
      document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  // The folder is made on each save, and a failure here skips the write and reaches the same log
  // line.
  Result<void> written = FileManager::defaultManager().createDirectoryAtPath(folder_);
  if (written) written = writeFileAtomically(path, Data(text.begin(), text.end()));
  if (!written)
    qlog("sample site: " + path + " cannot be written: " + written.error().localizedDescription());
}

}  // namespace qimu::sample
