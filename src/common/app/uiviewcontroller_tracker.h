#pragma once
// The screen-tracking hook of every screen: a screen names itself and the application
// delegate records the name as an analytics event.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"

namespace qimu {

// What an application delegate implements to record a screen's analytics event.
class TrackCategoryResponder {
 public:
  virtual ~TrackCategoryResponder() = default;
  virtual void trackCategory(const std::string& category) = 0;
};

// Where the hook finds the application delegate; the application installs it at launch (null
// removes it).
void setTrackerApplicationDelegateProvider(std::function<ObjectPtr()> provider);

// Hands the name to the application delegate's own trackCategory; nothing when the name is
// absent, or when there is no delegate or it does not answer trackCategory.
void trackCategory(const Object& controller, const std::optional<std::string>& category);

}  // namespace qimu
