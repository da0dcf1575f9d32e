#include "kit/kit_classes.h"

#include "kit/ag_message_view.h"
#include "kit/base_modal_view_controller.h"
#include "kit/channel_scroll_view.h"
#include "kit/custom_navigation_bar.h"
#include "kit/download_view_controller.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_image_picker_controller.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/kw_progress_key_view_controller.h"
#include "kit/kw_progress_view_controller.h"
#include "kit/kw_sheet_navigation_controller.h"
#include "kit/kw_status_bar.h"
#include "kit/navigation_view.h"
#include "kit/navigtion_title_button.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

void registerKitClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  // Screens.
  registry.registerClass<BaseModalViewController>("BaseModalViewController", "UIViewController");
  registry.registerClass<KWProgressViewController>("KWProgressViewController",
                                                   "BaseModalViewController");
  registry.registerClass<DownloadViewController>("DownloadViewController",
                                                 "KWProgressViewController");
  registry.registerClass<KWProgressKeyViewController>("KWProgressKeyViewController",
                                                      "DownloadViewController");
  // Containers and system screens.
  registry.registerClass<KWBaseTabBarController>("KWBaseTabBarController", "UITabBarController");
  registry.registerClass<KWBBSTabBarController>("KWBBSTabBarController", "KWBaseTabBarController");
  registry.registerClass<KWModalNavigationController>("KWModalNavigationController",
                                                      "UINavigationController");
  registry.registerClass<KWNavigationController>("KWNavigationController",
                                                 "KWModalNavigationController");
  registry.registerClass<KWSheetNavigationController>("KWSheetNavigationController",
                                                      "KWNavigationController");
  registry.registerClass<KWImagePickerController>("KWImagePickerController",
                                                  "UIImagePickerController");
  registry.registerClass<KWMFMailComposeViewController>("KWMFMailComposeViewController",
                                                        "MFMailComposeViewController");
  registry.registerClass<KWStatusBarViewController>("KWStatusBarViewController",
                                                    "UIViewController");
  // Views.
  registry.registerClass<NavigtionTitleButton>("NavigtionTitleButton", "UIButton");
  registry.registerClass<NavigationView>("NavigationView", "UIView");
  registry.registerClass<CustomNavigationBar>("CustomNavigationBar", "UINavigationBar");
  registry.registerClass<AGMessageView>("AGMessageView", "UIView");
  registry.registerClass<ChannelView>("ChannelView", "UIView");
  registry.registerClass<ChannelScrollView>("ChannelScrollView", "UIScrollView");

  InterfaceFiles& files = InterfaceFiles::shared();
  files.registerFile("AGMessageView", [] {
    return std::vector<ObjectPtr>{makeAGMessageViewFromInterfaceFile()};
  });
}

}  // namespace qimu
