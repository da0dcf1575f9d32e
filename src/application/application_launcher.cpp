#include "application/application_launcher.h"

#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"

namespace qimu {

std::shared_ptr<BBSDelegate> ApplicationLauncher::launch(const Dictionary& launchOptions) {
  // The launch sets a good many values (the settings, the launch counter, the user agent ...),
  // most with a synchronize of their own: the store is written once, when it has them all.
  UserDefaults::HeldWrites launchWrites(UserDefaults::standard());
  std::shared_ptr<BBSDelegate> delegate;
  if (auto objects = InterfaceFiles::shared().load(kMainInterfaceFile)) {
    for (const auto& object : *objects) {
      if ((delegate = std::dynamic_pointer_cast<BBSDelegate>(object))) break;
    }
  }
  if (!delegate) {
    qlog(std::string("The main interface file \"") + kMainInterfaceFile +
         "\" gives no application delegate: the application does not launch");
    return nullptr;
  }
  auto application = UIApplication::sharedApplication();
  application->setDelegate(delegate);
  if (!application->launch(launchOptions)) {
    qlog("The application delegate refused to launch");
    return nullptr;
  }
  return delegate;
}

void ApplicationLauncher::terminate() { UIApplication::sharedApplication()->terminate(); }

}  // namespace qimu
