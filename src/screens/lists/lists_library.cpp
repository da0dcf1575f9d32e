// The list screens' part of every application context: the screens and cells created by
// class name (the tabs, the interface files of the rows).
#include "platform/foundation/app_context.h"
#include "screens/lists/list_screen_classes.h"

namespace qimu {
namespace {

void setUpListScreens(AppContext&) { registerListScreenClasses(); }

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(screens_lists, 3, ::qimu::setUpListScreens)
