#pragma once
// Interface files. On the phone a view's layout comes from a file named after it, and loading
// the file yields its top-level objects in the file's order. Headless, an interface file is a
// builder registered under the file's name: every load calls the builder, so each load gives
// freshly made objects, in the order the builder lists them.
//
// Registration follows the class registry's rule (class_registry.h): a file is registered by
// its library's context set-up, usually with a static `interfaceFileObjects()` of the class it
// builds as the builder. All calls are thread-safe.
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

  // The current context's registry: what the context's libraries and tests registered.
  static InterfaceFiles& shared();

  InterfaceFiles() = default;
  InterfaceFiles(const InterfaceFiles&) = delete;
  InterfaceFiles& operator=(const InterfaceFiles&) = delete;

  // Registers the file `name`. False, and nothing changes, for an empty name, an empty
  // builder or a name already registered (the first registration stays).
  bool registerFile(std::string_view name, Builder builder);
  // Removes a file; true when it was registered.
  bool unregisterFile(std::string_view name);
  bool contains(std::string_view name) const;

  // Loads the file: the top-level objects of a fresh build, in order, null entries dropped.
  // Nullopt when no file has that name, or when its builder fails (logged).
  std::optional<std::vector<ObjectPtr>> load(std::string_view name) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, Builder, std::less<>> files_;
};

}  // namespace qimu
