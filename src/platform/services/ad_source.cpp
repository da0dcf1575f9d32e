#include "platform/services/ad_source.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/services/file_ad_source.h"

namespace qimu {

void ScriptedAdSource::script(AdNetwork network, AdAnswer answer) {
  std::lock_guard lock(mutex_);
  scripts_[network].push_back(std::make_shared<const AdAnswer>(std::move(answer)));
}

std::shared_ptr<const AdAnswer> ScriptedAdSource::answer(const AdRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  auto& queue = scripts_[request.network];
  if (queue.empty()) return nullptr;
  std::shared_ptr<const AdAnswer> next = std::move(queue.front());
  queue.pop_front();
  return next;
}

void ScriptedAdSource::clicked(AdNetwork network, const Dictionary& item) {
  std::lock_guard lock(mutex_);
  clicks_.emplace_back(network, item);
}

std::vector<AdRequest> ScriptedAdSource::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::pair<AdNetwork, Dictionary>> ScriptedAdSource::clicks() const {
  std::lock_guard lock(mutex_);
  return clicks_;
}

namespace {

// The installed source, one per application context; the configured one (else off) until
// another is installed.
struct AdSourceState {
  std::mutex mutex;
  std::shared_ptr<AdSource> source = AdSources::sourceFromEnvironment();
};

std::mutex& sourceMutex() { return AppContext::current().state<AdSourceState>().mutex; }

std::shared_ptr<AdSource>& sourceSlot() { return AppContext::current().state<AdSourceState>().source; }

}  // namespace

std::shared_ptr<AdSource> AdSources::current() {
  std::lock_guard lock(sourceMutex());
  return sourceSlot();
}

void AdSources::setCurrent(std::shared_ptr<AdSource> source) {
  std::lock_guard lock(sourceMutex());
  sourceSlot() = source ? std::move(source) : std::make_shared<OffAdSource>();
}

std::shared_ptr<AdSource> AdSources::sourceFromEnvironment() {
  const std::string path = environmentValue("QIMU_ADS");
  if (path.empty()) return std::make_shared<OffAdSource>();
  auto source = FileAdSource::fromFile(path);
  if (!source) {
    qlog(source.error().localizedDescription() + "; ads stay off");
    return std::make_shared<OffAdSource>();
  }
  return *source;
}

bool AdSources::load(const AdRequest& request, const void* target,
                     std::function<void(const AdAnswer&)> deliver) {
  std::shared_ptr<AdSource> source = current();
  if (!source->enabled()) return false;
  std::shared_ptr<const AdAnswer> answer = source->answer(request);
  if (!answer) return true;
  if (answer->fromBackgroundThread) {
    detachThread([answer, deliver = std::move(deliver)] { deliver(*answer); }, "ad answer");
  } else {
    RunLoop::main().performAfter(answer->afterSeconds, target,
                                 [answer, deliver = std::move(deliver)] { deliver(*answer); });
  }
  return true;
}

void AdSources::cancelPending(const void* target) { RunLoop::main().cancelPerforms(target); }

}  // namespace qimu
