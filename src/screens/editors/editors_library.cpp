// The editors' part of every application context: the editor screens, their rows and the
// keyboard bar, created by class name and from their interface files.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "screens/editors/bbs_base_select_controller.h"
#include "screens/editors/bbs_new_thread_view_controller.h"
#include "screens/editors/kw_keyboard_ex_view.h"
#include "screens/editors/new_thread_view_controller.h"
#include "screens/editors/owner_and_topic_cell.h"
#include "screens/editors/post_title_cell.h"
#include "screens/editors/reply_owner_cell.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_text_view_controller.h"
#include "screens/editors/reply_topic_cell.h"
#include "screens/editors/report_thread_view_controller.h"
#include "screens/editors/report_title_cell.h"

namespace qimu {
namespace {

// Registers a factory that calls T's static makeFromInterfaceFile each time the file's objects are
// requested. The call is resolved on T, so a derived row that declares no such function of its own
// would yield its base's object under the derived name.
template <class T>
void registerEditorViewFile(InterfaceFiles& files, const char* name) {
  files.registerFile(name, [] { return std::vector<ObjectPtr>{T::makeFromInterfaceFile()}; });
}

void setUpEditors(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  // The second argument names the superclass. Bases that belong to the editors come before the
  // classes derived from them: ReplyTextViewController before NewThreadViewController, and that
  // before BBSNewThreadViewController. Keep this order when adding a class, and keep the strings
  // in step with the C++ inheritance, which the compiler cannot check against them.
  registry.registerClass<ReplyTextViewController>("ReplyTextViewController",
                                                  "KWProgressKeyViewController");
  registry.registerClass<NewThreadViewController>("NewThreadViewController",
                                                  "ReplyTextViewController");
  registry.registerClass<BBSNewThreadViewController>("BBSNewThreadViewController",
                                                     "NewThreadViewController");
  registry.registerClass<BBSBaseSelectController>("BBSBaseSelectController",
                                                  "UITableViewController");
  registry.registerClass<OwnerAndTopicCell>("OwnerAndTopicCell", "KWTableViewCell");
  registry.registerClass<KWKeyboardExView>("KWKeyboardExView", "UIView");
  registry.registerClass<ReplyTopicCell>("ReplyTopicCell", "KWTableViewCell");
  registry.registerClass<ReplyOwnerCell>("ReplyOwnerCell", "KWTableViewCell");
  registry.registerClass<ReplyTextCell>("ReplyTextCell", "UITableViewCell");
  registry.registerClass<PostTitleCell>("PostTitleCell", "KWTableViewCell");
  registry.registerClass<ReportTitleCell>("ReportTitleCell", "PostTitleCell");
  registry.registerClass<ReportThreadViewController>("ReportThreadViewController",
                                                     "ReplyTextViewController");

  InterfaceFiles& files = InterfaceFiles::shared();
  // The two screens have builders with names of their own that return a view, so they cannot go
  // through registerEditorViewFile, which expects makeFromInterfaceFile.
  files.registerFile(ReplyTextViewController::kInterfaceFile, [] {
    return std::vector<ObjectPtr>{ReplyTextViewController::buildInterfaceFileView()};
  });
  files.registerFile(ReportThreadViewController::kInterfaceFile, [] {
    return std::vector<ObjectPtr>{ReportThreadViewController::buildReportInterfaceFileView()};
  });
  registerEditorViewFile<KWKeyboardExView>(files, KWKeyboardExView::kInterfaceFile);
  registerEditorViewFile<ReplyTopicCell>(files, "ReplyTopicCell");
  registerEditorViewFile<ReplyOwnerCell>(files, "ReplyOwnerCell");
  registerEditorViewFile<ReplyTextCell>(files, "ReplyTextCell");
  registerEditorViewFile<PostTitleCell>(files, "PostTitleCell");
  registerEditorViewFile<ReportTitleCell>(files, "ReportTitleCell");
  // This name has to equal what OwnerCellClass returns in BBSNewThreadViewController. If the two
  // differ, configurePosterCell finds no interface file, logs that and returns no poster row.
  registerEditorViewFile<OwnerAndTopicCell>(files, "OwnerAndTopicCell");
}

}  // namespace
}  // namespace qimu

// The set-up function has internal linkage, so it can be named only in this source file; the
// registration therefore has to stay here, outside the namespaces and with the fully qualified
// name.
QIMU_CONTEXT_LIBRARY(screens_editors, 3, ::qimu::setUpEditors)
