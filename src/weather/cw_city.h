#pragma once
// CWCity: a weather site city id.
#include <string>

#include "engine/model/record_coding.h"

namespace qimu {

class CWCity {
 public:
  explicit CWCity(OptString id = std::nullopt) : strID_(std::move(id)) {}
  const OptString& strID() const { return strID_; }

 private:
  OptString strID_;
};

}  // namespace qimu
