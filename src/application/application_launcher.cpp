#include "application/application_launcher.h"

#include <optional>

#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/requests_under_way.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"

namespace qimu {

namespace {

// The launch's hold on the store's writes. The launch sets a good many values (the settings,
// the launch counter, the user agent ...), most with a synchronize of their own, and the work
// it starts sets more as its answers come (the weather's date and unit, the prompt list's
// date): the store is written once, when the start has settled. The store and the main loop
// are made first, so they outlive the hold.
struct LaunchWrites {
  explicit LaunchWrites(AppContext&) : store(UserDefaults::standard()), loop(RunLoop::main()) {}
  ~LaunchWrites() {
    if (observer) loop.removeBeforeWaitingObserver(*observer);
    loop.cancelPerforms(this);
  }
  LaunchWrites(const LaunchWrites&) = delete;
  LaunchWrites& operator=(const LaunchWrites&) = delete;
  UserDefaults& store;
  RunLoop& loop;
  std::optional<UserDefaults::HeldWrites> hold;
  std::optional<uint64_t> observer;
  // The requests started when the running quiet period began.
  std::optional<uint64_t> quietFrom;
};

LaunchWrites& launchWrites() {
  return AppContext::current().state<LaunchWrites>();
}

// Ends the launch's hold (once): the store is written with what the start set, unless another
// hold is open.
void releaseLaunchWrites() {
  LaunchWrites& writes = launchWrites();
  if (writes.observer) {
    writes.loop.removeBeforeWaitingObserver(*writes.observer);
    writes.observer.reset();
  }
  writes.loop.cancelPerforms(&writes);
  writes.hold.reset();
}

// The start has settled once no request has been under way for kLaunchQuietSeconds (the
// start's work goes on in steps a few tenths of a second apart: a location, then its city,
// then the city's weather); a start whose requests keep going has its values written after
// kLaunchSettleLimit all the same.
constexpr double kLaunchQuietSeconds = 2.0;
constexpr double kLaunchSettleLimit = 10.0;
constexpr char kQuietSelector[] = "launchQuiet";

void releaseLaunchWritesOnceSettled() {
  LaunchWrites& writes = launchWrites();
  // Each time the main loop has nothing left to do and no request is under way, a quiet
  // period starts (unless one is running); it settles the start when no request started in it.
  writes.observer = writes.loop.addBeforeWaitingObserver([] {
    LaunchWrites& writes = launchWrites();
    if (writes.quietFrom || requestsUnderWay() > 0) return;
    writes.quietFrom = requestsStarted();
    writes.loop.performAfter(kLaunchQuietSeconds, &writes, kQuietSelector, [] {
      LaunchWrites& writes = launchWrites();
      if (requestsUnderWay() == 0 && writes.quietFrom == requestsStarted()) {
        releaseLaunchWrites();
      } else {
        writes.quietFrom.reset();
      }
    });
  });
  writes.loop.performAfter(kLaunchSettleLimit, &writes, [] { releaseLaunchWrites(); });
}

}  // namespace

std::shared_ptr<BBSDelegate> ApplicationLauncher::launch(const Dictionary& launchOptions) {
  LaunchWrites& writes = launchWrites();
  writes.hold.emplace(writes.store);
  std::shared_ptr<BBSDelegate> delegate;
  if (auto objects = InterfaceFiles::shared().load(kMainInterfaceFile)) {
    for (const auto& object : *objects) {
      if ((delegate = std::dynamic_pointer_cast<BBSDelegate>(object))) break;
    }
  }
  if (!delegate) {
    qlog(std::string("The main interface file \"") + kMainInterfaceFile +
         "\" gives no application delegate: the application does not launch");
    releaseLaunchWrites();
    return nullptr;
  }
  auto application = UIApplication::sharedApplication();
  application->setDelegate(delegate);
  if (!application->launch(launchOptions)) {
    qlog("The application delegate refused to launch");
    releaseLaunchWrites();
    return nullptr;
  }
  releaseLaunchWritesOnceSettled();
  return delegate;
}

void ApplicationLauncher::terminate() {
  // The termination writes the settings, the weather's and the stores' state, each value with
  // a synchronize of its own: the store is written once at its end, with the launch's values
  // when the start had not settled yet.
  UserDefaults::HeldWrites stopWrites(UserDefaults::standard());
  releaseLaunchWrites();
  UIApplication::sharedApplication()->terminate();
}

}  // namespace qimu
