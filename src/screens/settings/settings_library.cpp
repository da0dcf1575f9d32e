// The settings and help screens' part of every application context: the classes the main
// interface file and the settings rows create by name.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "screens/settings/help_view_controller.h"
#include "screens/settings/setting_view_controller.h"

namespace qimu {
namespace {

void setUpSettingsScreens(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<SettingViewController>("SettingViewController",
                                                "BBSPullRefreshTableViewController");
  registry.registerClass<HelpViewController>("HelpViewController", "BaseModalViewController");
  InterfaceFiles::shared().registerFile(HelpViewController::kInterfaceFile,
                                        HelpViewController::interfaceFileObjects);
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(screens_settings, 3, ::qimu::setUpSettingsScreens)
