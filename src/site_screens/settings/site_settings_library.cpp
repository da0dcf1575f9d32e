// The site's settings tab in every application context.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "site_screens/settings/setting_view_controller_iphone.h"

namespace qimu {
namespace {

void setUpSiteSettingsScreens(AppContext&) {
  ClassRegistry::shared().registerClass<SettingViewController_iPhone>(
      "SettingViewController_iPhone", "SettingViewController");
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site_screens_settings, 5, ::qimu::setUpSiteSettingsScreens)
