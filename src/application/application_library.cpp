// The application's part of every application context: the delegate classes and the main
// interface file are known by name before any code asks for them.
#include "application/app_delegate.h"
#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"

namespace qimu {
namespace {

void setUpApplication(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<BBSDelegate>("BBSDelegate", "");
  registry.registerClass<AppDelegate>("AppDelegate", "BBSDelegate");
  registerMainInterfaceFile();
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(application, 4, ::qimu::setUpApplication)
