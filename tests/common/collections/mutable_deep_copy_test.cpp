// Deep mutable copies share no container with their original.
#include "common/collections/mutable_deep_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/collections/ordered_dictionary.h"

namespace qimu {
namespace {

class Shared : public Object {
 public:
  std::string className() const override { return "MutableDeepCopyTestShared"; }
};

TEST(MutableDeepCopy, NestedContainersAreCopiedAndOtherObjectsShared) {
  auto ordered = std::make_shared<OrderedDictionary>();
  ordered->addObject(Array{1}, "z");
  ordered->addObject("v", "a");
  auto shared = std::make_shared<Shared>();
  const Value original(Array{Dictionary{{"list", Array{"x"}}, {"n", 3}}, Value(ordered),
                             Value(shared), "text"});

  Value copy = mutableDeepCopy(original);
  EXPECT_EQ((*copy.array())[0], (*original.array())[0]);
  EXPECT_EQ((*copy.array())[2].object(), shared);

  // An ordered dictionary becomes a plain dictionary in the same key order.
  const Value& orderedCopy = (*copy.array())[1];
  ASSERT_TRUE(orderedCopy.isDictionary());
  EXPECT_EQ(orderedCopy.dictionary()->keys(), ordered->allKeys());

  // Changing the copy leaves the original alone.
  copy.mutableArray()[0].mutableDictionary().at("list").mutableArray().push_back("y");
  EXPECT_EQ((*original.array())[0]["list"], Value(Array{"x"}));
  EXPECT_EQ(mutableDeepCopy("plain"), Value("plain"));
  EXPECT_TRUE(mutableDeepCopy(Value()).isAbsent());
}

}  // namespace
}  // namespace qimu
