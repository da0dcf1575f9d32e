#pragma once
// The text style of a bar's titles (a navigation bar's title, bar button and tab bar item
// titles): the platform's title text attributes dictionary, one field a key (font, text
// colour, text shadow colour, text shadow offset). A key left out keeps the bar's own look.
#include <map>
#include <optional>

#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"

namespace qimu {

struct TextAttributes {
  std::optional<UIFont> font;
  std::optional<UIColor> textColor;
  std::optional<UIColor> textShadowColor;
  std::optional<CGSize> textShadowOffset;

  bool empty() const { return !font && !textColor && !textShadowColor && !textShadowOffset; }
  bool operator==(const TextAttributes&) const = default;
};

// Title text attributes kept per control state (UIControlState values); empty attributes
// clear a state.
class TextAttributesByState {
 public:
  void set(TextAttributes attributes, unsigned state) {
    if (attributes.empty()) {
      byState_.erase(state);
    } else {
      byState_.insert_or_assign(state, std::move(attributes));
    }
  }
  std::optional<TextAttributes> get(unsigned state) const {
    auto found = byState_.find(state);
    if (found == byState_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<unsigned, TextAttributes> byState_;
};

}  // namespace qimu
