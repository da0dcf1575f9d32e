#pragma once
// A transition of a layer's whole content (a page curl, a flip, a push from a side, a fade),
// recorded with its type, subtype and timing. A layer holds it under the key "transition"
// while it runs; it changes no property.
#include <memory>
#include <string>

#include "platform/ui/ca_animation.h"

namespace qimu {

inline constexpr const char* kCATransition = "transition";

inline constexpr const char* kCATransitionFade = "fade";
inline constexpr const char* kCATransitionMoveIn = "moveIn";
inline constexpr const char* kCATransitionPush = "push";
inline constexpr const char* kCATransitionReveal = "reveal";
// The view transitions' own kinds.
inline constexpr const char* kCATransitionFlip = "flip";
inline constexpr const char* kCATransitionPageCurl = "pageCurl";
inline constexpr const char* kCATransitionPageUnCurl = "pageUnCurl";

inline constexpr const char* kCATransitionFromRight = "fromRight";
inline constexpr const char* kCATransitionFromLeft = "fromLeft";
inline constexpr const char* kCATransitionFromTop = "fromTop";
inline constexpr const char* kCATransitionFromBottom = "fromBottom";

class CATransition : public CAAnimation {
 public:
  static std::shared_ptr<CATransition> animation() { return std::make_shared<CATransition>(); }
  std::string className() const override { return "CATransition"; }
  std::shared_ptr<CAAnimation> copy() const override {
    return std::make_shared<CATransition>(*this);
  }

  // A fade unless set.
  const std::string& type() const { return type_; }
  void setType(std::string type) { type_ = std::move(type); }
  // Empty for none.
  const std::string& subtype() const { return subtype_; }
  void setSubtype(std::string subtype) { subtype_ = std::move(subtype); }

 private:
  std::string type_ = kCATransitionFade;
  std::string subtype_;
};

}  // namespace qimu
