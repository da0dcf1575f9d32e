#pragma once
// Helpers for the record tests: archive round trips, and archives written with only some keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu::test {

// The object after archiving to bytes and decoding; nullptr when either step fails.
inline ObjectPtr roundTrip(const ObjectPtr& object) {
  auto data = archivedDataWithRootObject(Value(object));
  if (!data) {
    ADD_FAILURE() << "archiving failed: " << data.error().localizedDescription();
    return nullptr;
  }
  auto value = unarchiveObjectWithData(*data);
  if (!value) {
    ADD_FAILURE() << "decoding failed: " << value.error().localizedDescription();
    return nullptr;
  }
  return value->object();
}

template <class T>
std::shared_ptr<T> roundTripAs(const ObjectPtr& object) {
  return std::dynamic_pointer_cast<T>(roundTrip(object));
}

// The archive tree of an object (to compare two archives key by key).
inline Value archiveTree(const ObjectPtr& object) {
  auto tree = archiveToValue(Value(object));
  return tree ? *tree : Value();
}

// A record that archives as `className` with exactly the given keys: an archive as an older
// (or a foreign) writer made it.
class PartialRecord : public Object, public Coding {
 public:
  PartialRecord(std::string className, Dictionary fields)
      : className_(std::move(className)), fields_(std::move(fields)) {}
  std::string className() const override { return className_; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    for (const auto& [key, value] : fields_) coder.encodeObject(value, key);
  }
  void initWithCoder(KeyedUnarchiver&) override {}

 private:
  std::string className_;
  Dictionary fields_;
};

// Decodes an archive of `className` holding only `fields`.
template <class T>
std::shared_ptr<T> decodePartial(std::string className, Dictionary fields) {
  return roundTripAs<T>(std::make_shared<PartialRecord>(std::move(className), std::move(fields)));
}

// The model classes are registered by every application context (the engine's set-up).
using ModelTest = ::testing::Test;

}  // namespace qimu::test
