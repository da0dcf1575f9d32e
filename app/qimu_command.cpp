#include "app/qimu_command.h"

#include <memory>
#include <mutex>

#include "app/home_lock.h"
#include "app/outbox_notice.h"
#include "app/road/screen_road.h"
#include "app/road/road_reader.h"
#include "app/site_address.h"
#include "app/thread_address.h"
#include "application/application_launcher.h"
#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "platform/display/display_runner.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log_file.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/curl_transport.h"
#include "platform/services/location_services.h"
#include "platform/services/outbox.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/new_topic_endpoints.h"
#include "sample-site/sample_site.h"
#include "sample-site/weather_endpoints.h"
#include "site/model/kiv_bbs_item.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {
namespace {

// The folder of the home where the bundled sample site keeps what its members post and join.
constexpr char kSampleSiteFolder[] = "SampleSite";

// The screen classes of the tabs that are built into this program.
std::string builtTabs() {
  std::string tabs;
  for (const MainTab& tab : mainTabs()) {
    auto& registry = ClassRegistry::shared();
    if (registry.isRegistered(tab.screenClass + "_iPhone") ||
        registry.isRegistered(tab.screenClass)) {
      tabs += (tabs.empty() ? "" : ", ") + tab.title;
    }
  }
  return tabs;
}

int runDemo(std::ostream& out, std::ostream& err) {
  out << "== Application: launched";
  auto delegate = ApplicationLauncher::launch();
  if (!delegate) {
    out << "\n";
    err << "qimu demo: the application does not launch\n";
    return 1;
  }
  const std::string tabs = builtTabs();
  out << "; tabs: " << (tabs.empty() ? "none of the forum screens is built yet" : tabs) << "\n";
  // The walk taps through the screens as a person does, on the application's own window.
  ScreenRoad road;
  const bool ok = road.run(out);
  ApplicationLauncher::terminate();
  // Said as written only when the file holds them.
  if (UserDefaults::standard().synchronize()) {
    out << "== Application: terminated, settings, favourites and history written\n";
  } else {
    out << "== Application: terminated; settings, favourites and history could NOT be written to "
        << UserDefaults::standard().filePath() << " (the log says why)\n";
  }
  out.flush();
  if (!ok) {
    err << "qimu demo: " << road.report().error << "\n";
    return 1;
  }
  out << "qimu demo: the main road ran to its end\n";
  return 0;
}

int runApplication(const QimuCommand& command, std::ostream& out, std::ostream& err) {
  if (!command.threadURL.empty() && !ClassRegistry::shared().isRegistered("ThreadViewController")) {
    err << "qimu: --thread needs the thread reader, which is not built into this program yet\n";
    return 2;
  }
  std::shared_ptr<BBSDelegate> delegate = ApplicationLauncher::launch();
  if (!delegate) {
    err << "qimu: the application does not launch\n";
    return 1;
  }
  if (!command.threadURL.empty()) {
    // The thread opens in the reader over the main screen, as a list screen opens it.
    std::shared_ptr<UINavigationController> navigation = delegate->navigationController();
    if (!navigation) {
      err << "qimu: --thread: the application has no navigation controller to show the reader\n";
      ApplicationLauncher::terminate();
      return 1;
    }
    auto item = kivBBSItem::create();
    item->urlString = command.threadURL;
    std::shared_ptr<ThreadViewController> reader = makeRoadReader();
    reader->setMBBSItem(item);
    navigation->pushViewController(reader, false);
    out << "qimu: the thread " << command.threadURL << " is open in the reader" << std::endl;
  }
  const std::string tabs = builtTabs();
  out << "qimu: tabs shown: "
      << (tabs.empty() ? "none yet (the forum screens are not built)" : tabs) << std::endl;
  DisplayServer::Options options;
  options.port = command.port;
  // The address is kept in the home: a restarted qimu serves the same one, so an open tab
  // reconnects.
  const DisplayAddressStore keptAddress = DisplayAddressStore::inHome();
  const int status = runDisplayUntilStopped(options, command.openInBrowser, out, err, &keptAddress);
  // A stop signal ends the application as the platform ends it: the stores are written.
  ApplicationLauncher::terminate();
  return status;
}

// What the application sends on the person's behalf is said on the terminal, one whole line
// at a time (records come from any thread).
class OutboxNotices {
 public:
  explicit OutboxNotices(std::ostream& out) {
    Outbox::shared().setObserver([&out, mutex = std::make_shared<std::mutex>()](
                                     const OutboxRecord& record, const std::string& file) {
      if (auto notice = outboxNotice(record, file)) {
        std::lock_guard lock(*mutex);
        out << *notice << std::endl;
      }
    });
  }
  ~OutboxNotices() { Outbox::shared().setObserver({}); }
  OutboxNotices(const OutboxNotices&) = delete;
  OutboxNotices& operator=(const OutboxNotices&) = delete;
};

}  // namespace

