/*
 * Works out where the application's files and resources live, and reads the bundle's property
 * lists. The home root is the one set on the current context, else $QIMU_HOME, else an XDG folder,
 * and it is worked out again on each call. The folder functions build on that root and create what
 * they answer. The set root and the Bundle are state of the current AppContext, so they end with
 * it. ScopedTestHome relies on this: it starts a context first and then points its root at a
 * temporary folder.
 */
#include "platform/foundation/app_home.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/app_context.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"

namespace qimu {

namespace fs = std::filesystem;

namespace {

// The root the context was given (AppHome::setRoot), "" when the environment decides.
struct HomeRoot {
  std::mutex mutex;
  std::string root;
};

// A context starts with an empty root, so a root set in one context is not seen in the next.
HomeRoot& homeRoot() {
  return AppContext::current().state<HomeRoot>();
}

// The result is normalised as text, without looking at links on disk: "/a/../b" becomes "/b". A
// path that cannot be made absolute comes back unchanged.
std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The user's home folder: $HOME, else the password database; "" when neither knows.
std::string userHome() {
  std::string home = environmentValue("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system states no limit, hence the fixed size as a fallback.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  struct passwd pw;
  struct passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, and then leaves `result` null. pw_dir
  // points into `buffer`, so it has to be copied into the returned string before the buffer goes.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

// The explicit root ($QIMU_HOME or a test's), "" when the XDG folders apply.
std::string explicitRoot() {
  {
    // A root set on the context wins over $QIMU_HOME. The inner block releases the lock before the
    // environment is read.
    HomeRoot& home = homeRoot();
    std::lock_guard lock(home.mutex);
    if (!home.root.empty()) return home.root;
  }
  std::string root = environmentValue("QIMU_HOME");
  return root.empty() ? root : absolute(root);
}

// $<variable>/qimu, else ~/<fallback>/qimu; "" when there is no home at all.
std::string xdgFolder(const char* variable, const char* fallback) {
  std::string base = environmentValue(variable);
  if (base.empty()) {
    std::string home = userHome();
    if (home.empty()) return {};
    // With no variable set and a home of /home/u, the fallback ".local/share" gives
    // /home/u/.local/share/qimu.
    base = appendPathComponent(home, fallback);
  }
  return absolute(appendPathComponent(base, "qimu"));
}

// Creates the folder when missing; answers the path either way ("" stays "").
std::string ensureFolder(std::string path) {
  if (path.empty()) return path;
  if (auto made = FileManager::defaultManager().createDirectoryAtPath(path); !made) {
    qlog("Create " + path + " failed: " + made.error().localizedDescription());
  }
  return path;
}

// An empty root is passed on as "", so `sub` is never created on its own without a home.
std::string inRoot(const char* sub) {
  std::string root = AppHome::rootPath();
  return root.empty() ? root : ensureFolder(appendPathComponent(root, sub));
}

// The source tree's app/resources. The tree's place comes from the build (a compiler cache
// may hand the compiler relative file names, so this file's own name cannot tell it).
std::string compiledResourcePath() {
  return (fs::path(QIMU_SOURCE_TREE) / "app" / "resources").lexically_normal().string();
}

const Dictionary& builtInInfo() {
  static const Dictionary info{
      {"CFBundleShortVersionString", Value("1.0")},
      {"CFBundleDisplayName", Value("qimu")},
      {"CFBundleIdentifier", Value("org.qimu.qimu")},
      {"CFBundleVersion", Value("1")},
      {"CFBundleDevelopmentRegion", Value("zh_CN")},
  };
  return info;
}

// The root dictionary of a property list file in the resource folder; nothing, with a log line
// naming the file and saying why and what is done instead (`otherwise`), when it is unusable.
std::optional<Dictionary> resourceDictionary(const std::string& file,
                                             const std::string& otherwise) {
  auto plist = propertyListFromFile(file);
  if (plist && plist->isDictionary()) return *plist->dictionary();
  const std::string why =
      plist ? std::string("its root is not a dictionary") : plist.error().localizedDescription();
  qlog(file + " is unusable (" + why + "); " + otherwise);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// AppHome

std::string AppHome::rootPath() {
  std::string root = explicitRoot();
  return root.empty() ? xdgFolder("XDG_DATA_HOME", ".local/share") : root;
}

std::string AppHome::documentsPath() {
  return inRoot("Documents");
}
std::string AppHome::preferencesPath() {
  return inRoot("Library/Preferences");
}
std::string AppHome::temporaryPath() {
  return inRoot("tmp");
}

// Does not go through inRoot: without an explicit root the caches have an XDG folder of their own,
// outside rootPath().
std::string AppHome::cachesPath() {
  std::string root = explicitRoot();
  if (!root.empty()) return ensureFolder(appendPathComponent(root, "Library/Caches"));
  return ensureFolder(xdgFolder("XDG_CACHE_HOME", ".cache"));
}

void AppHome::setRoot(std::string root) {
  HomeRoot& home = homeRoot();
  std::lock_guard lock(home.mutex);
  // Made absolute now, so a later change of working directory does not move the home.
  home.root = root.empty() ? root : absolute(root);
}

std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory) {
  std::string path = directory == SearchPathDirectory::Documents ? AppHome::documentsPath()
                                                                 : AppHome::cachesPath();
  if (path.empty()) return {};
  return {path};
}

// ---------------------------------------------------------------------------------------
// ScopedTestHome

ScopedTestHome::ScopedTestHome() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "qimu-home-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (!::mkdtemp(pattern.data())) {
    qlog("Cannot create a temporary home under " + base.string());
    pattern = (base / ("qimu-home-" + std::to_string(::getpid()))).string();
    fs::create_directories(pattern, ec);
  }
  path_ = pattern;
  start();
}

ScopedTestHome::~ScopedTestHome() {
  // The context ends before the folder is removed, because the destructors of its state may still
  // use files there.
  context_.reset();
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void ScopedTestHome::start() {
  // The new context is current once constructed, so setRoot reaches it and not the one before.
  // Library set-ups run inside the constructor, before the root is set, and still see the
  // environment's home.
  context_ = std::make_unique<AppContext>();
  AppHome::setRoot(path_);
}

void ScopedTestHome::restart() {
  // Ended first on purpose: assigning a new context straight away would build it while the old one
  // was alive, before the old state had been destroyed.
  context_.reset();
  start();
}

// ---------------------------------------------------------------------------------------
// Bundle

Bundle& Bundle::main() {
  return AppContext::current().state<Bundle>();
}

std::string Bundle::resourcePath() const {
  {
    std::lock_guard lock(mutex_);
    if (!overridePath_.empty()) return overridePath_;
  }
  std::string env = environmentValue("QIMU_RESOURCES");
  return env.empty() ? compiledResourcePath() : absolute(env);
}

void Bundle::setResourcePath(std::string path) {
  std::lock_guard lock(mutex_);
  overridePath_ = path.empty() ? path : absolute(path);
  // Dropping both tables makes the next call read the files again, even when the folder is the
  // same as before.
  info_.reset();
  strings_.reset();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name,
                                                   std::string_view type) const {
  if (name.empty()) return std::nullopt;
  // The type may be given as "png" or ".png"; one leading dot is dropped.
  if (!type.empty() && type.front() == '.') type.remove_prefix(1);
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  fs::path relative(file);
  if (relative.is_absolute()) return std::nullopt;
  for (const auto& part : relative) {
    // Whole path parts are compared, so "../x" is refused while "a..b" and "icons/a" pass.
    if (part == "..") return std::nullopt;
  }
  std::string path = appendPathComponent(resourcePath(), file);
  if (!FileManager::defaultManager().fileExistsAtPath(path)) return std::nullopt;
  return path;
}

Dictionary Bundle::infoDictionary() const {
  // resourcePath() locks mutex_ itself and the mutex is not recursive, so it must be called before
  // the lock below.
  const std::string folder = resourcePath();
  std::lock_guard lock(mutex_);
  // The folder is part of the cache check because $QIMU_RESOURCES may change between calls.
  if (info_ && infoLoadedFrom_ == folder) return *info_;
  Dictionary info;
  const std::string file = appendPathComponent(folder, "Info.plist");
  if (FileManager::defaultManager().fileExistsAtPath(file)) {
    info = resourceDictionary(file, "using the built-in values").value_or(Dictionary());
  }
  for (const auto& [key, value] : builtInInfo()) {
    if (!info.contains(key)) info.set(key, value);
  }
  info_ = info;
  infoLoadedFrom_ = folder;
  return info;
}

std::string Bundle::localizedString(std::string_view key) const {
  const std::string folder = resourcePath();
  std::lock_guard lock(mutex_);
  if (!strings_ || stringsLoadedFrom_ != folder) {
    stringsLoadedFrom_ = folder;
    // An unusable table is stored as an empty dictionary, so it is not read and logged again for
    // every key.
    strings_ = resourceDictionary(appendPathComponent(folder, "Localizable.strings"),
                                  "texts asked by key show their keys")
                   .value_or(Dictionary());
  }
  if (const std::string* text = strings_->get(key).string()) return *text;
  return std::string(key);
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  return infoDictionary().get(key);
}

std::string Bundle::bundleIdentifier() const {
  std::string id = infoDictionary().get("CFBundleIdentifier").stringValue();
  // The identifier names the preferences file: it must be one plain file name.
  if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos ||
      id.find('\0') != std::string::npos) {
    return builtInInfo().get("CFBundleIdentifier").stringValue();
  }
  return id;
}

}  // namespace qimu
