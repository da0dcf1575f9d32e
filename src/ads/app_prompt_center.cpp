/*
 * Keeps a list of application entries, has them looked up, and shows an alert for those with
 * something new to offer. start() restores the saved list, merges in the running application's
 * entry, fetches the promotion list when it is due, and then has run() start the lookups. Each
 * finished lookup comes back through AppPromptUpdateDidFinished(), which may queue a prompt. The
 * queue's thread waits out the delay and hands the alert to the main thread; the two share only
 * the flags in flags_. end() undoes all of this and saves the list, and start() calls it first.
 */
#include "ads/app_prompt_center.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "common/dates/nsdate_ex.h"
#include "common/review/rv_review_switch.h"
#include "common/text/nsstring_filter.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/ustring.h"
#include "platform/net/url.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {
namespace {

constexpr char kListFile[] = "PH";
constexpr char kLastUpdateDateKey[] = "push_apps_lastUpdateDate";
constexpr char kListPath[] = "/download/push_apps.txt";
constexpr char kDefaultUpdateMessage[] = "新版本发布了，是否要去更新？";
// The promotion list is fetched at most every five days.
constexpr double kListSpacingSeconds = 432000;
constexpr double kListTimeOutSeconds = 60;
// A queued prompt waits a minute before its alert.
constexpr double kPromptWaitSeconds = 60;
// Every wait on the queue's thread is cut into steps of this length, so that a stop is noticed
// about a tenth of a second after it is asked for.
constexpr auto kWaitStep = std::chrono::milliseconds(100);

// Belongs to one application context. The mutex covers only the creation of the centre, not its
// use.
struct PromptCenterState {
  std::mutex mutex;
  std::shared_ptr<AppPromptCenter> center;
};

// The control characters the list's records are trimmed of (line breaks among them).
const std::string& controlCharacters() {
  static const std::string characters = [] {
    std::string all;
    for (char c = 0; c < 0x20; ++c) all += c;
    return all + '\x7f';
  }();
  return characters;
}

// Empty parts are kept, so that a field's position never shifts: "a||b" gives "a", "" and "b", and
// an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}


// Waits, in steps, until the clock reaches `until`; false when `stop` said so.
template <class Stop>
bool waitOnClock(double until, Stop stop) {
  std::shared_ptr<Clock> clock = Clock::currentShared();
  while (clock->now() < until) {
    if (stop()) return false;
    std::this_thread::sleep_for(kWaitStep);
  }
  // Asked once more, because a stop may come during the last sleep, or `until` may have passed
  // before the loop began.
  return !stop();
}

}  // namespace

std::shared_ptr<AppPromptCenter> AppPromptCenter::sharedAppPromptCenter() {
  auto& state = AppContext::current().state<PromptCenterState>();
  std::lock_guard lock(state.mutex);
  if (!state.center) state.center = std::make_shared<AppPromptCenter>();
  return state.center;
}

AppPromptCenter::AppPromptCenter() = default;

AppPromptCenter::~AppPromptCenter() {
  // Raised before the queue is dropped: the last loop of handleAppChanged() watches this flag and
  // not the cancellation, so without it the queue's destructor would wait for a thread that never
  // leaves.
  flags_->needExist = true;
  if (mRequest_) mRequest_->clearDelegatesAndCancel();
  if (handleAppsQueue_) handleAppsQueue_->cancelAllOperations();
  // The queue's destructor waits for its thread, which sees the centre ended within a step.
  handleAppsQueue_.reset();
}

// Creates the list on first use. That matters to save() and run(), which do nothing while there is
// no list but do work on an empty one.
std::vector<AppPromptPtr>& AppPromptCenter::list() {
  if (!mAppList_) mAppList_.emplace();
  return *mAppList_;
}

const std::vector<AppPromptPtr>& AppPromptCenter::apps() const {
  static const std::vector<AppPromptPtr> none;
  return mAppList_ ? *mAppList_ : none;
}

