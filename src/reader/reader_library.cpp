// The reader's part of every application context: the list screens create it by class name.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "reader/inside_web_view_controller.h"
#include "reader/reader_tool_classes.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

void setUpReader(AppContext&) {
  // The second name is the controller's base class. The factory captures nothing and makes a new
  // controller on each call, so screens share no state through it.
  ClassRegistry::shared().registerClass("ThreadViewController", "KWProgressKeyViewController", [] {
    return ObjectPtr(std::make_shared<ThreadViewController>());
  });
  ClassRegistry::shared().registerClass("InsideWebViewController", "KWProgressViewController", [] {
    return ObjectPtr(std::make_shared<InsideWebViewController>());
  });
  registerReaderToolClasses();
  InterfaceFiles& files = InterfaceFiles::shared();
  // The builder functions are passed uncalled, so registering creates no views.
  files.registerFile(ThreadViewController::kInterfaceFile,
                     ThreadViewController::interfaceFileObjects);
  files.registerFile(InsideWebViewController::kInterfaceFile,
                     InsideWebViewController::interfaceFileObjects);
}

}  // namespace
}  // namespace qimu

// Stands outside the namespace, hence the full name; setUpReader has internal linkage and can be
// named only within this source file.
QIMU_CONTEXT_LIBRARY(reader, 2, ::qimu::setUpReader)