int QimuCommand::run(std::ostream& out, std::ostream& err) const {
  const char* name = demo ? "qimu demo" : "qimu";
  if (!threadURL.empty()) {
    if (auto checked = checkThreadAddress(threadURL); !checked) {
      err << name << ": --thread: " << checked.error().localizedDescription() << std::endl;
      return 2;
    }
  }
  // One qimu at a time on a home: two would overwrite each other's settings and history.
  const std::string home = AppHome::rootPath();
  auto lock = HomeLock::acquire(home);
  if (!lock) {
    err << name << ": " << lock.error().localizedDescription() << std::endl;
    return 1;
  }
  // The application's log lines are kept in the home, out of the person's terminal.
  const std::string logFile = home + "/Library/Logs/qimu.log";
  const bool logged = setLogFile(logFile);
  struct LogBackToStderr {
    ~LogBackToStderr() { setLogFile(""); }
  } logBack;

  // The run's application state: settings, user defaults, run loop, transport, stores ...
  // Made once the home is ours and the log goes to its file, since the libraries' set-up may
  // already read the stored settings and log about them.
  AppContext context;

  std::unique_ptr<sample::SampleSite> sampleSite;
  std::vector<std::string> connectTo;
  if (site.empty()) {
    // What its members post and join is kept in the home, as a real site keeps it.
    sampleSite = std::make_unique<sample::SampleSite>(sample::defaultPagesDir(),
                                                      appendPathComponent(home, kSampleSiteFolder));
    sample::installForumRoutes(*sampleSite);
    // Its members can log in, follow threads and reply.
    sample::installMemberEndpoints(*sampleSite);
    // And post new topics.
    sample::installNewTopicEndpoints(*sampleSite);
    // Its weather answers for every city, dated today.
    sample::installWeatherEndpoints(*sampleSite);
    if (!sampleSite->start()) {
      err << name << ": cannot start the bundled sample site on loopback\n";
      return 1;
    }
    out << name << ": no --site given: the bundled sample site serves the forum at 127.0.0.1:"
        << sampleSite->port() << std::endl;
    connectTo = {sampleSite->connectToSpec()};
    // The weather panel finds its city by location: with none configured, the device is in
    // the sample site's city, so the weather shows from the start.
    if (environmentValue("QIMU_LOCATION").empty()) {
      const sample::SampleCity& city = sample::kSampleCity;
      LocationServices::shared().placeDeviceAt(
          city.latitude, city.longitude,
          CLPlacemark{city.locality, city.administrativeArea, city.subLocality});
      out << name << ": no QIMU_LOCATION given: the device is in the sample site's city, "
          << city.name << " (QIMU_LOCATION=lat,lon and QIMU_LOCATION_PLACE=city,province,district"
          << " place it elsewhere; 设置 → 城市天气 chooses a city by hand)" << std::endl;
    }
  } else {
    auto address = SiteAddress::parse(site);
    if (!address) {
      err << name << ": --site: " << address.error().localizedDescription() << "\n";
      return 2;
    }
    if (auto reached = address->probe(); !reached) {
      err << name << ": the site cannot be reached at " << reached.error().localizedDescription()
          << "\n";
      return 1;
    }
    out << name << ": the site's hosts are reached at " << site << std::endl;
    connectTo = address->connectTo;
  }
  out << name << ": its home (settings, history, caches) is " << home << "; "
      << (logged ? "its log is " + logFile : std::string("its log goes to standard error"))
      << std::endl;

  setConnectToEntries(connectTo);
  OutboxNotices notices(out);
  const int status = demo ? runDemo(out, err) : runApplication(*this, out, err);
  if (sampleSite) sampleSite->stop();
  return status;
}

}  // namespace qimu
