#pragma once
// BTReceiveFrameQueueManage: an owner of its own serial queue of calls (fs_queue_owner.h).
// Releasing it cancels the calls still waiting.
#include <memory>

#include "common/queues/fs_queue_owner.h"

namespace qimu {

class BTReceiveFrameQueueManage : public FSQueueOwner {
 public:
  BTReceiveFrameQueueManage() = default;
  // Runs releaseDeviceQueue.
  ~BTReceiveFrameQueueManage() override { releaseDeviceQueue(); }

  // The owned queue; null after releaseDeviceQueue.
  std::shared_ptr<FSOperationQueue> defaultReceiveQueue() const { return queue(); }
};

}  // namespace qimu
