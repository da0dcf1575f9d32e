#pragma once
// Plane geometry of the screen and of views, in points unless a name says pixels.
namespace qimu {

struct CGPoint {
  double x = 0;
  double y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  double width = 0;
  double height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  bool operator==(const CGRect&) const = default;
};

inline CGRect CGRectMake(double x, double y, double width, double height) {
  return CGRect{{x, y}, {width, height}};
}

// Whether the point lies in the rectangle (its left and top edges included, as the platform
// counts them).
inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
         p.y < r.origin.y + r.size.height;
}

}  // namespace qimu
