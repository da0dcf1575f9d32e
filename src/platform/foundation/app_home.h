#pragma once
// Where the application keeps its files (the home: Documents, Library/Preferences, tmp and
// the caches) and where its shipped resources are (the main bundle).
//
// Home root: $QIMU_HOME when set, else $XDG_DATA_HOME/qimu, else ~/.local/share/qimu.
// Caches: $QIMU_HOME/Library/Caches when $QIMU_HOME is set, else $XDG_CACHE_HOME/qimu, else
// ~/.cache/qimu. Each folder is created the first time it is asked for; a folder that
// cannot be created is logged and its path still answered.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace qimu {

class AppHome {
 public:
  // The home's root (not created); empty when no home folder can be found at all.
  static std::string rootPath();
  static std::string documentsPath();    // <root>/Documents
  static std::string preferencesPath();  // <root>/Library/Preferences
  static std::string temporaryPath();    // <root>/tmp
  static std::string cachesPath();

  // Sets the current context's root, as $QIMU_HOME would (caches under it too); "" restores
  // the environment's choice. Set it before the home is used: the user defaults, for one,
  // keep the file they loaded first.
  static void setRoot(std::string root);
};

enum class SearchPathDirectory { Documents, Caches };

// The folders of that kind in the user domain: one path, or none when the home cannot be
// found. Callers take the first entry.
std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory);

class AppContext;

// Tests: a fresh application context whose home is a new temporary folder, for the lifetime
// of the object; the folder is removed afterwards. (`TestContext` adds a manual clock and a
// transport.)
class ScopedTestHome {
 public:
  ScopedTestHome();
  ~ScopedTestHome();
  ScopedTestHome(const ScopedTestHome&) = delete;
  ScopedTestHome& operator=(const ScopedTestHome&) = delete;

  const std::string& path() const { return path_; }
  AppContext& context() { return *context_; }
  // A new process on the same home: the context ends and a fresh one starts, so that
  // everything (user defaults, settings, stores ...) is read again from the files.
  void restart();

 private:
  void start();
  std::string path_;
  std::unique_ptr<AppContext> context_;
};

// The application's bundle: its resource folder and information dictionary.
//
// Resource folder: $QIMU_RESOURCES when set, else the source tree's app/resources (or the
// folder a test set). Information dictionary: Info.plist in the resource folder, its missing
// keys filled from the built-in values ("CFBundleShortVersionString" "1.0",
// "CFBundleDisplayName" "qimu", "CFBundleIdentifier" "org.qimu.qimu", "CFBundleVersion" "1",
// "CFBundleDevelopmentRegion" "zh_CN": the application's language, which the platform's own
// texts follow).
class Bundle {
 public:
  // The current context's bundle.
  static Bundle& main();

  std::string resourcePath() const;
  // Sets the resource folder; "" restores the environment's or the compiled-in choice.
  void setResourcePath(std::string path);

  // Path of "name.type" (or "name" when type is empty) in the resource folder; nullopt when
  // it is not there or the name tries to leave the folder.
  std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;

  Dictionary infoDictionary() const;
  Value objectForInfoDictionaryKey(std::string_view key) const;
  std::string bundleIdentifier() const;

  // The application's text for a key of its strings table, "Localizable.strings" in the
  // resource folder: a property list whose root dictionary maps each key to its text. The key
  // itself when the table has no text for it, or when there is no usable table (logged once
  // per folder).
  std::string localizedString(std::string_view key) const;

 private:
  mutable std::mutex mutex_;
  std::string overridePath_;
  mutable std::string infoLoadedFrom_;
  mutable std::optional<Dictionary> info_;
  mutable std::string stringsLoadedFrom_;
  mutable std::optional<Dictionary> strings_;
};

}  // namespace qimu
