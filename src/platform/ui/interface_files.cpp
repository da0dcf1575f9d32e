/*
 * Maps file names to builder functions and makes a new list of objects each time a name is loaded.
 * The registry returned by shared() lives in the application context's state. Registering and
 * removing take the mutex exclusively; lookups share it.
 */
#include "platform/ui/interface_files.h"

#include <exception>
#include <mutex>
#include <utility>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"

namespace qimu {

namespace {

struct ContextFiles {
  InterfaceFiles files;
};

}  // namespace

InterfaceFiles& InterfaceFiles::shared() {
  return AppContext::current().state<ContextFiles>().files;
}

bool InterfaceFiles::registerFile(std::string_view name, Builder builder) {
  if (name.empty() || !builder) return false;
  std::unique_lock lock(mutex_);
  // emplace leaves an existing entry untouched and reports false, so a duplicate name never
  // replaces the first builder.
  return files_.emplace(std::string(name), std::move(builder)).second;
}

bool InterfaceFiles::unregisterFile(std::string_view name) {
  std::unique_lock lock(mutex_);
  auto it = files_.find(name);
  if (it == files_.end()) return false;
  files_.erase(it);
  return true;
}

bool InterfaceFiles::contains(std::string_view name) const {
  std::shared_lock lock(mutex_);
  return files_.find(name) != files_.end();
}

std::optional<std::vector<ObjectPtr>> InterfaceFiles::load(std::string_view name) const {
  Builder builder;
  {
    std::shared_lock lock(mutex_);
    auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    // Copied rather than referenced: once the lock is gone, unregisterFile on another thread may
    // erase the map entry while the builder still runs.
    builder = it->second;
  }
  // The builder runs outside the lock: it may load other interface files itself.
  std::vector<ObjectPtr> objects;
  try {
    objects = builder();
  } catch (const std::exception& e) {
    qlog("Interface file " + std::string(name) + " could not be loaded: " + e.what());
    return std::nullopt;
  } catch (...) {
    qlog("Interface file " + std::string(name) + " could not be loaded");
    return std::nullopt;
  }
  std::erase(objects, nullptr);
  return objects;
}

}  // namespace qimu
