// The ads library's part of every application context: the ad centre and the prompt centre
// the application delegate finds by name, the native-ad row the topic lists make by name, and
// the prompt entries kept in the prompt list's archive.
#include "ads/ad_center.h"
#include "ads/app_prompt.h"
#include "ads/app_prompt_center.h"
#include "ads/kw_ad_nc_base_cell.h"
#include "ads/kw_ads_base_cell.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"

namespace qimu {
namespace {

template <class Cell>
ObjectPtr makeAdsCell() {
  auto cell = std::make_shared<Cell>();
  cell->setUp();
  return cell;
}

void setUpAds(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass("AdCenter", "", [] { return ObjectPtr(AdCenter::defaultCenter()); });
  registry.registerClass("AppPromptCenter", "",
                         [] { return ObjectPtr(AppPromptCenter::sharedAppPromptCenter()); });
  registry.registerClass<AppPrompt>("AppPrompt", "");
  registry.registerClass<KWAdNCBaseCell>(NativeAdRowServices::kClassName, "KWTableViewCell");
  registry.registerClass("KWAdsBaseCell", "KWTableViewCell", makeAdsCell<KWAdsBaseCell>);
  registry.registerClass("KWAdsCell", "KWAdsBaseCell", makeAdsCell<KWAdsCell>);
  registry.registerClass("KWGdtAdsCell", "KWAdsBaseCell", makeAdsCell<KWGdtAdsCell>);
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(ads, 3, ::qimu::setUpAds)
