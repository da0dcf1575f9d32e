#pragma once
// SYNMutableArray: a mutable array shared between threads. The elements live in an inner
// array guarded by one non-recursive lock; every change and every read (count, contains,
// index access, enumeration) holds it for exactly one operation on the inner array, and no
// operation calls another locked operation while holding it.
//
// The account keeps its running member requests here: they are added on the threads that
// start them and removed in their completions on the main thread; a logout cancels them all
// through removeAllObjects(callback).
//
// Elements compare by value equality (Value::operator==, Object::isEqual for objects). An
// index or range outside the array changes nothing and answers false (reads answer absent);
// nothing ever reads or writes out of bounds.
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class SYNMutableArray : public Object {
 public:
  // A location and a length, as the platform's ranges.
  struct Range {
    size_t location = 0;
    size_t length = 0;
  };
  // Sorted, distinct indexes.
  using IndexSet = std::set<size_t>;
  // The comparison of sortUsingFunction: negative, zero or positive as a orders before, with
  // or after b.
  using SortFunction = int (*)(const Value& a, const Value& b, void* context);
  // The comparison a selector would answer for `receiver` against `other`.
  using SortSelector = std::function<int(const Value& receiver, const Value& other)>;

  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  SYNMutableArray() = default;
  SYNMutableArray(const SYNMutableArray&) = delete;
  SYNMutableArray& operator=(const SYNMutableArray&) = delete;

  std::string className() const override { return "SYNMutableArray"; }

  // ---- Reads (each under the lock) ----
  size_t count() const;
  bool containsObject(const Value& object) const;
  bool safe_containsObject(const Value& object) const;
  // The element; absent when the index is not below the count.
  Value objectAtIndex(size_t index) const;
  Value firstObject() const;
  Value lastObject() const;
  // The index of the first equal element; kNotFound when none.
  size_t indexOfObject(const Value& object) const;
  // A copy of the elements taken under the lock: what enumeration walks.
  Array allObjects() const;
  // Calls `fn` for each element of such a copy, in order, outside the lock (so `fn` may use
  // the array). Setting *stop ends the walk.
  void enumerateObjectsUsingBlock(
      const std::function<void(const Value& object, size_t index, bool* stop)>& fn) const;

  // ---- Changes with their own rules ----
  // Appends the object unless it is absent or an equal object is already there (the test
  // and the append are one locked step, so two threads never add equal objects twice).
  // True when appended.
  bool addObject(const Value& object);
  // Inserts when the index is below the count (inserting at the end is refused too) and the
  // object is not absent.
  bool insertObject(const Value& object, size_t index);
  // Removes every equal element; nothing when none.
  void removeObject(const Value& object);
  // Takes every element out under the lock, then calls `callback` (when given) for each of
  // them in order after releasing it, so the callback may use the array. Nothing is called
  // for an empty array.
  void removeAllObjects(const std::function<void(const Value& object)>& callback);
  // The lock guarding the elements. Holding it while calling any operation of this array
  // deadlocks.
  std::mutex& lock() const { return mutex_; }

  // ---- Changes forwarded to the inner array under the lock ----
  bool removeLastObject();
  bool removeObjectAtIndex(size_t index);
  bool replaceObjectAtIndex(size_t index, const Value& object);
  void addObjectsFromArray(const Array& objects);
  bool exchangeObjectAtIndex(size_t index, size_t otherIndex);
  void removeAllObjects();
  // Removes the equal elements that stand inside the range.
  bool removeObject(const Value& object, Range range);
  void removeObjectsInArray(const Array& objects);
  bool removeObjectsInRange(Range range);
  // Replaces the elements of `range` with those of `otherRange` of `objects`.
  bool replaceObjectsInRange(Range range, const Array& objects, Range otherRange);
  bool replaceObjectsInRange(Range range, const Array& objects);
  void setArray(const Array& objects);
  void sortUsingFunction(SortFunction compare, void* context);
  void sortUsingSelector(const SortSelector& compare);
  // Inserts objects[i] at the i-th index, in ascending order of the indexes (each index
  // counted in the array as it grows). Nothing when the counts differ or an index is too far.
  bool insertObjects(const Array& objects, const IndexSet& indexes);
  bool removeObjectsAtIndexes(const IndexSet& indexes);
  bool replaceObjectsAtIndexes(const IndexSet& indexes, const Array& objects);
  // Removes the elements that are the object itself: the same object for records, an equal
  // value for plain values (which have no identity of their own); within the range when one
  // is given.
  void removeObjectIdenticalTo(const Value& object);
  bool removeObjectIdenticalTo(const Value& object, Range range);

 private:
  mutable std::mutex mutex_;
  Array items_;
};

}  // namespace qimu
