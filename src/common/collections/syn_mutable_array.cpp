/*
 * Guards one inner array with a mutex so that several threads can read and change it. Each
 * operation checks its indexes under the same lock hold that uses them, so another thread cannot
 * shrink the array in between. The writers refuse or skip absent values, so an absent answer from
 * a read means there was no such element. Only addObject looks for duplicates; the other ways of
 * adding may store equal elements. Work on caller data and caller callbacks is kept outside the
 * lock where possible, but equality tests and sort comparisons run inside it and must not call
 * back into the same array.
 */
#include "common/collections/syn_mutable_array.h"

#include <algorithm>
#include <utility>

namespace qimu {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Whether the range lies inside an array of `count` elements (without overflow).
bool fits(SYNMutableArray::Range range, size_t count) {
  // The first test keeps the subtraction from wrapping, and no sum is formed that could overflow.
  // With 5 elements, location 3 allows a length of up to 2; location 5 allows only length 0.
  return range.location <= count && range.length <= count - range.location;
}

bool isIdentical(const Value& element, const Value& object) {
  // Once either side is an object, identity decides, so two separate objects with equal contents
  // do not match.
  if (element.isObject() || object.isObject()) return element.object() == object.object();
  return element == object;
}

// Moves the kept elements to the front of the part and erases the gap before `to`. Removing a from
// positions 1 to 3 of a, b, a, c, a gives a, b, c, a. The caller holds the lock and has checked
// the range.
template <class Pred>
void eraseIn(Array& items, size_t from, size_t to, Pred pred) {
  items.erase(std::remove_if(items.begin() + static_cast<std::ptrdiff_t>(from),
                             items.begin() + static_cast<std::ptrdiff_t>(to), pred),
              items.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

// ---- Reads ----

size_t SYNMutableArray::count() const {
  // The answer may be out of date as soon as the lock is released, so a later index call must
  // still handle a refusal.
  Lock hold(mutex_);
  return items_.size();
}

bool SYNMutableArray::containsObject(const Value& object) const {
  Lock hold(mutex_);
  return std::find(items_.begin(), items_.end(), object) != items_.end();
}

bool SYNMutableArray::safe_containsObject(const Value& object) const {
  // Takes no lock of its own: the mutex is not recursive, and containsObject locks it.
  return containsObject(object);
}

Value SYNMutableArray::objectAtIndex(size_t index) const {
  Lock hold(mutex_);
  // Returns a copy made under the lock, which stays valid when another thread changes the array.
  return index < items_.size() ? items_[index] : Value();
}

Value SYNMutableArray::firstObject() const {
  Lock hold(mutex_);
  return items_.empty() ? Value() : items_.front();
}

Value SYNMutableArray::lastObject() const {
  Lock hold(mutex_);
  return items_.empty() ? Value() : items_.back();
}

size_t SYNMutableArray::indexOfObject(const Value& object) const {
  Lock hold(mutex_);
  auto it = std::find(items_.begin(), items_.end(), object);
  return it == items_.end() ? kNotFound : static_cast<size_t>(it - items_.begin());
}

Array SYNMutableArray::allObjects() const {
  Lock hold(mutex_);
  return items_;
}

void SYNMutableArray::enumerateObjectsUsingBlock(
    const std::function<void(const Value& object, size_t index, bool* stop)>& fn) const {
  if (!fn) return;
  // allObjects has released the lock again before the walk starts. Elements that `fn` adds or
  // removes do not alter the current walk.
  const Array snapshot = allObjects();
  bool stop = false;
  for (size_t i = 0; i < snapshot.size() && !stop; ++i) fn(snapshot[i], i, &stop);
}

// ---- Changes with their own rules ----

bool SYNMutableArray::addObject(const Value& object) {
  if (object.isAbsent()) return false;
  Lock hold(mutex_);
  if (std::find(items_.begin(), items_.end(), object) != items_.end()) return false;
  items_.push_back(object);
  return true;
}

bool SYNMutableArray::insertObject(const Value& object, size_t index) {
  if (object.isAbsent()) return false;
  Lock hold(mutex_);
  // An empty array refuses every index, so its first element has to come from one of the adding
  // calls or from setArray.
  if (index >= items_.size()) return false;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), object);
  return true;
}

void SYNMutableArray::removeObject(const Value& object) {
  Lock hold(mutex_);
  std::erase(items_, object);
}

void SYNMutableArray::removeAllObjects(const std::function<void(const Value& object)>& callback) {
  const std::function<void(const Value&)> call = callback;  // our own copy while it runs
  Array taken;
  {
    Lock hold(mutex_);
    // The swap empties the array in one step. Objects that the callback adds go into the emptied
    // array, are not visited by this loop and remain afterwards.
    taken.swap(items_);
  }
  if (!call) return;
  for (const Value& object : taken) call(object);
}

// ---- Forwarded changes ----

bool SYNMutableArray::removeLastObject() {
  Lock hold(mutex_);
  if (items_.empty()) return false;
  items_.pop_back();
  return true;
}

bool SYNMutableArray::removeObjectAtIndex(size_t index) {
  Lock hold(mutex_);
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool SYNMutableArray::replaceObjectAtIndex(size_t index, const Value& object) {
  if (object.isAbsent()) return false;
  Lock hold(mutex_);
  if (index >= items_.size()) return false;
  items_[index] = object;
  return true;
}

void SYNMutableArray::addObjectsFromArray(const Array& objects) {
  Lock hold(mutex_);
  for (const Value& object : objects) {
    // Unlike addObject, this keeps duplicates, both within `objects` and against elements already
    // present.
    if (!object.isAbsent()) items_.push_back(object);
  }
}

bool SYNMutableArray::exchangeObjectAtIndex(size_t index, size_t otherIndex) {
  Lock hold(mutex_);
  if (index >= items_.size() || otherIndex >= items_.size()) return false;
  std::swap(items_[index], items_[otherIndex]);
  return true;
}

void SYNMutableArray::removeAllObjects() {
  Array taken;
  {
    Lock hold(mutex_);
    taken.swap(items_);
  }
  // The elements are released here, outside the lock.
}

bool SYNMutableArray::removeObject(const Value& object, Range range) {
  Lock hold(mutex_);
  if (!fits(range, items_.size())) return false;
  eraseIn(items_, range.location, range.location + range.length,
          [&](const Value& element) { return element == object; });
  return true;
}

void SYNMutableArray::removeObjectsInArray(const Array& objects) {
  Lock hold(mutex_);
  std::erase_if(items_, [&](const Value& element) {
    return std::find(objects.begin(), objects.end(), element) != objects.end();
  });
}

bool SYNMutableArray::removeObjectsInRange(Range range) {
  Lock hold(mutex_);
  if (!fits(range, items_.size())) return false;
  auto first = items_.begin() + static_cast<std::ptrdiff_t>(range.location);
  items_.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
  return true;
}

bool SYNMutableArray::replaceObjectsInRange(Range range, const Array& objects, Range otherRange) {
  // The source range and its values are checked before locking, since they belong to the caller.
  // All checks come before the erase, so a refused call leaves the array unchanged.
  if (!fits(otherRange, objects.size())) return false;
  auto from = objects.begin() + static_cast<std::ptrdiff_t>(otherRange.location);
  auto to = from + static_cast<std::ptrdiff_t>(otherRange.length);
  if (std::any_of(from, to, [](const Value& v) { return v.isAbsent(); })) return false;
  Lock hold(mutex_);
  if (!fits(range, items_.size())) return false;
  auto first = items_.begin() + static_cast<std::ptrdiff_t>(range.location);
  // The two ranges may differ in length. Replacing range {1, 2} of a, b, c, d by x, y, z erases b
  // and c and inserts at the returned position, giving a, x, y, z, d.
  auto at = items_.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
  items_.insert(at, from, to);
  return true;
}

bool SYNMutableArray::replaceObjectsInRange(Range range, const Array& objects) {
  return replaceObjectsInRange(range, objects, Range{0, objects.size()});
}

void SYNMutableArray::setArray(const Array& objects) {
  Array replacement;
  replacement.reserve(objects.size());
  for (const Value& object : objects) {
    if (!object.isAbsent()) replacement.push_back(object);
  }
  // Declared after `replacement`, the lock is released first on return, so the old elements
  // swapped into `replacement` are destroyed outside it.
  Lock hold(mutex_);
  items_.swap(replacement);
}

void SYNMutableArray::sortUsingFunction(SortFunction compare, void* context) {
  if (!compare) return;
  Lock hold(mutex_);
  // A stable merge sort: a comparison that is not a strict order still never reads outside
  // the array.
  std::stable_sort(items_.begin(), items_.end(), [&](const Value& a, const Value& b) {
    // Only a negative answer means "before"; zero leaves equal elements in their present order.
    // The comparison runs with the lock held.
    return compare(a, b, context) < 0;
  });
}

void SYNMutableArray::sortUsingSelector(const SortSelector& compare) {
  if (!compare) return;
  Lock hold(mutex_);
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const Value& a, const Value& b) { return compare(a, b) < 0; });
}

