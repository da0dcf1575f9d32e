/*
 * Fills two name tables: one ties a class name to its C++ type and the name of its superclass, the
 * other ties an interface file name to a function that produces its objects. Both are filled in a
 * single call, and no view or screen is built here, because the second table receives functions to
 * be run later. Within each family a kit superclass is registered ahead of the classes that name
 * it.
 */
#include "kit/kit_classes.h"

#include "kit/adjust_bright_cell.h"
#include "kit/ag_message_view.h"
#include "kit/badged_cell.h"
#include "kit/base_modal_view_controller.h"
#include "kit/channel_scroll_view.h"
#include "kit/custom_header.h"
#include "kit/custom_navigation_bar.h"
#include "kit/download_view_controller.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_custom_scroll_view.h"
#include "kit/kw_image_picker_controller.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/kw_progress_key_view_controller.h"
#include "kit/kw_progress_view_controller.h"
#include "kit/kw_sheet_navigation_controller.h"
#include "kit/kw_status_bar.h"
#include "kit/kw_table_view_cell.h"
#include "kit/navigation_view.h"
#include "kit/navigtion_title_button.h"
#include "kit/nl_page_control.h"
#include "kit/pull_refresh_table_view_controller.h"
#include "kit/settings_cells.h"
#include "kit/standart_header.h"
#include "kit/style_group_cell.h"
#include "kit/text_field_cell.h"
#include "kit/tool_bar_view.h"
#include "kit/touch_scroll_view.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

void registerKitClasses() {
  // Both names in each call below are plain strings, so the compiler can't check them against the
  // type. When a class is renamed or given another base, its strings here must be changed by hand,
  // including where it is named as a superclass.
  ClassRegistry& registry = ClassRegistry::shared();
  // Screens.
  registry.registerClass<BaseModalViewController>("BaseModalViewController", "UIViewController");
  registry.registerClass<KWProgressViewController>("KWProgressViewController",
                                                   "BaseModalViewController");
  registry.registerClass<DownloadViewController>("DownloadViewController",
                                                 "KWProgressViewController");
  // End of a four-step chain: this class, DownloadViewController, KWProgressViewController,
  // BaseModalViewController, and then the platform's UIViewController.
  registry.registerClass<KWProgressKeyViewController>("KWProgressKeyViewController",
                                                      "DownloadViewController");
  // Containers and system screens.
  registry.registerClass<KWBaseTabBarController>("KWBaseTabBarController", "UITabBarController");
  registry.registerClass<KWBBSTabBarController>("KWBBSTabBarController", "KWBaseTabBarController");
  registry.registerClass<KWModalNavigationController>("KWModalNavigationController",
                                                      "UINavigationController");
  registry.registerClass<KWNavigationController>("KWNavigationController",
                                                 "KWModalNavigationController");
  // The sheet controller reaches UINavigationController through two kit classes,
  // KWNavigationController and KWModalNavigationController, both registered just above.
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
  registry.registerClass<KWCustomScrollView>("KWCustomScrollView", "UIScrollView");
  registry.registerClass<KWScrollPageView>("KWScrollPageView", "UIView");
  registry.registerClass<TouchScrollView>("TouchScrollView", "UIScrollView");
  registry.registerClass<ToolBarView>("ToolBarView", "UIView");
  registry.registerClass<NLPageControl>("NLPageControl", "UIControl");
  // The string is spelled exactly as the class is. Correcting the spelling only here would make a
  // lookup by the present name miss.
  registry.registerClass<StandartHeader>("StandartHeader", "UIView");
  // Only the view superclass is named; the delegate interface that CustomHeader also inherits has
  // no place in this table.
  registry.registerClass<CustomHeader>("CustomHeader", "UIView");
  registry.registerClass<Line>("Line", "UIView");
  // Rows.
  registry.registerClass<KWTableViewCell>("KWTableViewCell", "UITableViewCell");
  // The button, slider and switch rows below name this class as their superclass, so they descend
  // from KWTableViewCell too, whereas the last four rows go straight to UITableViewCell.
  registry.registerClass<StyleGroupCell>("StyleGroupCell", "KWTableViewCell");
  registry.registerClass<ButtonCell>("ButtonCell", "StyleGroupCell");
  registry.registerClass<SliderCell>("SliderCell", "StyleGroupCell");
  registry.registerClass<SwitchCell>("SwitchCell", "StyleGroupCell");
  registry.registerClass<AdjustBrightCell>("AdjustBrightCell", "UITableViewCell");
  registry.registerClass<TextFieldCell>("TextFieldCell", "UITableViewCell");
  registry.registerClass<BadgedCell>("BadgedCell", "UITableViewCell");
  registry.registerClass<MoreCell>("MoreCell", "UITableViewCell");

  InterfaceFiles& files = InterfaceFiles::shared();
  // The maker is wrapped because it yields one object, while an interface file is registered with
  // a function that returns a list.
  files.registerFile("AGMessageView", [] {
    return std::vector<ObjectPtr>{makeAGMessageViewFromInterfaceFile()};
  });
  // From here on each class's own static function is passed without being called. The file name
  // equals the class name, but the two entries are separate: BadgedCell, for one, has a class
  // entry above and no interface file here.
  files.registerFile("ButtonCell", ButtonCell::interfaceFileObjects);
  files.registerFile("SliderCell", SliderCell::interfaceFileObjects);
  files.registerFile("SwitchCell", SwitchCell::interfaceFileObjects);
  files.registerFile("AdjustBrightCell", AdjustBrightCell::interfaceFileObjects);
  files.registerFile("TextFieldCell", TextFieldCell::interfaceFileObjects);
  files.registerFile("MoreCell", MoreCell::interfaceFileObjects);
}

}  // namespace qimu
