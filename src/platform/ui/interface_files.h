#pragma once
// Interface files. On the phone a view's layout comes from a file named after it, and loading
// the file yields its top-level objects in the file's order. Headless, an interface file is a
// builder registered under the file's name: every load calls the builder, so each load gives
// freshly made objects, in the order the builder lists them.
//
// Registration follows the class registry's rule (class_registry.h): register a file from the
// .cpp that defines the class it builds (QIMU_REGISTER_INTERFACE_FILE), or from the library's
// registration function when nothing else names that .cpp. All calls are thread-safe.
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/object.h"

namespace qimu {

class InterfaceFiles {
 public:
  using Builder = std::function<std::vector<ObjectPtr>()>;

  // The current context's registry: every file compiled in with QIMU_REGISTER_INTERFACE_FILE,
  // and what the context's libraries and tests registered.
  static InterfaceFiles& shared();
  // The files compiled in (filled during static initialisation, read-only afterwards).
  static InterfaceFiles& builtIn();

  InterfaceFiles() = default;
  InterfaceFiles(const InterfaceFiles&) = delete;
  InterfaceFiles& operator=(const InterfaceFiles&) = delete;

  // Registers the file `name`. False, and nothing changes, for an empty name, an empty
  // builder or a name already registered (the first registration stays).
  bool registerFile(std::string_view name, Builder builder);
  // Removes a file; true when it was registered.
  bool unregisterFile(std::string_view name);
  bool contains(std::string_view name) const;
  // Registers every file of `other` not registered here yet.
  void registerAll(const InterfaceFiles& other);

  // Loads the file: the top-level objects of a fresh build, in order, null entries dropped.
  // Nullopt when no file has that name, or when its builder fails (logged).
  std::optional<std::vector<ObjectPtr>> load(std::string_view name) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, Builder, std::less<>> files_;
};

// Registers an interface file with the built-in registry when constructed; meant for a
// namespace-scope static.
class InterfaceFileRegistration {
 public:
  InterfaceFileRegistration(std::string_view name, InterfaceFiles::Builder builder) {
    InterfaceFiles::builtIn().registerFile(name, std::move(builder));
  }
};

}  // namespace qimu

#define QIMU_INTERFACE_FILE_CONCAT2(a, b) a##b
#define QIMU_INTERFACE_FILE_CONCAT(a, b) QIMU_INTERFACE_FILE_CONCAT2(a, b)

// QIMU_REGISTER_INTERFACE_FILE("MoreCell", [] { return std::vector<ObjectPtr>{...}; });
// at namespace scope of a .cpp. The builder may contain commas.
#define QIMU_REGISTER_INTERFACE_FILE(name, ...)                              \
  static const ::qimu::InterfaceFileRegistration QIMU_INTERFACE_FILE_CONCAT( \
      qimuInterfaceFileRegistration_, __COUNTER__) {                         \
    name, __VA_ARGS__                                                        \
  }
