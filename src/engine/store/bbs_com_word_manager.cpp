/*
 * Loads a phrase set from a property list, lets callers edit it in memory and writes it back on
 * request. Loading checks the file step by step and creates the manager only when each check has
 * passed; wrong content sends the file through setAside, while a failed read does not. Edits
 * change only the list until update or updateToFile turns it back into dictionaries.
 */
#include "engine/store/bbs_com_word_manager.h"

#include <optional>
#include <utility>

#include "common/collections/nsdictionary_ex.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/error.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"

namespace qimu {

namespace {

// Shipped resources are never moved, whatever they hold.
bool isShippedResource(const std::string& path) {
  // The closing slash keeps a sibling folder from matching: with the folder /app/res, the path
  // /app/res2/a.plist does not start with /app/res/. An empty folder returns early, since as a
  // prefix it would match the root.
  std::string folder = Bundle::main().resourcePath();
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  return path.compare(0, folder.size(), folder) == 0;
}

void setAside(const std::string& path, const std::string& reason) {
  if (isShippedResource(path)) {
    qlog("Phrases: the resource \"" + path + "\" is not a phrase set (" + reason + ")");
    return;
  }
  auto moved = FileManager::defaultManager().moveAsideCorrupt(path);
  if (moved) {
    qlog("Phrases: \"" + path + "\" is not a phrase set (" + reason + "); it is kept as \"" +
         *moved + "\"");
  } else {
    qlog("Phrases: \"" + path + "\" is not a phrase set (" + reason +
         ") and cannot be moved aside: " + moved.error().localizedDescription());
  }
}

}  // namespace

std::string BBSComWordManager::customComWordsPath() {
  return appendPathComponent(AppHome::documentsPath(), kCustomComWordsFileName);
}

std::shared_ptr<BBSComWordManager> BBSComWordManager::initWithPath(const std::string& path) {
  if (path.empty()) return nullptr;
  FileManager& files = FileManager::defaultManager();
  bool isDirectory = false;
  if (!files.fileExistsAtPath(path, &isDirectory) || isDirectory) return nullptr;

  // A read error says nothing about the content, so the file is only logged here and stays in
  // place for a later try.
  auto bytes = files.contentsAtPath(path);
  if (!bytes) {
    qlog("Phrases: cannot read \"" + path + "\": " + bytes.error().localizedDescription());
    return nullptr;
  }
  auto root = propertyListFromData(*bytes);
  if (!root) {
    setAside(path, root.error().localizedDescription());
    return nullptr;
  }
  const Dictionary* dictionary = root->dictionary();
  if (!dictionary) {
    setAside(path, "its root is not a dictionary");
    return nullptr;
  }
  if (!isContainOfKey(*dictionary, "list")) {
    setAside(path, "it has no \"list\"");
    return nullptr;
  }
  const Array* list = dictionary->get("list").array();
  if (!list) {
    setAside(path, "its \"list\" is not an array");
    return nullptr;
  }

  auto manager = std::make_shared<BBSComWordManager>();
  manager->resourcePath_ = path;
  // Set only here, after the checks, and it is what allows updateToFile to write.
  manager->loaded_ = true;
  for (const Value& element : *list) {
    if (const Dictionary* entry = element.dictionary()) {
      manager->mDataSource_.push_back(BBSComWord::initWithDictionary(*entry));
    }
  }
  if (isContainOfKey(*dictionary, "version")) manager->mVersion_ = dictionary->get("version");
  return manager;
}

// The list shares the caller's object, so later changes to that word also show in the set and in
// what is written.
void BBSComWordManager::addWord(const BBSComWordPtr& word) {
  if (!word) return;
  mDataSource_.insert(mDataSource_.begin(), word);
}

bool BBSComWordManager::deleteWordAtIndex(uint64_t index) {
  // The index is unsigned, so a negative number converted by a caller becomes huge and is refused
  // here, as is any index into an empty list.
  if (index >= mDataSource_.size()) return false;
  mDataSource_.erase(mDataSource_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool BBSComWordManager::update() {
  // Follows setResourcePath: after that call the set goes to the new path, not to the file it was
  // read from.
  return updateToFile(resourcePath_);
}

bool BBSComWordManager::updateToFile(const std::string& path) {
  // Without the loaded_ test a bare manager would replace the file at the path with an empty list.
  if (!loaded_ || path.empty()) return false;
  Array list;
  list.reserve(mDataSource_.size());
  for (const auto& word : mDataSource_) {
    // getWords hands out the vector itself, so a null entry can get in although addWord refuses
    // one.
    if (word) list.push_back(Value(word->makeDictionary()));
  }
  Dictionary file;
  // A set read without a version is written with an empty one, so that what the user
  // changed survives the next start.
  file.set("version", mVersion_.isNil() ? Value("") : mVersion_);
  file.set("list", Value(std::move(list)));
  if (auto written = writePropertyListToFile(Value(std::move(file)), path); !written) {
    qlog("Phrases: cannot write \"" + path + "\": " + written.error().localizedDescription());
    return false;
  }
  return true;
}

}  // namespace qimu
