#pragma once
// Stable numbers for the objects the display shows (views, alerts), so that the page can
// follow one view from one tree to the next. An object keeps its number while it lives; an
// object made later at the address of a dead one gets a new number. Main thread.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/foundation/object.h"

namespace qimu {

class ObjectIdentity {
 public:
  // The object's number (from 1), made on first sight.
  uint64_t idFor(const Object& object);
  // The object with that number, while it lives; null otherwise.
  std::shared_ptr<Object> objectFor(uint64_t id) const;
  // Forgets the objects that died.
  void prune();

 private:
  struct Entry {
    std::weak_ptr<const Object> object;
    uint64_t id = 0;
  };
  std::unordered_map<const Object*, Entry> byAddress_;
  std::unordered_map<uint64_t, std::weak_ptr<const Object>> byId_;
  uint64_t next_ = 1;
};

}  // namespace qimu
