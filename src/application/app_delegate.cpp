#include "application/app_delegate.h"

#include "engine/app/settings.h"
#include "kit/kw_navigation_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/view_controller_by_name.h"
#include "site/post/new_thread_exchange.h"
#include "site_screens/editors/post_new_thread_view_controller.h"

namespace qimu {
namespace {

// The first screen an interface file makes; null (and one log line) when no such file is
// registered yet or it makes no screen.
UIViewControllerPtr screenFromInterfaceFile(const char* name) {
  auto objects = InterfaceFiles::shared().load(name);
  if (objects) {
    for (const auto& object : *objects) {
      if (auto screen = std::dynamic_pointer_cast<UIViewController>(object)) return screen;
    }
  }
  qlog(std::string("The interface file \"") + name + "\" gives no screen: it is not opened");
  return nullptr;
}

// What the composer holds when it sends.
NewThreadChoice choiceOf(Object& editor) {
  NewThreadChoice choice;
  if (auto* composer = dynamic_cast<BBSNewThreadViewController*>(&editor)) {
    choice.title = composer->postTitle();
    choice.area = composer->selectArea();
    choice.topic = composer->selectTopic();
  }
  if (auto* site = dynamic_cast<PostNewThreadViewController*>(&editor)) {
    choice.unionInfo = site->unionInfo();
  }
  return choice;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shareAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
}

// The application's identifiers at the store, the analytics service and the ad mediation
// service: configuration, in the forms those services use.
std::optional<std::string> AppDelegate::appID() const { return "884512936"; }

std::optional<std::string> AppDelegate::trackerWithTrackingId() const { return "UA-51248703-2"; }

std::optional<std::string> AppDelegate::adCenterID() const {
  return "d3b07384d113edec49eaa6238ad5ff00";
}

void AppDelegate::postNewThread(const ObjectPtr& sender) {
  (void)sender;
  UIViewControllerPtr screen;
  if (Settings::defaultSetting()->isHaveUserNameAndPwd()) {
    screen = screenFromInterfaceFile(kNewThreadInterfaceFile);
  } else {
    const long answer =
        NLBaseAlert::ModeAlertTitle(std::string(), std::string("尚未登录无法发帖。现在就登录？"),
                                    std::string("取消"), std::string("确认"));
    if (answer != 1) return;
    // The login screen's interface file lays out its view: the screen itself is made by class.
    screen = viewControllerNamed(kLoginScreenClass, kLoginInterfaceFile);
  }
  if (auto composer = std::dynamic_pointer_cast<NewThreadViewController>(screen)) {
    composer->setMPostDelegate(std::weak_ptr<PostNewThreadProtocal>(
        std::static_pointer_cast<AppDelegate>(shared_from_this())));
  }
  auto navigation = navigationController();
  if (screen && navigation) navigation->pushViewController(screen, true);
}

std::optional<SendStep> AppDelegate::PostNewThreadWithHandleLogin(Object&) {
  return NewThreadExchange::loginStep();
}

SendStep AppDelegate::PostNewThreadRequestMessage(Object& editor, const std::string& text) {
  return NewThreadExchange::requestStep(choiceOf(editor), text);
}

SendStep AppDelegate::PostNewThreadHandleResult(Object& editor, HttpRequest& request) {
  return NewThreadExchange::resultStep(choiceOf(editor), request);
}

void AppDelegate::PostNewThreadFinish(Object&) { NewThreadExchange::finishStep(); }

}  // namespace qimu
