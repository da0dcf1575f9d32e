#include "kit/kit_classes.h"

#include "kit/ag_message_view.h"
#include "kit/base_modal_view_controller.h"
#include "kit/download_view_controller.h"
#include "kit/kw_progress_key_view_controller.h"
#include "kit/kw_progress_view_controller.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

void registerKitClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<BaseModalViewController>("BaseModalViewController", "UIViewController");
  registry.registerClass<KWProgressViewController>("KWProgressViewController",
                                                   "BaseModalViewController");
  registry.registerClass<DownloadViewController>("DownloadViewController",
                                                 "KWProgressViewController");
  registry.registerClass<KWProgressKeyViewController>("KWProgressKeyViewController",
                                                      "DownloadViewController");
  registry.registerClass<AGMessageView>("AGMessageView", "UIView");

  InterfaceFiles& files = InterfaceFiles::shared();
  files.registerFile("AGMessageView", [] {
    return std::vector<ObjectPtr>{makeAGMessageViewFromInterfaceFile()};
  });
}

}  // namespace qimu
