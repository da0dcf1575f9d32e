#pragma once
// AppDelegate: the site's application delegate. It supplies the site's identifiers (store,
// analytics, ad mediation) and opens the new-topic editor; everything else is the
// framework's (BBSDelegate).
#include <memory>
#include <optional>
#include <string>

#include "application/bbs_delegate.h"

namespace qimu {

class AppDelegate : public BBSDelegate {
 public:
  std::string className() const override { return "AppDelegate"; }

  // The running application's delegate when it is the site's; null otherwise.
  static std::shared_ptr<AppDelegate> shareAppDelegate();

  std::optional<std::string> appID() const override;
  std::optional<std::string> trackerWithTrackingId() const override;
  std::optional<std::string> adCenterID() const override;

  // With a stored name and password, pushes the new-topic editor (interface file
  // "NewThreadViewController"); otherwise asks whether to log in first and, on "确认", pushes
  // the login screen (interface file "AddUserViewController_ex"). The argument is ignored.
  void postNewThread(const ObjectPtr& sender) override;

  static constexpr const char* kNewThreadInterfaceFile = "NewThreadViewController";
  static constexpr const char* kLoginInterfaceFile = "AddUserViewController_ex";
};

}  // namespace qimu
