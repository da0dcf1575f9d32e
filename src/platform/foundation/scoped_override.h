#pragma once
// A context-wide setting put in place for a scope (a test's locale or time zone).
#include <optional>
#include <utility>

namespace qimu {

// Installs `value` through `Exchange` (which installs its argument, nullopt meaning none, and
// answers what it replaced) and, when it goes, puts back what was there before, installed or
// not.
template <class T, std::optional<T> (*Exchange)(std::optional<T>)>
class ScopedOverride {
 public:
  explicit ScopedOverride(T value) : previous_(Exchange(std::move(value))) {}
  ~ScopedOverride() { Exchange(std::move(previous_)); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  std::optional<T> previous_;
};

}  // namespace qimu
