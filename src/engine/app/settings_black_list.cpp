// The black list of Settings: poster names kept in the Documents file "filterposters".
#include <algorithm>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"

namespace qimu {

namespace {

// The texts of an array value; nothing when the value is not an array of texts only.
std::optional<std::vector<std::string>> textList(const Value& value) {
  // All or nothing: one element that is not a text, as in ["a", 5], rejects the whole array. An
  // empty array is valid and gives an empty list, which is not the same as nothing.
  const Array* array = value.array();
  if (!array) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(array->size());
  for (const Value& element : *array) {
    const std::string* text = element.string();
    if (!text) return std::nullopt;
    out.push_back(*text);
  }
  return out;
}

// "/docs/filterposters" gives "/docs"; a path without a slash gives an empty string.
std::string parentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// The caller must hold filterLock_, also for as long as it uses the returned reference.
std::vector<std::string>& Settings::loadedFilterPostersLocked() {
  if (filterPosters_) return *filterPosters_;
  // The empty list is set before the file is looked at, so loading is tried once per object and
  // the early returns below still hand back a valid list.
  filterPosters_.emplace();
  std::optional<std::string> path = Utility::appDocumentsFile(kFilterPostersFileName);
  if (!path) return *filterPosters_;
  FileManager& files = FileManager::defaultManager();
  if (!files.fileExistsAtPath(*path)) return *filterPosters_;

  auto data = files.contentsAtPath(*path);
  if (!data) {
    // It exists but cannot be read: start empty and never write over it.
    filterFileBlocked_ = true;
    qlog("Settings: cannot read the black list: " + data.error().localizedDescription());
    return *filterPosters_;
  }
  auto root = unarchiveObjectWithData(*data);
  std::optional<std::vector<std::string>> names = root ? textList(*root) : std::nullopt;
  if (!names) {
    qlog("Settings: the black list file is not a list of names; it is kept aside");
    // After a successful move the path is free, and a later save writes a new file there. If the
    // move fails, the flag makes saveFilterPosters leave the file alone.
    if (auto moved = files.moveAsideCorrupt(*path); !moved) {
      filterFileBlocked_ = true;
      qlog("Settings: cannot move the black list file aside: " +
           moved.error().localizedDescription());
    }
    return *filterPosters_;
  }
  *filterPosters_ = std::move(*names);
  return *filterPosters_;
}

std::vector<std::string> Settings::filterPosters() {
  std::lock_guard lock(filterLock_);
  // The returned copy is made before the lock is released, so later changes by other threads do
  // not reach it.
  return loadedFilterPostersLocked();
}

bool Settings::isFilterPoster(const OptString& name) {
  if (!name) return false;
  std::lock_guard lock(filterLock_);
  const auto& list = loadedFilterPostersLocked();
  return std::find(list.begin(), list.end(), *name) != list.end();
}

void Settings::addFilterPoster(const OptString& name) {
  if (!name) return;
  std::lock_guard lock(filterLock_);
  loadedFilterPostersLocked().push_back(*name);
}

void Settings::removeFilterPoster(const OptString& name) {
  if (!name) return;
  std::lock_guard lock(filterLock_);
  auto& list = loadedFilterPostersLocked();
  // remove only shifts the kept names forward; erase cuts off the leftover tail. Removing a from
  // [a, b, a] leaves [b].
  list.erase(std::remove(list.begin(), list.end(), *name), list.end());
}

void Settings::saveFilterPosters() {
  std::lock_guard lock(filterLock_);
  // Loading comes before the test of filterFileBlocked_, because it is loading that finds out
  // whether the file can be read.
  const auto& list = loadedFilterPostersLocked();
  if (filterFileBlocked_) {
    qlog("Settings: the black list is not saved over a file that could not be read");
    return;
  }
  std::optional<std::string> path = Utility::appDocumentsFile(kFilterPostersFileName);
  if (!path) {
    qlog("Settings: no Documents folder for the black list");
    return;
  }
  Array names;
  names.reserve(list.size());
  for (const std::string& name : list) names.emplace_back(name);
  auto data = archivedDataWithRootObject(Value(std::move(names)));
  FileManager& files = FileManager::defaultManager();
  // saved carries the first failure through the steps: without an archive no folder is made, and
  // without the folder nothing is written, so *data is read only when it exists.
  Result<void> saved =
      data ? files.createDirectoryAtPath(parentFolder(*path)) : Result<void>(data.error());
  if (saved) saved = files.writeFileAtomically(*path, *data);
  if (!saved) {
    qlog("Settings: cannot save the black list: " + saved.error().localizedDescription());
  }
}

std::vector<std::string> Settings::getFilterPosters() {
  return filterPosters();
}

void Settings::upFilterPosters(const std::optional<std::vector<std::string>>& posters) {
  if (!posters) return;
  {
    std::lock_guard lock(filterLock_);
    // Loading a list that is about to be replaced still matters: it moves a damaged file aside or
    // sets filterFileBlocked_. Assigning filterPosters_ directly would skip both, and the save
    // below would overwrite that file.
    loadedFilterPostersLocked() = *posters;
  }
  saveFilterPosters();
}

void Settings::blackListChangedNotification(const Notification& notification) {
  // The editor sends an array of names; an array holding anything else is not a black list.
  if (!notification.object.isArray()) return;
  // An empty array passes this check and so clears the black list.
  std::optional<std::vector<std::string>> names = textList(notification.object);
  if (!names) {
    qlog("Settings: a black list with entries that are not names is ignored");
    return;
  }
  upFilterPosters(names);
}

}  // namespace qimu
