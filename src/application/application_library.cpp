// The application's part of every application context: the delegate classes and the main
// interface file are known by name before any code asks for them, and the shared
// application hands the addresses it opens to the system's opener.
#include "application/app_delegate.h"
#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/services/url_opener.h"

namespace qimu {
namespace {

void setUpApplication(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<BBSDelegate>("BBSDelegate", "");
  registry.registerClass<AppDelegate>("AppDelegate", "BBSDelegate");
  registerMainInterfaceFile();
  URLOpener::installIntoApplication();
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(application, 4, ::qimu::setUpApplication)
