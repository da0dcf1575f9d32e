#pragma once
// The thread reader as the demo opens a thread: the site's reader class when the site binds
// one ("ThreadViewController_iPhone"), else the framework's reader given the site's thread
// parser. Main thread.
#include <memory>

#include "reader/thread_view_controller.h"

namespace qimu {

std::shared_ptr<ThreadViewController> makeRoadReader();

}  // namespace qimu
