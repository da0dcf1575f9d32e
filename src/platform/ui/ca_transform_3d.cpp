/*
 * Builds, combines and inspects 4 x 4 layer transforms, and converts them to and from the plane's
 * affine form. The Make functions start from the identity and set just the entries they need.
 * Translate, Scale and Rotate build such a matrix and hand it to Concat, the one place where
 * matrices are multiplied.
 */
#include "platform/ui/ca_transform_3d.h"

#include <cmath>

namespace qimu {
namespace {

using Matrix = double[4][4];

void toMatrix(const CATransform3D& t, Matrix m) {
  const double v[16] = {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                        t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
  // Fills row by row: i = 6 goes to m[1][2], which is m23.
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}

CATransform3D fromMatrix(const Matrix m) {
  return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
          m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

}  // namespace

// The comparison is exact, with no tolerance: a rotation by a computed full turn leaves a tiny
// sine in the matrix and does not count as the identity.
bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }

bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) {
  return a == b;
}

CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz) {
  CATransform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
  CATransform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  // A null axis has no direction, and the divisions below would yield NaN.
  if (length == 0) return CATransform3DIdentity;
  x /= length;
  y /= length;
  z /= length;
  // The axis-angle formula needs a unit axis, hence the scaling above. A quarter turn about z
  // gives m11 = 0 and m12 = 1, so the point (1, 0) moves to (0, 1).
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  CATransform3D t;
  t.m11 = c + k * x * x;
  t.m12 = k * x * y + s * z;
  t.m13 = k * x * z - s * y;
  t.m21 = k * x * y - s * z;
  t.m22 = c + k * y * y;
  t.m23 = k * y * z + s * x;
  t.m31 = k * x * z + s * y;
  t.m32 = k * y * z - s * x;
  t.m33 = c + k * z * z;
  return t;
}

// Row vectors meet the left factor first, so the order matters: scaling by 2 then moving by 10
// takes x = 1 to 12, while the reverse order takes it to 22.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
  Matrix ma, mb, r;
  toMatrix(a, ma);
  toMatrix(b, mb);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += ma[i][k] * mb[k][j];
      r[i][j] = sum;
    }
  }
  return fromMatrix(r);
}

// The new step is the left factor, so t acts on it too: a move by 5 on a scale of 2 ends up as m41
// = 10.
CATransform3D CATransform3DTranslate(const CATransform3D& t, double tx, double ty, double tz) {
  return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, double sx, double sy, double sz) {
  return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, double angle, double x, double y,
                                  double z) {
  return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& a) {
  CATransform3D t;
  t.m11 = a.a;
  t.m12 = a.b;
  t.m21 = a.c;
  t.m22 = a.d;
  t.m41 = a.tx;
  t.m42 = a.ty;
  return t;
}

bool CATransform3DIsAffine(const CATransform3D& t) {
  return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 &&
         t.m33 == 1 && t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}

// Drops depth and perspective without checking CATransform3DIsAffine. A 60 degree turn about x
// keeps just m22 = 0.5, a view squashed to half its height.
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
  return CGAffineTransform{t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

}  // namespace qimu
