#pragma once
// ZWQueueOption: one weather request of one city: kind 0 current conditions, 1 the forecast
// page, 2 chart data. It keeps its city alive while it is queued or loading.
#include <memory>
#include <string>

#include "weather/zasi_queue_option.h"

namespace qimu {

class ZWQueueOption : public ZASIQueueOption {
 public:
  static std::shared_ptr<ZWQueueOption> Option(std::shared_ptr<ZASIOptionURLProtocal> host,
                                               int type);

  std::string className() const override { return "ZWQueueOption"; }

  // Queued on the weather queue and the queue started / left as it is.
  void addToQueue();
  void addToQueueNORun();

  // The city's address and referer for this option's kind; nothing without a city.
  std::optional<URL> optionURL() const override;
  OptString optionRefererURL() const override;

  std::shared_ptr<ZASIOptionURLProtocal> mSrcHost;
  int mType = 0;
};

}  // namespace qimu
