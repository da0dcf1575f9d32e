#pragma once
// The look of a bar (navigation bar, toolbar, tab bar, search bar); the values are the
// platform's.
namespace qimu {

enum class UIBarStyle : int { Default = 0, Black = 1, BlackTranslucent = 2 };
// The older name of the black style.
inline constexpr UIBarStyle UIBarStyleBlackOpaque = UIBarStyle::Black;

enum class UIBarMetrics : int { Default = 0, Compact = 1 };

}  // namespace qimu
