/*
 * Hands out one heap-allocated instance, created on the first call and not deleted here.
 */
#include "common/fs_operation_queue_manage.h"

namespace qimu {

FSOperationQueueManage& FSOperationQueueManage::defaultCenter() {
  static FSOperationQueueManage* center = new FSOperationQueueManage();
  return *center;
}

}  // namespace qimu
