// The site reader's part of every application context: the list screens create the thread
// reader by the name "ThreadViewController_iPhone".
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "site_reader/thread_view_controller_iphone.h"

namespace qimu {
namespace {

void setUpSiteReader(AppContext&) {
  ClassRegistry::shared().registerClass("ThreadViewController_iPhone", "ThreadViewController", [] {
    return ObjectPtr(std::make_shared<ThreadViewController_iPhone>());
  });
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(site_reader, 4, ::qimu::setUpSiteReader)
