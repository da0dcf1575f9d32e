#pragma once
// Orientations of the device and of the interface, and the masks controllers answer with.
// The values are the platform's.
namespace qimu {

enum class UIDeviceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

// The interface turned so that the device orientation of the same name reads upright; the
// landscape values are swapped against the device's, as on the platform.
enum class UIInterfaceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 4,
  LandscapeRight = 3,
};

using UIInterfaceOrientationMask = unsigned;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortrait = 1u << 1;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortraitUpsideDown = 1u << 2;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeRight = 1u << 3;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeLeft = 1u << 4;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscape =
    UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown |
    UIInterfaceOrientationMaskLandscape;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape;

inline UIInterfaceOrientationMask maskForOrientation(UIInterfaceOrientation o) {
  return o == UIInterfaceOrientation::Unknown ? 0u : 1u << static_cast<int>(o);
}

inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o) {
  return o == UIInterfaceOrientation::LandscapeLeft || o == UIInterfaceOrientation::LandscapeRight;
}
inline bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o) {
  return o == UIInterfaceOrientation::Portrait || o == UIInterfaceOrientation::PortraitUpsideDown;
}
inline bool UIDeviceOrientationIsLandscape(UIDeviceOrientation o) {
  return o == UIDeviceOrientation::LandscapeLeft || o == UIDeviceOrientation::LandscapeRight;
}
inline bool UIDeviceOrientationIsPortrait(UIDeviceOrientation o) {
  return o == UIDeviceOrientation::Portrait || o == UIDeviceOrientation::PortraitUpsideDown;
}
// Whether the device orientation says how the interface should turn (face up and down and
// unknown do not).
inline bool UIDeviceOrientationIsValidInterfaceOrientation(UIDeviceOrientation o) {
  return UIDeviceOrientationIsLandscape(o) || UIDeviceOrientationIsPortrait(o);
}
// The interface orientation a device orientation asks for; Unknown for face up, face down
// and unknown.
inline UIInterfaceOrientation interfaceOrientationForDevice(UIDeviceOrientation o) {
  switch (o) {
    case UIDeviceOrientation::Portrait: return UIInterfaceOrientation::Portrait;
    case UIDeviceOrientation::PortraitUpsideDown: return UIInterfaceOrientation::PortraitUpsideDown;
    case UIDeviceOrientation::LandscapeLeft: return UIInterfaceOrientation::LandscapeRight;
    case UIDeviceOrientation::LandscapeRight: return UIInterfaceOrientation::LandscapeLeft;
    default: return UIInterfaceOrientation::Unknown;
  }
}

}  // namespace qimu
