#pragma once
// KWMFMailComposeViewController: the mail composer every mail feature of the application
// presents. Until the shared UI kit brings its restyled composer, this is the system's
// composer under the kit's class name, used exactly like it.
#include <memory>
#include <string>

#include "platform/services/mail_compose_view_controller.h"

namespace qimu {

class KWMFMailComposeViewController : public MFMailComposeViewController {
 public:
  KWMFMailComposeViewController() = default;
  static std::shared_ptr<KWMFMailComposeViewController> create() {
    return std::make_shared<KWMFMailComposeViewController>();
  }
  std::string className() const override { return "KWMFMailComposeViewController"; }
};

}  // namespace qimu
