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
// context), which starts empty.
//
// Registration rule: a class is registered in one place, its library's context set-up
// (QIMU_CONTEXT_LIBRARY, app_context.h), which every new context runs before any code of it
// asks for a class. A static registration object in the class's own .cpp would run only when
// the linker keeps that object file, and a static library keeps one only when other code names
// a symbol in it, so a class created by name alone (a parser, a site class found by its
// "_iPhone" suffix, a class decoded from an archive) would go missing; the set-up is kept by
// `qimu_context_library()` in the library's CMakeLists.txt. Every context runs the set-ups of
// all the libraries linked, lower layers first, so a set-up never calls another library's
// registration function: a class its own classes derive from is registered by the time anything
// is created. A name registered a second time is a fault of the program (two places register
// it, and which factory wins would depend on their order): the registry stops the program,
// naming the class.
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

  ClassRegistry() = default;
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // Registers `name` with its superclass name ("" for a root class). Answers false, and
  // changes nothing, when the name is empty or begins with '$' (reserved for the keyed
  // archive's own tags), when the factory is empty, or when the superclass chain would lead
  // back to the name. The superclass need not be registered yet. A name already registered
  // aborts the program with a message naming it.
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

 private:
  struct Entry {
    std::string superclass;
    Factory factory;
  };
  mutable std::shared_mutex mutex_;
  std::map<std::string, Entry, std::less<>> classes_;
};

}  // namespace qimu
