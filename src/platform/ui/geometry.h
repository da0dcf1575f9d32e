#pragma once
// Plane geometry of the screen and of views, in points unless a name says pixels.
namespace qimu {

struct CGSize {
  double width = 0;
  double height = 0;
  bool operator==(const CGSize&) const = default;
};

}  // namespace qimu
