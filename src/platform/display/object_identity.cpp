/*
 * Two maps are kept in step, address to entry and number to object, and both hold weak references,
 * so having a number keeps no object alive.
 */
#include "platform/display/object_identity.h"

namespace qimu {

uint64_t ObjectIdentity::idFor(const Object& object) {
  std::weak_ptr<const Object> weak = object.weak_from_this();
  auto it = byAddress_.find(&object);
  if (it != byAddress_.end()) {
    // Neither reference ordering before the other means the same owner, which tells a new object
    // from a dead one at its address. Empty references match too, hence the expired check.
    const bool sameObject = !it->second.object.owner_before(weak) &&
                            !weak.owner_before(it->second.object) && !weak.expired();
    if (sameObject) return it->second.id;
    byId_.erase(it->second.id);
    byAddress_.erase(it);
  }
  const uint64_t id = next_++;
  byAddress_.emplace(&object, Entry{weak, id});
  byId_.emplace(id, weak);
  return id;
}

std::shared_ptr<Object> ObjectIdentity::objectFor(uint64_t id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return nullptr;
  return std::const_pointer_cast<Object>(it->second.lock());
}

void ObjectIdentity::prune() {
  for (auto it = byAddress_.begin(); it != byAddress_.end();) {
    if (it->second.object.expired()) {
      byId_.erase(it->second.id);
      it = byAddress_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qimu
