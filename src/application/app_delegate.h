#pragma once
// AppDelegate: the site's application delegate. It supplies the site's identifiers (store,
// analytics, ad mediation), opens the new-topic composer and is its sender (the site's
// new-topic exchange, site/post/new_thread_exchange.h); everything else is the framework's
// (BBSDelegate).
#include <memory>
#include <optional>
#include <string>

#include "application/bbs_delegate.h"
#include "screens/editors/post_new_thread_protocal.h"

namespace qimu {

class AppDelegate : public BBSDelegate, public PostNewThreadProtocal {
 public:
  std::string className() const override { return "AppDelegate"; }

  // The running application's delegate when it is the site's; null otherwise.
  static std::shared_ptr<AppDelegate> shareAppDelegate();

  std::optional<std::string> appID() const override;
  std::optional<std::string> trackerWithTrackingId() const override;
  std::optional<std::string> adCenterID() const override;

  // With a stored name and password, pushes the new-topic composer (interface file
  // "NewThreadViewController") with this delegate as its sender; otherwise asks whether to log
  // in first and, on "确认", pushes the login screen (AddUserViewController with the interface
  // file "AddUserViewController_ex").
  // The argument is ignored.
  void postNewThread(const ObjectPtr& sender) override;

  // ---- The new-topic sender ----
  std::optional<SendStep> PostNewThreadWithHandleLogin(Object& editor) override;
  SendStep PostNewThreadRequestMessage(Object& editor, const std::string& text) override;
  SendStep PostNewThreadHandleResult(Object& editor, HttpRequest& request) override;
  void PostNewThreadFinish(Object& editor) override;

  static constexpr const char* kNewThreadInterfaceFile = "NewThreadViewController";
  static constexpr const char* kLoginInterfaceFile = "AddUserViewController_ex";
  static constexpr const char* kLoginScreenClass = "AddUserViewController";
};

}  // namespace qimu
