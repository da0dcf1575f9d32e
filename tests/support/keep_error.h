#pragma once
// keepError(result, error): copies a result's error into `error` (an empty Error on success)
// and passes the result on, so one check can test the outcome and the next its error:
//   EXPECT_FALSE(keepError(files.removeItemAtPath(path), error));
//   EXPECT_EQ(error.code, ENOENT);
#include <utility>

#include "platform/foundation/result.h"

namespace qimu {

template <class T>
Result<T> keepError(Result<T> result, Error& error) {
  error = result ? Error() : result.error();
  return result;
}

}  // namespace qimu
