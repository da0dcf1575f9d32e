#include "platform/foundation/class_registry.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

struct ContextRegistry {
  ClassRegistry registry;
};

}  // namespace

ClassRegistry& ClassRegistry::shared() {
  return AppContext::current().state<ContextRegistry>().registry;
}

bool ClassRegistry::registerClass(std::string_view name, std::string_view superclass,
                                  Factory factory) {
  if (name.empty() || name.front() == '$' || !factory) return false;
  std::unique_lock lock(mutex_);
  if (classes_.find(name) != classes_.end()) {
    const std::string named(name);
    std::fprintf(stderr, "ClassRegistry: the class \"%s\" is registered twice; a class is "
                 "registered in one place\n", named.c_str());
    std::abort();
  }
  // Refuse a registration that would close a loop in the superclass chain, so that every
  // walk up the chain ends. Each step moves to a distinct registered class, so the walk is
  // bounded by the number of classes.
  std::string_view up = superclass;
  for (size_t steps = 0; !up.empty() && steps <= classes_.size(); ++steps) {
    if (up == name) return false;
    auto it = classes_.find(up);
    if (it == classes_.end()) break;
    up = it->second.superclass;
  }
  classes_.emplace(std::string(name), Entry{std::string(superclass), std::move(factory)});
  return true;
}

ObjectPtr ClassRegistry::create(std::string_view name) const {
  Factory factory;
  {
    std::shared_lock lock(mutex_);
    auto it = classes_.find(name);
    if (it == classes_.end()) return nullptr;
    factory = it->second.factory;
  }
  // Called outside the lock: a factory may itself look classes up or register some.
  return factory();
}

bool ClassRegistry::isRegistered(std::string_view name) const {
  std::shared_lock lock(mutex_);
  return classes_.find(name) != classes_.end();
}

bool ClassRegistry::isSubclass(std::string_view name, std::string_view ancestor) const {
  if (name == ancestor) return true;
  std::shared_lock lock(mutex_);
  std::string_view current = name;
  for (size_t steps = 0; steps <= classes_.size(); ++steps) {
    auto it = classes_.find(current);
    if (it == classes_.end() || it->second.superclass.empty()) return false;
    current = it->second.superclass;
    if (current == ancestor) return true;
  }
  return false;
}

std::optional<std::string> ClassRegistry::superclassOf(std::string_view name) const {
  std::shared_lock lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return std::nullopt;
  return it->second.superclass;
}

bool Object::isKindOfClass(std::string_view name) const {
  return ClassRegistry::shared().isSubclass(className(), name);
}

}  // namespace qimu
