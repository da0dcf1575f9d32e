#pragma once
// CWLife: one life index of a forecast (its kind, short value and advice).
#include <memory>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class CWLife : public Object, public Coding {
 public:
  OptString lKey;
  OptString lValue;
  OptString lNotes;

  std::shared_ptr<CWLife> copy() const { return std::make_shared<CWLife>(*this); }
  // Field by field.
  bool operator==(const CWLife& other) const;

  std::string className() const override { return "CWLife"; }
  bool isEqual(const Object& other) const override;
  std::string description() const override;
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
