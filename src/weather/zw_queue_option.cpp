/*
 * Ties a request kind to the host that knows its addresses, and puts itself on the shared weather
 * queue. The address and referer are asked of the host when the request is built, not when the
 * option is made.
 */
#include "weather/zw_queue_option.h"

#include "weather/zw_queue_manager.h"

namespace qimu {

std::shared_ptr<ZWQueueOption> ZWQueueOption::Option(std::shared_ptr<ZASIOptionURLProtocal> host,
                                                     int type) {
  auto option = std::make_shared<ZWQueueOption>();
  option->mSrcHost = std::move(host);
  option->mType = type;
  return option;
}

void ZWQueueOption::addToQueue() {
  // shared_from_this needs an option already owned by a shared_ptr, as Option returns it.
  ZWQueueManager::defaultCenter()->addOption(
      std::static_pointer_cast<ZWQueueOption>(shared_from_this()));
}

void ZWQueueOption::addToQueueNORun() {
  ZWQueueManager::defaultCenter()->addOptionNORun(
      std::static_pointer_cast<ZWQueueOption>(shared_from_this()));
}

std::optional<URL> ZWQueueOption::optionURL() const {
  if (!mSrcHost) return std::nullopt;
  return mSrcHost->optionURLFrom(mType);
}

OptString ZWQueueOption::optionRefererURL() const {
  if (!mSrcHost) return std::nullopt;
  return mSrcHost->optionRefererURLFrom(mType);
}

}  // namespace qimu
