/*
 * Casts the shared application's delegate anew on each call, so a replaced delegate is picked up.
 */
#include "engine/app/application_delegate.h"

#include "platform/ui/ui_application.h"

namespace qimu {

std::shared_ptr<ApplicationDelegate> ApplicationDelegate::shareAppDelegate() {
  return std::dynamic_pointer_cast<ApplicationDelegate>(
      UIApplication::sharedApplication()->delegate());
}

}  // namespace qimu