std::string AppPromptCenter::productName() {
  return Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").stringValue();
}

std::string AppPromptCenter::productVersion() {
  return Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

// ---- Start and end ----

void AppPromptCenter::start(const std::shared_ptr<UIViewController>& controller,
                            const std::optional<std::string>& currentAppID) {
  // An entry is made even without an id. It joins the list for this run, but load() skips it when
  // the archive is next read.
  auto current = std::make_shared<AppPrompt>();
  current->appid = currentAppID;
  start(controller, current);
}

void AppPromptCenter::start(const std::shared_ptr<UIViewController>& controller,
                            const AppPromptPtr& current) {
  end();
  // Must follow end(), which raises the flag and drops the old queue. That queue's thread is gone
  // by now, so lowering the flag cannot revive one of its waits.
  flags_->needExist = false;
  mRootViewController_ = controller;
  // Loaded before the running application's entry is added, so that private_addApp() finds the
  // archived entry and can compare its version with the present one.
  load();
  if (current) {
    // Type 1 marks the running application. listFinished() passes over entries whose type is not
    // 0, so the fetched list cannot overwrite this one.
    current->promptType = 1;
    if (!current->promptMessage) current->promptMessage = kDefaultUpdateMessage;
    if (!current->appName) current->appName = productName();
    current->appLastPromptVersion = productVersion();
    current->setAppVersion(productVersion());
    private_addApp(current);
  }
  if (!handleAppsQueue_) handleAppsQueue_ = std::make_shared<OperationQueue>();
  // While the last update is recent enough, the restored list is looked up as it is, without a
  // request.
  if (!needUpdateConfigure()) {
    run();
    return;
  }
  const std::optional<URL> url = URL::parse("http://" + RVReviewSwitch::configHost() + kListPath);
  if (!url) {
    run();
    return;
  }
  mRequest_ = HttpRequest::requestWithURL(*url);
  mRequest_->setTimeOutSeconds(kListTimeOutSeconds);
  // The centre owns the request and the request owns its blocks; a strong reference here would
  // close a cycle and keep both alive.
  std::weak_ptr<AppPromptCenter> weak = self();
  mRequest_->setCompletionBlock([weak](HttpRequest& request) {
    if (auto center = weak.lock()) center->listFinished(request);
  });
  mRequest_->setFailedBlock([weak](HttpRequest&) {
    if (auto center = weak.lock()) center->listFailed();
  });
  mRequest_->startAsynchronous();
}

// The order matters: the entries are cancelled and saved while mAppList_ still exists, since
// save() does nothing without it, and needExist is raised before the queue goes, so that its
// thread can leave its waits.
void AppPromptCenter::end() {
  flags_->prompted = false;
  flags_->needExist = true;
  mRootViewController_.reset();
  if (mRequest_) {
    mRequest_->clearDelegatesAndCancel();
    mRequest_.reset();
  }
  if (mAppList_) {
    for (const AppPromptPtr& app : *mAppList_) app->cancel();
  }
  save();
  if (handleAppsQueue_) handleAppsQueue_->cancelAllOperations();
  handleAppsQueue_.reset();
  mAppList_.reset();
}

// ---- The list ----

std::optional<Date> AppPromptCenter::lastUpdateDate() {
  // The defaults are read once. lastUpdateDateRead_ remembers a miss as well, so an absent or
  // non-numeric value is not looked up again.
  if (!lastUpdateDate_ && !lastUpdateDateRead_) {
    lastUpdateDateRead_ = true;
    const Value stored = UserDefaults::standard().objectForKey(kLastUpdateDateKey);
    if (stored.isNumber()) {
      lastUpdateDate_ = Date::fromTimeIntervalSince1970(static_cast<double>(stored.longLongValue()));
    }
  }
  return lastUpdateDate_;
}

void AppPromptCenter::setLastUpdateDate(std::optional<Date> date) {
  lastUpdateDate_ = date;
  lastUpdateDateRead_ = true;
  // A null date clears only the copy in memory. The stored value stays, but this object no longer
  // reads it.
  if (!date) return;
  // Stored in whole seconds: 1000.9 is kept as 1000.
  UserDefaults::standard().setObject(
      Value(static_cast<int64_t>(static_cast<uint64_t>(date->timeIntervalSince1970()))),
      kLastUpdateDateKey);
  UserDefaults::standard().synchronize();
}

// With no known date the list counts as due, so a first start normally fetches it.
bool AppPromptCenter::needUpdateConfigure() {
  const std::optional<Date> last = lastUpdateDate();
  return !last || expirationDay(*last, kListSpacingSeconds);
}

// Adds to the list without clearing it first; private_addApp() folds entries with the same id into
// one. A missing file is passed over silently, an unreadable archive is logged.
void AppPromptCenter::load() {
  const std::optional<std::string> path = Utility::appDocumentsFile(kListFile);
  if (!path || !FileManager::defaultManager().fileExistsAtPath(*path)) return;
  Result<Data> bytes = FileManager::defaultManager().contentsAtPath(*path);
  if (!bytes) return;
  Result<Value> archived = unarchiveObjectWithData(*bytes);
  const Array* entries = archived ? archived->array() : nullptr;
  if (!entries) {
    qlog("The prompt list \"PH\" cannot be read: it starts empty");
    return;
  }
  for (const Value& entry : *entries) {
    AppPromptPtr app = entry.objectAs<AppPrompt>();
    // Ids of four or fewer UTF-16 units are dropped: "1234" is skipped, "12345" is kept.
    if (app && app->appid && utf16Length(*app->appid) > 4) private_addApp(app);
  }
}

void AppPromptCenter::save() {
  // Without a list the file is left alone, so a save after end() cannot replace the archive with
  // an empty one.
  if (!mAppList_) return;
  Array entries;
  for (const AppPromptPtr& app : *mAppList_) entries.emplace_back(app);
  const std::optional<std::string> path = Utility::appDocumentsFile(kListFile);
  Result<Data> bytes = archivedDataWithRootObject(Value(std::move(entries)));
  if (!path || !bytes || !writeFileAtomically(*path, *bytes)) qlog("save failed!");
}

bool AppPromptCenter::addApp(const AppPromptPtr& app) {
  private_addApp(app);
  save();
  return true;
}

// Merges by id. A known entry stays in place and takes over the fields copied below, so pointers
// to it stay valid and its other state, such as lastPromptDate, survives; `n` itself is then not
// kept. An unknown id is appended. Two entries without an id count as the same.
bool AppPromptCenter::private_addApp(const AppPromptPtr& n) {
  std::vector<AppPromptPtr>& apps = list();
  for (const AppPromptPtr& existing : apps) {
    if (existing->appid != n->appid) continue;
    existing->inURLSchemes = n->inURLSchemes;
    existing->promptMessage = n->promptMessage;
    existing->appPushVersion = n->appPushVersion;
    existing->appName = n->appName;
    // Compared before the kept version is replaced at the end of the merge. If either version is
    // missing, nothing is reset.
    if (existing->appLastPromptVersion && n->appLastPromptVersion &&
        versionStringCompare(*n->appLastPromptVersion, *existing->appLastPromptVersion) == 1) {
      if (existing->promptType == 1) {
        // The running application was updated since its entry was kept: the version found
        // is settled, and a later one is looked up and prompted again.
        existing->setAppVersion(n->appLastPromptVersion);
        existing->setIsChanged(false);
        existing->canPrompt = true;
      }
      // This is the date needUpdateConfigure() reads, so a version change also restarts the wait
      // for the next list fetch.
      setLastUpdateDate(Date::now());
    }
    existing->appLastPromptVersion = n->appLastPromptVersion;
    return true;
  }
  apps.push_back(n);
  return true;
}

std::vector<std::vector<std::string>> AppPromptCenter::appsFromConfigureContent(
    std::string_view content) {
  std::vector<std::vector<std::string>> records;
  const std::string_view whole =
      trimAscii(trimAscii(content, controlCharacters()), controlCharacters() + ' ');
  // "1|a;\n2|b;" splits into "1|a", "\n2|b" and "". Trimming removes the line break, and the empty
  // tail is dropped for want of a "|", which leaves {"1","a"} and {"2","b"}.
  for (const std::string& record : split(whole, ';')) {
    const std::string_view line = trimAscii(record, controlCharacters());
    if (line.find('|') == std::string_view::npos) continue;
    records.push_back(split(line, '|'));
  }
  return records;
}

// The saved list is looked up all the same. The update date is not touched, so the list is still
// due at the next start.
void AppPromptCenter::listFailed() {
  mRequest_.reset();
  run();
}

void AppPromptCenter::listFinished(HttpRequest& request) {
  const std::string content = request.responseString();
  // anyRecord means that the answer held at least one full record, even one skipped further down,
  // and is what dates the fetch. An answer with none, such as an error page, leaves the date alone
  // and the list due.
  bool anyRecord = false;
  bool changed = false;
  for (const std::vector<std::string>& fields : appsFromConfigureContent(content)) {
    // Fields 0 to 6 must exist, as the last one is read below; field 2 is not used.
    if (fields.size() < 7) continue;
    anyRecord = true;
    const std::string id = filterControlString(fields[0]);
    if (utf16Length(id) <= 2) continue;
    AppPromptPtr found;
    for (const AppPromptPtr& app : list()) {
      if (app->appid == id) {
        found = app;
        break;
      }
    }
    AppPromptPtr app = found ? found : std::make_shared<AppPrompt>();
    if (found && found->promptType != 0) continue;
    app->appid = id;
    app->inURLSchemes = fields[1];
    app->appPushVersion = fields[3];
    app->appName = fields[4];
    app->promptMessage = fields[5];
    app->prompDeviceTtype = Value(fields[6]).intValue();
    // A found entry has been changed in place through the shared pointer, so only a new one needs
    // adding.
    if (!found) private_addApp(app);
    changed = true;
  }
  if (anyRecord) {
    setLastUpdateDate(Date::now());
    if (changed) save();
  }
  mRequest_.reset();
  run();
}

void AppPromptCenter::run() {
  if (!mAppList_) return;
  // Works on a copy, so the loop and its entries stay valid should an entry's update lead to a
  // change of mAppList_.
  const std::vector<AppPromptPtr> apps = *mAppList_;
  for (const AppPromptPtr& app : apps) app->updateIfNeed(self());
}

// ---- Scheduling ----

void AppPromptCenter::AppPromptUpdateDidFinished(AppPrompt& app, const std::optional<Error>&) {
  // Saved whatever the outcome, since the error is not looked at; only isChanged decides whether a
  // prompt may follow.
  save();
  if (!app.isChanged) return;
  // The running application's entry needs no further test, while a promotion must also exist in
  // the store.
  if (app.promptType == 1 || app.appExistInAppStore()) {
    addAppOperation(std::static_pointer_cast<AppPrompt>(app.shared_from_this()));
  }
}

void AppPromptCenter::addAppOperation(const AppPromptPtr& app) {
  if (flags_->prompted || !handleAppsQueue_) return;
  std::weak_ptr<AppPromptCenter> weak = self();
  std::shared_ptr<PromptFlags> flags = flags_;
  // The minute counts from queueing, not from the operation's start: queued at 100 and begun at
  // 110, it waits until 160, which is 50 s more.
  const double promptAt = Clock::current().now() + kPromptWaitSeconds;
  handleAppsQueue_->addOperation(
      [weak, flags, app, promptAt](const OperationQueue::Operation& operation) {
        handleAppChanged(weak, flags, app, promptAt, operation);
      });
}

bool AppPromptCenter::mayPrompt(const AppPromptPtr& app) {
  // Only promotions are tested, as the running application is installed by nature. The lost
  // permission reaches the archive with the next save().
  if (app->promptType == 0 && app->Installed()) {
    app->canPrompt = false;
    return false;
  }
  return app->canPromptAtDate() && mRootViewController_ != nullptr;
}

// On the queue's thread. It holds no reference to the centre (which must end on the main
// thread): it reads the shared flags and asks the main thread for everything else.
void AppPromptCenter::handleAppChanged(const std::weak_ptr<AppPromptCenter>& weak,
                                       const std::shared_ptr<PromptFlags>& flags,
                                       const AppPromptPtr& app, double promptAt,
                                       const OperationQueue::Operation& operation) {
  auto stop = [&flags, &operation] { return flags->needExist.load() || operation.isCancelled(); };
  // Shared with the block because this function may return before the block runs; the block then
  // fills a promise nobody reads.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> allowed = answer->get_future();
  dispatchMain([weak, app, answer] {
    auto center = weak.lock();
    answer->set_value(center && !center->needExist() && center->mayPrompt(app));
  });
  // Polled rather than waited on without limit: the main thread may itself be waiting for this
  // thread in the queue's destructor, and then the block could not run and both would hang.
  while (allowed.wait_for(kWaitStep) != std::future_status::ready) {
    if (stop()) return;
  }
  if (!allowed.get()) return;
  if (!waitOnClock(promptAt, stop)) return;

  // Raised before the block is handed over. Raised afterwards, it could overwrite the main
  // thread's own clearing and stay up with no alert open.
  flags->promptPending = true;
  dispatchMain([weak, app] {
    if (auto center = weak.lock()) center->mainThreadPromptApp(app);
  });
  // One alert per foreground period: the queue stays here until the centre ends, or drops
  // what waits once a prompt was confirmed and answered.
  while (!flags->needExist) {
    // prompted goes up as soon as the user accepts, while promptPending falls only in popEnd(), so
    // both are needed to wait for the product sheet to close. After "later" prompted stays false,
    // and the loop holds back the other prompts until the centre ends.
    if (!flags->promptPending && flags->prompted) {
      // handleAppsQueue_ belongs to the main thread, so the cancelling is done there.
      dispatchMain([weak] {
        auto center = weak.lock();
        if (center && center->handleAppsQueue_) center->handleAppsQueue_->cancelAllOperations();
      });
      return;
    }
    std::this_thread::sleep_for(kWaitStep);
  }
}

void AppPromptCenter::mainThreadPromptApp(const AppPromptPtr& app) {
  // The centre may have ended between the hand-over and this call. The pending mark is cleared so
  // that it does not outlast the prompt.
  if (flags_->needExist || !mRootViewController_) {
    flags_->promptPending = false;
    return;
  }
  currentPromptApp_ = app;
  const Bundle& bundle = Bundle::main();
  // Buttons are numbered in the order passed. For the running application 0 is "later" and 1 is
  // "upgrade"; for a promotion 0 is "never again", 1 is "download" and 2 is "later".
  long answer = 0;
  if (app->promptType == 1) {
    const std::string message = app->appName.value_or("") + "(V" +
                                app->getAppVersion().value_or("") + ")" +
                                app->promptMessage.value_or("");
    answer = NLBaseAlert::ModeAlertTitle(bundle.localizedString("温馨提示"), message,
                                         bundle.localizedString("稍后提醒"),
                                         bundle.localizedString("升级"));
  } else {
    answer = NLBaseAlert::ModeAlertTitle(
        bundle.localizedString("温馨提示"), app->promptMessage, bundle.localizedString("不再提醒"),
        bundle.localizedString("下载"), bundle.localizedString("稍后提醒"));
  }
  // Set for every answer, and before willPop(), whose save() writes it to the archive.
  app->lastPromptDate = Date::now();
  if (answer == 1) {
    // From here on addAppOperation() refuses new prompts until end() lowers the flag, even if the
    // page below cannot be opened.
    flags_->prompted = true;
    if (app->promptType == 0 && SKStoreProductViewController::isAvailable()) {
      presentProductSheet(app);
      return;
    }
    const std::optional<URL> page =
        app->appid ? URL::parse("https://" + AppUtils::storeHost() + "/app/id" + *app->appid)
                   : std::nullopt;
    // Nothing could be shown, so the entry is not settled and keeps its permission to prompt.
    if (!page || !URLOpener::canOpenURL(*page)) {
      willPop(false);
      popEnd();
      return;
    }
    if (URLOpener::openURL(*page)) {
      willPop(true);
      popEnd();
    }
    return;
  }
  if (answer == 0 && app->promptType == 0) {
    willPop(true);  // "不再提醒"
  } else {
    // "稍后提醒": the prompt comes back at its next time (a week on).
    willPop(false);
  }
  popEnd();
}

void AppPromptCenter::presentProductSheet(const AppPromptPtr& app) {
  sheet_ = SKStoreProductViewController::create();
  sheet_->setDelegate(self());
  std::weak_ptr<AppPromptCenter> weak = self();
  const std::optional<int64_t> id = app->numberID();
  sheet_->loadProductWithParameters(
      Dictionary{{SKStoreProductParameterITunesItemIdentifier,
                  id ? Value(*id) : Value()}},
      [weak](bool loaded, const std::optional<Error>& error) {
        auto center = weak.lock();
        if (!center) return;
        // A loaded product settles the entry, but popEnd() is left to
        // productViewControllerDidFinish(), so the prompt stays pending while the sheet is up. A
        // failed load ends the prompt at once.
        if (loaded) {
          center->willPop(true);
          return;
        }
        qlog(error ? error->localizedDescription() : std::string("(null)"));
        center->willPop(false);
        center->popEnd();
      });
  if (mRootViewController_) mRootViewController_->presentViewController(sheet_, true);
}

// Needs currentPromptApp_, so it must come before popEnd(). A settled promotion also loses its
// changed mark; the running application keeps its own until private_addApp() sees a newer version
// installed.
void AppPromptCenter::willPop(bool settled) {
  if (settled && currentPromptApp_) {
    currentPromptApp_->canPrompt = false;
    if (currentPromptApp_->promptType == 0) currentPromptApp_->setIsChanged(false);
  }
  save();
}

// Lowering promptPending is what lets the thread in handleAppChanged() finish once prompted is
// set.
void AppPromptCenter::popEnd() {
  currentPromptApp_.reset();
  flags_->promptPending = false;
}

// Closes the sheets of both presentProductSheet() and presentAppStoreForID(). Whether the entry is
// settled was decided when the product loaded, so only the prompt is ended here.
void AppPromptCenter::productViewControllerDidFinish(SKStoreProductViewController& controller) {
  controller.dismissViewControllerAnimated(true);
  sheet_.reset();
  popEnd();
}

int AppPromptCenter::presentAppStoreForID(const std::optional<std::string>& identifier,
                                          const std::optional<std::string>& address) {
  // Both values are required, although the address is used only where the product sheet is
  // unavailable.
  if (!identifier || !address) return -1;
  if (SKStoreProductViewController::isAvailable()) {
    sheet_ = SKStoreProductViewController::create();
    sheet_->setDelegate(self());
    // The completion is empty: 0 is returned without waiting to learn whether the product loaded.
    sheet_->loadProductWithParameters(
        Dictionary{{SKStoreProductParameterITunesItemIdentifier, Value(*identifier)}}, {});
    if (mRootViewController_) mRootViewController_->presentViewController(sheet_, true);
    return 0;
  }
  const std::optional<URL> url = URL::parse(*address);
  return url && URLOpener::openURL(*url) ? 0 : 2;
}

}  // namespace qimu
