#pragma once
// AppPromptCenter: asks the user to update the running application when the application
// store offers a newer version, and keeps the list of the maker's other applications fetched
// from the configuration server ("/download/push_apps.txt"), looked up and scheduled the same
// way. It shows at most one alert per foreground period, 60 s after the prompt was queued;
// each entry at most once a week.
//
// Started at launch and on every return to the foreground, ended on entering the background
// and at termination. Everything runs on the main thread except the queued prompts, which
// wait on the centre's own queue thread; what both threads read is atomic, and the entry
// whose alert is up is set and cleared on the main thread only.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/app_prompt.h"
#include "engine/app/app_prompt_center_services.h"
#include "platform/foundation/object.h"
#include "platform/foundation/operation_queue.h"
#include "platform/net/http_request.h"
#include "platform/services/store_product_view_controller.h"

namespace qimu {

class AppPromptCenter : public Object,
                        public AppPromptCenterServices,
                        public AppPromptDelegate,
                        public SKStoreProductViewControllerDelegate {
 public:
  AppPromptCenter();
  ~AppPromptCenter() override;
  std::string className() const override { return "AppPromptCenter"; }

  // The application context's centre (never released while the context lives).
  static std::shared_ptr<AppPromptCenter> sharedAppPromptCenter();

  // `start:currentAppID:`.
  void start(const std::shared_ptr<UIViewController>& controller,
             const std::optional<std::string>& currentAppID) override;
  // `start:needUpdate:`: with the running application's entry, or none.
  void start(const std::shared_ptr<UIViewController>& controller, const AppPromptPtr& current);
  void end() override;

  size_t count() const { return mAppList_ ? mAppList_->size() : 0; }
  const std::vector<AppPromptPtr>& apps() const;
  std::optional<Date> lastUpdateDate();
  void setLastUpdateDate(std::optional<Date> date);
  bool needUpdateConfigure();

  void load();
  void save();
  bool addApp(const AppPromptPtr& app);
  bool private_addApp(const AppPromptPtr& app);
  void run();
  // The records of a promotion list text: each the list of its "|"-separated fields.
  static std::vector<std::vector<std::string>> appsFromConfigureContent(std::string_view text);

  void AppPromptUpdateDidFinished(AppPrompt& app, const std::optional<Error>& error) override;
  void addAppOperation(const AppPromptPtr& app);
  void mainThreadPromptApp(const AppPromptPtr& app);
  void willPop(bool settled);
  void popEnd();

  static std::string productName();
  static std::string productVersion();
  // -1 without identifier or address; 0 after the product sheet (or the address) was shown;
  // 2 when the address could not be opened.
  int presentAppStoreForID(const std::optional<std::string>& identifier,
                           const std::optional<std::string>& url);
  void productViewControllerDidFinish(SKStoreProductViewController& controller) override;

  AppPromptPtr currentPromptApp() const { return currentPromptApp_; }
  bool prompted() const { return flags_->prompted.load(); }
  bool needExist() const { return flags_->needExist.load(); }

 private:
  std::shared_ptr<AppPromptCenter> self() {
    return std::static_pointer_cast<AppPromptCenter>(shared_from_this());
  }
  std::vector<AppPromptPtr>& list();
  void listFinished(HttpRequest& request);
  void listFailed();
  // What the queue thread asks of the main thread: whether the entry may be prompted now
  // (an installed promotion loses its permission here).
  bool mayPrompt(const AppPromptPtr& app);
  // What the main thread and the queue's thread both read.
  struct PromptFlags {
    std::atomic<bool> needExist{true};
    // An alert has been handed to the main thread and not yet answered.
    std::atomic<bool> promptPending{false};
    std::atomic<bool> prompted{false};
  };
  static void handleAppChanged(const std::weak_ptr<AppPromptCenter>& weak,
                               const std::shared_ptr<PromptFlags>& flags, const AppPromptPtr& app,
                               double promptAt, const OperationQueue::Operation& operation);
  void presentProductSheet(const AppPromptPtr& app);

  std::optional<Date> lastUpdateDate_;
  bool lastUpdateDateRead_ = false;
  std::optional<std::vector<AppPromptPtr>> mAppList_;
  std::shared_ptr<OperationQueue> handleAppsQueue_;
  std::shared_ptr<UIViewController> mRootViewController_;
  std::shared_ptr<HttpRequest> mRequest_;
  std::shared_ptr<PromptFlags> flags_ = std::make_shared<PromptFlags>();
  AppPromptPtr currentPromptApp_;
  std::shared_ptr<SKStoreProductViewController> sheet_;
};

}  // namespace qimu
