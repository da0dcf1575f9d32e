#include "platform/foundation/uuid.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/secure_random.h"

namespace qimu {
namespace {

TEST(UuidTest, IsUpperCaseVersion4TextInGroups8_4_4_4_12) {
  for (int n = 0; n < 200; ++n) {
    const std::string u = uuidString();
    ASSERT_EQ(u.size(), 36u) << u;
    for (size_t i = 0; i < u.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        ASSERT_EQ(u[i], '-') << u;
      } else {
        ASSERT_TRUE((u[i] >= '0' && u[i] <= '9') || (u[i] >= 'A' && u[i] <= 'F')) << u;
      }
    }
    EXPECT_EQ(u[14], '4') << u;                                          // version
    EXPECT_NE(std::string("89AB").find(u[19]), std::string::npos) << u;  // variant
  }
}

TEST(UuidTest, SuccessiveIdentifiersDiffer) {
  std::set<std::string> seen;
  for (int n = 0; n < 1000; ++n) seen.insert(uuidString());
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(SecureRandomTest, FillsEveryByteAndVaries) {
  // Sizes from one byte to past any internal chunking; a fill that stopped early would leave the
  // zeros of the tail in place.
  for (size_t size : {size_t(1), size_t(7), size_t(4096)}) {
    Data a(size, 0), b(size, 0);
    fillSecureRandom(a);
    fillSecureRandom(b);
    ASSERT_EQ(a.size(), size);
    if (size < 7) continue;
    EXPECT_NE(a, b) << size;
    size_t zeroTail = 0;
    for (size_t i = size - 7; i < size; ++i) zeroTail += a[i] == 0;
    EXPECT_LT(zeroTail, 3u) << size;
  }

  std::set<uint32_t> values;
  uint32_t orAll = 0;
  for (int n = 0; n < 100; ++n) {
    uint32_t v = secureRandom32();
    values.insert(v);
    orAll |= v;
  }
  EXPECT_GT(values.size(), 95u);
  EXPECT_EQ(orAll, 0xFFFFFFFFu);  // every bit position is set by some value
}

}  // namespace
}  // namespace qimu
