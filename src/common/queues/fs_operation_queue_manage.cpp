/*
 * Looks up the queue manager in whichever application context is current at the call.
 */
#include "common/queues/fs_operation_queue_manage.h"

#include "platform/foundation/app_context.h"

namespace qimu {

FSOperationQueueManage& FSOperationQueueManage::defaultCenter() {
  return AppContext::current().state<FSOperationQueueManage>();
}

}  // namespace qimu
