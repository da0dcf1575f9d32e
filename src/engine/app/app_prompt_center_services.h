#pragma once
// AppPromptCenterServices: what the application delegate calls of the prompt centre
// (`AppPromptCenter`) that offers updates and the maker's other applications: started at
// launch and on every return to the foreground, ended on entering the background and at
// termination. The ads library registers "AppPromptCenter" with the class registry under a
// factory that answers the application context's centre, a subclass of this; the delegate
// finds it by that name.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

namespace qimu {

class UIViewController;

class AppPromptCenterServices {
 public:
  virtual ~AppPromptCenterServices() = default;

  // The registered "AppPromptCenter" centre; null while no library registers the class.
  static std::shared_ptr<AppPromptCenterServices> sharedAppPromptCenter();

  // Ends any earlier run and starts the prompts, presented from `controller`, for the
  // application of that store identifier (which may be absent).
  virtual void start(const std::shared_ptr<UIViewController>& controller,
                     const std::optional<std::string>& currentAppID) = 0;
  // Cancels the list request and the queued prompts, saves the list, forgets the controller.
  virtual void end() = 0;
};

}  // namespace qimu
