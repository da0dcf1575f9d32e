#pragma once
// The category MutableDeepCopy: a copy of a nested structure that shares no container with
// the original.
#include "platform/foundation/value.h"

namespace qimu {

// A list gives a new list of its elements' deep copies in order; a dictionary (an ordered
// dictionary included) a new plain dictionary with the same keys, in the same order, and deep
// copies of the values. A plain value is copied; any other object has no copy of its own and
// is shared.
Value mutableDeepCopy(const Value& value);

}  // namespace qimu
