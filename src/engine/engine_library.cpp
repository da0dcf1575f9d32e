// The engine's part of every application context: its classes created by name (thread items
// decoded from stored archives, parsers chosen by class name), and the links from the code
// below the settings up to the shared objects: the settings answer the reading choices, the
// shared favourites and history the thread items' reading state.
#include "engine/app/settings.h"
#include "engine/login/bbs_user.h"
#include "engine/login/kw_asc_view.h"
#include "engine/model/bbs_item.h"
#include "engine/model/model_classes.h"
#include "engine/model/reading_choices.h"
#include "engine/net/bbs_cookies.h"
#include "engine/net/cache_image.h"
#include "engine/net/cache_image_group.h"
#include "engine/net/download_object.h"
#include "engine/parse/parser_classes.h"
#include "engine/store/reading_state_install.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {
namespace {

void setUpEngine(AppContext&) {
  registerModelClasses();
  registerParserClasses();
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<Settings>("Settings", "");
  registry.registerClass<BBSUser>("BBSUser", "");
  registry.registerClass<DownloadObject>("DownloadObject", "");
  registry.registerClass<BBSCookies>("BBSCookies", "");
  registry.registerClass<CacheImage>("CacheImage", "");
  registry.registerClass<CacheImageGroup>("CacheImageGroup", "");
  registry.registerClass<KWAscView>("KWAscView", "UIView");
  InterfaceFiles::shared().registerFile(
      "KWAscView", [] { return std::vector<ObjectPtr>{KWAscView::makeFromInterfaceFile()}; });
  setReadingChoicesSource([] { return Settings::defaultSetting(); });
  setDefaultReadingStateStores(sharedReadingStateStores());
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(engine, 2, ::qimu::setUpEngine)
