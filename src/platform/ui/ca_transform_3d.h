#pragma once
// A layer's transform in three dimensions: a 4 x 4 matrix applied to row vectors
// (x, y, z, 1), as the platform writes it (m11 ... m44; m41, m42, m43 the translation).
// Views use its two-dimensional part (CGAffineTransform).
#include "platform/ui/geometry.h"

namespace qimu {

struct CATransform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
  bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

bool CATransform3DIsIdentity(const CATransform3D& t);
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz);
CATransform3D CATransform3DMakeScale(double sx, double sy, double sz);
// A rotation by `angle` radians about the axis (x, y, z); the identity for a null axis.
CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z);
// `a` then `b`.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
// A translation, scale or rotation applied before `t`.
CATransform3D CATransform3DTranslate(const CATransform3D& t, double tx, double ty, double tz);
CATransform3D CATransform3DScale(const CATransform3D& t, double sx, double sy, double sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, double angle, double x, double y,
                                  double z);
CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t);
// Whether the transform acts in the plane only (it can be written as an affine transform).
bool CATransform3DIsAffine(const CATransform3D& t);
// The plane part (what a view shows of it).
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);

}  // namespace qimu
