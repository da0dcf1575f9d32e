/*
 * Checks the rectangle, transform and text helpers against values worked out by hand. Plain
 * rectangle results are compared exactly. Transformed points and boxes go through expectNear,
 * because sine and cosine of a quarter turn leave tiny rounding errors where the answer is zero.
 */
#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qimu {
namespace {

void expectNear(CGPoint actual, CGPoint expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(const CGRect& actual, const CGRect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << NSStringFromCGRect(actual);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << NSStringFromCGRect(actual);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << NSStringFromCGRect(actual);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << NSStringFromCGRect(actual);
}

TEST(GeometryTest, RectangleEdgesAndTestsReadNegativeSizesStandardised) {
  const CGRect r = CGRectMake(10, 20, -4, -6);  // really (6, 14, 4, 6)
  EXPECT_EQ(CGRectGetMinX(r), 6);
  EXPECT_EQ(CGRectGetMaxX(r), 10);
  EXPECT_EQ(CGRectGetMidY(r), 17);
  EXPECT_EQ(CGRectStandardize(r), CGRectMake(6, 14, 4, 6));
  EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(6, 14, 4, 6)));
  EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(6, 14)));
}

TEST(GeometryTest, ContainmentAndIntersectionTable) {
  const CGRect a = CGRectMake(0, 0, 10, 10);
  // The minimum edges belong to the rectangle and the maximum edges do not, so two rectangles side
  // by side never both claim a point.
  struct Case {
    CGPoint point;
    bool inside;
  } points[] = {
      {{0, 0}, true}, {{9.999, 9.999}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.1, 5}, false},
  };
  for (const auto& c : points) {
    EXPECT_EQ(CGRectContainsPoint(a, c.point), c.inside) << NSStringFromCGPoint(c.point);
  }
  EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 0, 10), CGPointZero)) << "no area, no point";

  EXPECT_EQ(CGRectIntersection(a, CGRectMake(5, 5, 10, 10)), CGRectMake(5, 5, 5, 5));
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(20, 20, 1, 1))));
  EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(10, 0, 5, 5))) << "touching edges do not meet";
  // The union runs from x 0 to 21 and from y -5 to 10, which makes 21 by 15.
  EXPECT_EQ(CGRectUnion(a, CGRectMake(20, -5, 1, 1)), CGRectMake(0, -5, 21, 15));
  // The null rectangle adds nothing to a union; it does not drag the result towards an origin.
  EXPECT_EQ(CGRectUnion(CGRectNull, a), a);
  // 2 + 8 = 10 ends on the shared edge and still counts as contained; 2 + 9 = 11 sticks out.
  EXPECT_TRUE(CGRectContainsRect(a, CGRectMake(2, 2, 8, 8)));
  EXPECT_FALSE(CGRectContainsRect(a, CGRectMake(2, 2, 9, 8)));
  EXPECT_EQ(CGRectInset(a, 2, 3), CGRectMake(2, 3, 6, 4));
  EXPECT_TRUE(CGRectIsNull(CGRectInset(a, 6, 0))) << "insetting past the middle leaves nothing";
  EXPECT_EQ(CGRectOffset(a, -1, 2), CGRectMake(-1, 2, 10, 10));
  // The origin rounds down and the far edges round up: 0.5 + 1.2 = 1.7 and 0.2 + 1 = 1.2 both
  // become 2.
  EXPECT_EQ(CGRectIntegral(CGRectMake(0.5, 0.2, 1.2, 1)), CGRectMake(0, 0, 2, 2));
  // Insets are given as top, left, bottom, right, so the width is 10 - 2 - 4 = 4 and the height 10
  // - 1 - 3 = 6.
  EXPECT_EQ(UIEdgeInsetsInsetRect(a, UIEdgeInsetsMake(1, 2, 3, 4)), CGRectMake(2, 1, 4, 6));
}

TEST(GeometryTest, TransformsComposeInvertAndApply) {
  const double quarter = std::numbers::pi / 2;
  // A positive rotation turns the x axis onto the y axis (clockwise on screen).
  expectNear(CGPointApplyAffineTransform({1, 0}, CGAffineTransformMakeRotation(quarter)), {0, 1});
  // Concat applies the first, then the second.
  const auto scaleThenMove =
      CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(10, 20));
  // Scaling gives (2, 3), and moving that by (10, 20) gives (12, 23).
  expectNear(CGPointApplyAffineTransform({1, 1}, scaleThenMove), {12, 23});
  // Translate/Scale/Rotate apply their step before the given transform.
  const auto moveThenScale = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 10, 20);
  // Here the move comes first: (11, 21), then scaled to (22, 63).
  expectNear(CGPointApplyAffineTransform({1, 1}, moveThenScale), {22, 63});
  const auto t = CGAffineTransformRotate(scaleThenMove, 0.7);
  const auto back = CGAffineTransformConcat(t, CGAffineTransformInvert(t));
  expectNear(CGPointApplyAffineTransform({3, -4}, back), {3, -4});
  // A zero scale flattens the plane and has no inverse, so the transform comes back unchanged.
  const auto singular = CGAffineTransformMakeScale(0, 1);
  EXPECT_EQ(CGAffineTransformInvert(singular), singular);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformIdentity));
  // A turned rectangle's bounding box.
  expectNear(CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeRotation(quarter)),
             CGRectMake(-2, 0, 2, 4));
}

TEST(GeometryTest, TextsReadAsThePlatformPrintsThem) {
  // Negative zero prints without its sign, and whole numbers without decimals.
  EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, -0.0, 320.5, 44)), "{{0, 0}, {320.5, 44}}");
  EXPECT_EQ(NSStringFromCGPoint({1.0 / 3, 2}), "{0.333333, 2}");
}

}  // namespace
}  // namespace qimu
