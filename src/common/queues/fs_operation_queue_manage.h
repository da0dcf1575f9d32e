#pragma once
// FSOperationQueueManage: the application context's owner of a serial queue of calls (fs_queue_owner.h).
#include <memory>

#include "common/queues/fs_queue_owner.h"

namespace qimu {

class FSOperationQueueManage : public FSQueueOwner {
 public:
  FSOperationQueueManage() = default;

  // The application context's instance, created on first use.
  static FSOperationQueueManage& defaultCenter();

  // The owned queue; null after releaseDeviceQueue.
  std::shared_ptr<FSOperationQueue> defaultQueue() const { return queue(); }
};

}  // namespace qimu
