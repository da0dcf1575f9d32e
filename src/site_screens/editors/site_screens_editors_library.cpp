// The site's editors in every application context: the site's reply editor and new-topic
// composer are created by class name, the composer and the plate list from their interface
// files; the search results' row by class name and from its interface file.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "site_screens/editors/bbs_select_controller.h"
#include "site_screens/editors/kiv_reply_text_view_controller_iphone.h"
#include "site_screens/editors/kiv_search_cell.h"
#include "site_screens/editors/post_new_thread_view_controller.h"

namespace qimu {
namespace {

void setUpSiteEditors(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<kivReplyTextViewController_iPhone>("kivReplyTextViewController_iPhone",
                                                            "ReplyTextViewController");
  registry.registerClass<PostNewThreadViewController>("PostNewThreadViewController",
                                                      "BBSNewThreadViewController");
  registry.registerClass<BBSSelectController>("BBSSelectController", "BBSBaseSelectController");
  registry.registerClass<kivSearchCell>("kivSearchCell", "ItemCell");

  InterfaceFiles& files = InterfaceFiles::shared();
  files.registerFile(PostNewThreadViewController::kInterfaceFile, [] {
    return std::vector<ObjectPtr>{std::make_shared<PostNewThreadViewController>()};
  });
  files.registerFile(BBSSelectController::kInterfaceFile, [] {
    return std::vector<ObjectPtr>{std::make_shared<BBSSelectController>()};
  });
  files.registerFile(kivSearchCell::kInterfaceFile, [] {
    return std::vector<ObjectPtr>{kivSearchCell::makeFromInterfaceFile()};
  });
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site_screens_editors, 5, ::qimu::setUpSiteEditors)
