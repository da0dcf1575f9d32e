#pragma once
// The base of every object that travels inside a Value (records, delegates, controllers).
// Its class name is the one registered with ClassRegistry, so "is kind of class X" works
// for classes written in C++ subclasses and for classes found by name.
#include <memory>
#include <string>
#include <string_view>

namespace qimu {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The name of the object's most derived class ("BBSItem"), as archives and the registry use it.
  virtual std::string className() const = 0;
  // Value equality; by default identity.
  virtual bool isEqual(const Object& other) const { return this == &other; }
  // Text shown for the object in logs and descriptions; "<ClassName>" by default.
  virtual std::string description() const { return "<" + className() + ">"; }

  // True when the object's class is `name` or a subclass of it (as registered).
  bool isKindOfClass(std::string_view name) const;
  bool isMemberOfClass(std::string_view name) const { return className() == name; }
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace qimu
