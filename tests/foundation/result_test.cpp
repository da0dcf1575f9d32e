/*
 * Checks Result, which holds either a value or the Error that explains why there is none. Two
 * small functions, one calling the other, supply successes and failures; the tests then read them
 * directly, through optionals, by comparison and through reportError, which turns a result into a
 * bool and an error out parameter.
 */
#include "platform/foundation/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qimu {
namespace {

// Either return converts to the Result by itself. The test is "not 0" because an odd negative
// number leaves -1, not 1.
Result<int> half(int n) {
  if (n % 2 != 0) return Error::withDescription("Test", 7, std::to_string(n) + " is odd");
  return n / 2;
}

// A failure passed on unchanged through a caller.
Result<int> quarter(int n) {
  auto h = half(n);
  // The error is moved out, which is fine because h is not used again.
  if (!h) return std::move(h).error();
  return half(*h);
}

TEST(ResultTest, HoldsAValueOrTheErrorThatSaysWhy) {
  auto good = quarter(12);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 3);
  EXPECT_EQ(good.value(), 3);
  EXPECT_EQ(good.value_or(-1), 3);
  EXPECT_EQ(good.errorIfAny(), std::nullopt);

  auto bad = quarter(6);  // 6 / 2 = 3 is odd: the inner failure comes through
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, 7);
  EXPECT_EQ(bad.error().localizedDescription(), "3 is odd");
  EXPECT_EQ(bad.value_or(-1), -1);
  // A try block is used because the exception's contents are checked too: it must carry the same
  // error and give its description as what().
  try {
    (void)bad.value();
    ADD_FAILURE() << "value() of a failure must throw";
  } catch (const BadResultAccess& e) {
    EXPECT_EQ(e.error(), bad.error());
    EXPECT_STREQ(e.what(), "3 is odd");
  }
}

TEST(ResultTest, ReadsLikeAnOptional) {
  Result<std::string> text = "abc";  // made from anything the value can be made from
  EXPECT_EQ(text->size(), 3u);
  std::optional<std::string> kept = text;
  EXPECT_EQ(kept, "abc");
  // Converting a failure to an optional loses the error; only the absence of a value remains.
  std::optional<std::string> dropped = Result<std::string>(Error("Test", 1));
  EXPECT_EQ(dropped, std::nullopt);

  // Moving the value out leaves the result holding a moved-from value, as with optional.
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  // The move is needed because a unique_ptr cannot be copied out.
  std::unique_ptr<int> taken = *std::move(owned);
  EXPECT_EQ(*taken, 5);
}

TEST(ResultTest, ComparesWithValuesAndOtherResults) {
  const Result<std::string> text = "abc";
  const Result<std::string> failed = Error("Test", 1);
  EXPECT_TRUE(text == "abc");
  EXPECT_TRUE("abc" == text);
  EXPECT_TRUE(text != std::string("abd"));
  // A failure equals no value, not even the one a default value would be.
  EXPECT_FALSE(failed == "");
  EXPECT_FALSE(Result<int>(Error("Test", 1)) == 0);
  EXPECT_EQ(failed.toOptional(), std::nullopt);

  struct Case {
    // Both sides are built from a plain int or an Error. The pair of 4 and an error with code 4
    // shows that a value never matches a code.
    Result<int> a, b;
    bool equal;
  };
  const Case cases[] = {
      {4, 4, true},
      {4, 5, false},
      {4, Error("Test", 4), false},
      {Error("Test", 1), Error("Test", 1), true},
      {Error("Test", 1), Error("Test", 2), false},
      {Error("Test", 1), Error("Other", 1), false},
  };
  for (const auto& c : cases) {
    // Compared in both orders, so equality must be symmetric.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }

  EXPECT_TRUE(Result<void>() == Result<void>());
  EXPECT_FALSE(Result<void>() == Result<void>(Error("Test", 1)));
  EXPECT_TRUE(Result<void>(Error("Test", 1)) == Result<void>(Error("Test", 1)));
  EXPECT_FALSE(Result<void>(Error("Test", 1)) == Result<void>(Error("Test", 2)));
}

TEST(ResultTest, VoidResultsAndTheOutParameterBridge) {
  Result<void> ok;
  EXPECT_TRUE(ok);
  EXPECT_NO_THROW(ok.value());
  Result<void> failed = Error("Test", 2);
  EXPECT_FALSE(failed);
  EXPECT_THROW(failed.value(), BadResultAccess);

  // Filled beforehand so that a write on success would be noticed.
  Error out("untouched", 0);
  EXPECT_TRUE(reportError(ok, &out));
  EXPECT_EQ(out.domain, "untouched") << "a success leaves the caller's error alone";
  EXPECT_FALSE(reportError(failed, &out));
  EXPECT_EQ(out, Error("Test", 2));
  // A null out parameter is accepted and the failure still returned. The cast selects the Error
  // pointer form, as an optional's address is accepted too.
  EXPECT_FALSE(reportError(failed, static_cast<Error*>(nullptr)));

  // Starts with an old error to show that success clears an optional slot, whereas a plain Error
  // is left untouched.
  std::optional<Error> slot = Error("stale", 9);
  EXPECT_TRUE(reportError(half(4), &slot));
  EXPECT_EQ(slot, std::nullopt) << "an optional slot says there was no error";
  EXPECT_FALSE(reportError(half(5), &slot));
  EXPECT_EQ(slot->code, 7);
}

}  // namespace
}  // namespace qimu
