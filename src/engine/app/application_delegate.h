#pragma once
// ApplicationDelegate: what the screens, the reader, the weather panel and the ads ask of the
// running application's delegate. The delegate itself (`BBSDelegate` and the site's
// `AppDelegate`) lives in the application library, above every library that asks; they reach
// it only through this interface, answered by shareAppDelegate().
//
// Main thread, as every caller of the delegate is.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_item.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_application_delegate.h"

namespace qimu {

class UINavigationController;
class UIView;
class UIViewController;

class ApplicationDelegate : public UIApplicationDelegate {
 public:
  // The running application's delegate: the shared application's delegate when it is an
  // application delegate of ours, else null (no application launched in this context).
  static std::shared_ptr<ApplicationDelegate> shareAppDelegate();

  // ---- Screens ----
  // The main navigation controller (null before the launch, or when the main interface file
  // gave none).
  virtual std::shared_ptr<UINavigationController> navigationController() const = 0;
  // The window's root view controller.
  virtual std::shared_ptr<UIViewController> rootViewController() const = 0;
  // A marked thread item: list rows whose item has the same address colour their title blue.
  virtual ObjectPtr bbsObject() const = 0;

  // ---- Network ----
  // True when the network is reachable by any route.
  virtual bool isHaveNetWork() const = 0;

  // ---- Hooks the screens call ----
  // A thread is about to be shown (after a new topic was sent, the first favourite).
  virtual void willPresendThreadWithItem(const BBSItemPtr& item) = 0;
  // Opens the new-topic editor (the topic list's write button; the argument is ignored).
  virtual void postNewThread(const ObjectPtr& sender) = 0;

  // ---- Analytics ----
  // The event of a screen being shown: (category, "UIShow", "View").
  virtual void trackCategory(const std::string& category) = 0;

  // ---- Sharing ----
  // Opens the sharing service's share sheet for a text, a link and a picture. The anchor
  // view, rectangle and arrow direction say where a sheet would point (the sheet covers the
  // screen, so they are not used).
  virtual void shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                uint32_t arrowDirect, const std::optional<std::string>& content,
                                const std::optional<std::string>& url,
                                const std::optional<UIImage>& image) = 0;

  // ---- Configuration ----
  // The application's store identifier (decimal digits); nothing in the framework's delegate.
  virtual std::optional<std::string> appID() const = 0;
  // The ad mediation service's key (32 hexadecimal digits); nothing when ads are not set up.
  virtual std::optional<std::string> adCenterID() const = 0;
  // The first native-ad network's placement keys for list rows and the thread page (32
  // hexadecimal digits each).
  virtual std::optional<std::string> nativeInmobiAdCellID() const = 0;
  virtual std::optional<std::string> nativeInmobiAdWebID() const = 0;
  // The second native-ad network's application identifier (10 digits) and its placement
  // identifiers for list rows and the thread page (16 digits each).
  virtual std::optional<std::string> nativeGDTAppID() const = 0;
  virtual std::optional<std::string> nativeGDTAdCellID() const = 0;
  virtual std::optional<std::string> nativeGDTAdWebID() const = 0;
};

}  // namespace qimu
