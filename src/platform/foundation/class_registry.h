#pragma once
// Classes found by name: the registry that answers "create an object of the class named X",
// "is X a subclass of Y" and "what is X's superclass". Class-valued hooks, keyed-archive
// decoding and Object::isKindOfClass all go through it.
//
// A class is registered under its class name with the name of its superclass ("" for a
// root class) and a factory that creates the object bare: default state, no initialiser run.
// A class whose initialiser sets non-zero defaults keeps them out of its default constructor,
// so that the factory (and keyed-archive decoding) sees nil, 0 and NO.
//
// Each application context has its own registry (a test's registrations end with its
// context). A new context's registry starts with every class compiled in with
// QIMU_REGISTER_CLASS, then each linked library's context set-up registers its classes (see
// app_context.h), so a class is known by name before any code names it.
//
// Registration rule. A static registration object (QIMU_REGISTER_CLASS) only runs when the
// linker keeps its object file, and a static library keeps an object file only when some
// other code names a symbol in it. So:
//   - put QIMU_REGISTER_CLASS in the .cpp that defines the class's own methods, never in a
//     file of its own;
//   - a class that may be created by name before any code names it (parser classes, site
//     classes found by the "_iPhone" suffix, account classes) is also registered from its
//     library's registration function (e.g. `registerSiteModelClasses()`), which the
//     library's context set-up calls. Registering a name twice is harmless: the first
//     registration stays.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/object.h"

namespace qimu {

class ClassRegistry {
 public:
  using Factory = std::function<ObjectPtr()>;

  // The current context's registry.
  static ClassRegistry& shared();
  // The classes compiled in with QIMU_REGISTER_CLASS (filled during static initialisation,
  // read-only afterwards); every new context's registry starts as a copy of it.
  static ClassRegistry& builtIn();

  ClassRegistry() = default;
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // Registers `name` with its superclass name ("" for a root class). Answers false, and
  // changes nothing, when the name is empty or begins with '$' (reserved for the keyed
  // archive's own tags), when the factory is empty, when the name is already registered,
  // or when the superclass chain would lead back to the name. The superclass need not be
  // registered yet.
  bool registerClass(std::string_view name, std::string_view superclass, Factory factory);
  template <class T>
  bool registerClass(std::string_view name, std::string_view superclass) {
    return registerClass(name, superclass, [] { return ObjectPtr(std::make_shared<T>()); });
  }

  // A bare object of the named class; nullptr when the name is not registered (or the
  // factory gives nothing).
  ObjectPtr create(std::string_view name) const;
  template <class T>
  std::shared_ptr<T> createAs(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(create(name));
  }

  bool isRegistered(std::string_view name) const;
  // True when `name` is `ancestor` or inherits from it through registered superclasses.
  // An unregistered class is a subclass only of itself.
  bool isSubclass(std::string_view name, std::string_view ancestor) const;
  // The superclass name: "" for a root class, nullopt when `name` is not registered.
  std::optional<std::string> superclassOf(std::string_view name) const;

  // Registers every class of `other` not registered here yet.
  void registerAll(const ClassRegistry& other);

 private:
  struct Entry {
    std::string superclass;
    Factory factory;
  };
  mutable std::shared_mutex mutex_;
  std::map<std::string, Entry, std::less<>> classes_;
};

// Registers a class with the built-in registry when constructed; meant for a namespace-scope
// static (see the registration rule above).
class ClassRegistration {
 public:
  ClassRegistration(std::string_view name, std::string_view superclass,
                    ClassRegistry::Factory factory) {
    ClassRegistry::builtIn().registerClass(name, superclass, std::move(factory));
  }
};

}  // namespace qimu

#define QIMU_CLASS_REGISTRATION_CONCAT2(a, b) a##b
#define QIMU_CLASS_REGISTRATION_CONCAT(a, b) QIMU_CLASS_REGISTRATION_CONCAT2(a, b)

// QIMU_REGISTER_CLASS(BBSItem, "BBSItem", "BBSBase"); at namespace scope of a .cpp. The class
// must be default-constructible into its bare state.
#define QIMU_REGISTER_CLASS(Cls, name, superclass)                                              \
  static const ::qimu::ClassRegistration QIMU_CLASS_REGISTRATION_CONCAT(qimuClassRegistration_, \
                                                                        __COUNTER__) {          \
    name, superclass, [] { return ::qimu::ObjectPtr(std::make_shared<Cls>()); }                 \
  }
