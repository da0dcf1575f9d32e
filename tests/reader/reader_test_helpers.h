#pragma once
// Pieces the reader's screen tests share: a thread's page addresses, page links that reach any
// page, device profiles of a tablet and of an older system, and a key window with a navigation
// stack to push a screen on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/model/bbs_link.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu::reader_test {

// Page `page` of the thread whose first page is `firstPage` ("…/1001.html"): the first page
// itself, later pages "…/1001_<page>.html".
inline std::string threadPageURL(std::string_view firstPage, uint64_t page) {
  if (page == 1) return std::string(firstPage);
  std::string_view stem = firstPage.substr(0, firstPage.rfind(".html"));
  return std::string(stem) + "_" + std::to_string(page) + ".html";
}

// Page links of the thread at `firstPage` that can reach any page up to the total.
class AnyPageLink : public BBSLink {
 public:
  explicit AnyPageLink(std::string firstPage) : firstPage_(std::move(firstPage)) {}
  bool canGetAnyPage() const override { return true; }
  OptString getPageLink(uint64_t page) const override {
    if (page > static_cast<uint64_t>(totalPage)) return std::nullopt;
    return threadPageURL(firstPage_, page);
  }

 private:
  std::string firstPage_;
};

// A tablet: an iPad whose screen is 1536 by 2048 pixels.
inline DeviceProfile tabletProfile() {
  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  pad.model = "iPad";
  pad.currentModePixelSize = CGSize{1536, 2048};
  return pad;
}

// A phone on the system `version` ("6.1").
inline DeviceProfile systemProfile(std::string version) {
  DeviceProfile phone;
  phone.systemVersion = std::move(version);
  return phone;
}

// Makes `window` a key window whose root is a new navigation stack, `navigation`, and pushes
// `screen` on it without animation.
inline void pushInKeyWindow(const std::shared_ptr<UIViewController>& screen,
                            std::shared_ptr<UINavigationController>& navigation,
                            std::shared_ptr<UIWindow>& window) {
  navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  window = std::make_shared<UIWindow>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  navigation->pushViewController(screen, false);
}

}  // namespace qimu::reader_test