bool SYNMutableArray::insertObjects(const Array& objects, const IndexSet& indexes) {
  if (objects.size() != indexes.size()) return false;
  if (std::any_of(objects.begin(), objects.end(), [](const Value& v) { return v.isAbsent(); })) {
    return false;
  }
  Lock hold(mutex_);
  // Indexes ascend; the i-th insertion finds i elements already added.
  size_t grown = items_.size();
  // This pass checks all indexes before anything is inserted, so a refusal changes nothing. With 2
  // elements, indexes 1 and 3 pass because the array has 3 elements by the second insertion; 0 and
  // 4 are refused.
  for (size_t index : indexes) {
    if (index > grown) return false;
    ++grown;
  }
  size_t i = 0;
  for (size_t index : indexes) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), objects[i++]);
  }
  return true;
}

bool SYNMutableArray::removeObjectsAtIndexes(const IndexSet& indexes) {
  Lock hold(mutex_);
  // The set is sorted, so its last index is the largest and one test covers them all. An empty set
  // has no last index and must be tested first.
  if (!indexes.empty() && *indexes.rbegin() >= items_.size()) return false;
  // Goes from the highest index down, so an erase does not shift the positions still to come. For
  // a, b, c, d and indexes 1 and 2 this leaves a, d; going upwards would erase b and then d.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  return true;
}

bool SYNMutableArray::replaceObjectsAtIndexes(const IndexSet& indexes, const Array& objects) {
  if (objects.size() != indexes.size()) return false;
  if (std::any_of(objects.begin(), objects.end(), [](const Value& v) { return v.isAbsent(); })) {
    return false;
  }
  Lock hold(mutex_);
  if (!indexes.empty() && *indexes.rbegin() >= items_.size()) return false;
  size_t i = 0;
  // Objects pair with indexes in ascending order: objects[0] goes to the smallest index.
  for (size_t index : indexes) items_[index] = objects[i++];
  return true;
}

void SYNMutableArray::removeObjectIdenticalTo(const Value& object) {
  Lock hold(mutex_);
  std::erase_if(items_, [&](const Value& element) { return isIdentical(element, object); });
}

bool SYNMutableArray::removeObjectIdenticalTo(const Value& object, Range range) {
  Lock hold(mutex_);
  if (!fits(range, items_.size())) return false;
  eraseIn(items_, range.location, range.location + range.length,
          [&](const Value& element) { return isIdentical(element, object); });
  return true;
}

}  // namespace qimu
