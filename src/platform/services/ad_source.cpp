/*
 * Hands each ad load to the context's current source and delivers the answer it gets, either
 * through the main run loop or on a thread of its own. The source and the answer threads are both
 * kept as application context state. A load takes its own hold on the source and the answer, so
 * replacing the source does not disturb a load under way. Only answers waiting on the main loop
 * can be cancelled; those on threads run to their end.
 */
#include "platform/services/ad_source.h"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/file_ad_source.h"

namespace qimu {

void ScriptedAdSource::script(AdNetwork network, AdAnswer answer) {
  std::lock_guard lock(mutex_);
  scripts_[network].push_back(std::make_shared<const AdAnswer>(std::move(answer)));
}

std::shared_ptr<const AdAnswer> ScriptedAdSource::answer(const AdRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before the script is looked up, so loads that get no answer show up in requests()
  // too.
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

// Guards the slot below: hold it for as long as the reference from sourceSlot() is used.
std::mutex& sourceMutex() { return AppContext::current().state<AdSourceState>().mutex; }

std::shared_ptr<AdSource>& sourceSlot() { return AppContext::current().state<AdSourceState>().source; }

// The threads that deliver answers off the main loop. They belong to the application context:
// it waits for them as it ends, so no answer (nor the last hold on a delegate it releases)
// runs on into the state of a context that is gone.
class AdAnswerThreads {
 public:
  ~AdAnswerThreads() {
    std::vector<Entry> all;
    {
      // The entries are taken out under the lock but joined without it, because an answer that
      // calls start() needs the same mutex.
      std::lock_guard lock(mutex_);
      all.swap(threads_);
    }
    for (Entry& entry : all) entry.thread.join();
  }

  void start(std::function<void()> work) {
    // Shared by the thread and its entry, as the entry moves within the list while the thread
    // runs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done] {
      pthread_setname_np(pthread_self(), "ad answer");
      // An exception leaving a thread's function would end the process, so it is logged here
      // instead.
      try {
        work();
      } catch (const std::exception& e) {
        qlog(std::string("An ad answer threw: ") + e.what());
      } catch (...) {
        qlog("An ad answer threw a non-standard exception");
      }
      done->store(true);
    });
    std::vector<Entry> finished;
    std::lock_guard lock(mutex_);
    // Each start also clears away the threads whose work has returned, so the list doesn't grow
    // with every answer. Their joins are short, as the flag is set last.
    std::erase_if(threads_, [&](Entry& entry) {
      if (!entry.done->load()) return false;
      finished.push_back(std::move(entry));
      return true;
    });
    threads_.push_back(Entry{std::move(thread), std::move(done)});
    for (Entry& entry : finished) entry.thread.join();
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::vector<Entry> threads_;
};

}  // namespace

std::shared_ptr<AdSource> AdSources::current() {
  std::lock_guard lock(sourceMutex());
  return sourceSlot();
}

void AdSources::setCurrent(std::shared_ptr<AdSource> source) {
  std::lock_guard lock(sourceMutex());
  // The slot is never left null, so load() can use the source unchecked.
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

// True means that a request was made, not that an answer will come: a source answering null also
// gives true, and `deliver` is then dropped uncalled.
bool AdSources::load(const AdRequest& request, const void* target,
                     std::function<void(const AdAnswer&)> deliver) {
  std::shared_ptr<AdSource> source = current();
  if (!source->enabled()) return false;
  std::shared_ptr<const AdAnswer> answer = source->answer(request);
  if (!answer) return true;
  // A background answer starts at once: afterSeconds and `target` count only on the main loop.
  // Both closures hold the answer, which keeps it alive until delivered.
  if (answer->fromBackgroundThread) {
    AppContext::current().state<AdAnswerThreads>().start(
        [answer, deliver = std::move(deliver)] { deliver(*answer); });
  } else {
    RunLoop::main().performAfter(answer->afterSeconds, target,
                                 [answer, deliver = std::move(deliver)] { deliver(*answer); });
  }
  return true;
}

void AdSources::cancelPending(const void* target) { RunLoop::main().cancelPerforms(target); }

}  // namespace qimu
