#pragma once
// What hands an address to the system for UIApplication's openURL:/canOpenURL:. The
// services layer installs the system's URL opener (URLOpener::installIntoApplication);
// tests may install their own.
#include "platform/net/url.h"

namespace qimu {

class ApplicationURLOpener {
 public:
  virtual ~ApplicationURLOpener() = default;
  virtual bool canOpenURL(const URL& url) = 0;
  virtual bool openURL(const URL& url) = 0;
};

}  // namespace qimu
