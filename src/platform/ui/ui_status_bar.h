#pragma once
// The status bar's styles and the ways it can be shown or hidden; the values are the
// platform's. Headless there is no status bar to draw: the application keeps its state.
namespace qimu {

enum class UIStatusBarStyle : int {
  Default = 0,       // dark text
  LightContent = 1,  // light text (the older "black translucent" style has the same value)
  BlackOpaque = 2,
};

enum class UIStatusBarAnimation : int { None = 0, Fade = 1, Slide = 2 };

// Points of height of the status bar while it is shown.
inline constexpr double kStatusBarHeight = 20;

}  // namespace qimu
