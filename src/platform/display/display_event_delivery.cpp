/*
 * Applies one parsed event to the running application and reports whether it found a target that
 * took it. deliverDisplayEvent first settles what needs no point in the key window, such as menu
 * commands, alerts, web views and typing, and only then converts the point and plays the touch.
 * DisplayPointers carries state between events: it ties a browser's pointer to an injected finger
 * until that lifts or is cancelled. Chosen files go another way: a path is made up in a temporary
 * folder, and the received file is offered to the view.
 */
#include "platform/display/display_event_delivery.h"

#include <memory>

#include "platform/display/display_app_back.h"
#include "platform/display/display_tree_builder.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/secure_random.h"
#include "platform/ui/file_choosing.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_menu_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_window.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

namespace {

// Screen points (as the page measures them) in the key window's coordinates.
std::optional<CGPoint> windowPoint(CGPoint screenPoint) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return std::nullopt;
  const CGRect frame = window->frame();
  // With the window's frame at (0, 20), the screen point (50, 70) becomes (50, 50).
  return CGPoint{screenPoint.x - frame.origin.x, screenPoint.y - frame.origin.y};
}

// The result is false in every case, so a refusal fits in one return statement; with a null
// `error` the reason is dropped.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// The innermost scroll view under the point (in the key window) that can move by `delta`.
UIScrollView* scrollViewUnder(CGPoint at, CGPoint delta) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  UIView* view = window ? window->hitTest(at, nullptr) : nullptr;
  for (; view; view = view->superview()) {
    auto* scrollView = dynamic_cast<UIScrollView*>(view);
    if (!scrollView || !scrollView->isScrollEnabled()) continue;
    const CGPoint from = scrollView->contentOffset();
    // A view already at its end in that direction clamps the new offset back to the old one and is
    // passed over for its parents. If 300 is the furthest, an offset of {0, 300} and a delta of
    // {0, 40} give {0, 300} again.
    if (!(scrollView->clampedContentOffset({from.x + delta.x, from.y + delta.y}) == from)) {
      return scrollView;
    }
  }
  return nullptr;
}

bool deliverToWebView(const DisplayEvent& event, UIWebView& webView, DisplayPointers& pointers,
                      std::string* error) {
  // Web events carry points in the web view's coordinates while touches are played in the
  // window's. The geometry calls below take the points unconverted.
  const auto inWindow = [&](CGPoint p) { return webView.convertPointToView(p, nullptr); };
  // The web view's node names where its frame's pointers went down.
  const uint64_t place = event.target;
  switch (event.webKind) {
    case DisplayEvent::WebKind::Down:
    case DisplayEvent::WebKind::Up:
      // What lies under the point, as the browser that shows the page found it.
      webView.geometry().addHit(CGRect{{event.point.x - 1, event.point.y - 1}, {2, 2}}, event.href,
                                event.image);
      // The hit is recorded before the touch is played, so it is already there when the
      // application handles the touch.
      if (event.webKind == DisplayEvent::WebKind::Down) {
        pointers.down(place, event.finger, inWindow(event.point));
        return true;
      }
      // The touch ends before the click runs, so the finger's entry is gone by the time a handler
      // or a navigation changes things.
      pointers.up(place, event.finger, inWindow(event.point));
      if (event.click) {
        // As in a browser: the element's click handler, then the link's own navigation.
        if (!event.onclick.empty()) webView.runClickHandler(event.onclickIndex, event.onclick);
        if (!event.href.empty()) webView.clickLink(event.href, event.linkIndex);
      }
      return true;
    case DisplayEvent::WebKind::Cancel:
      pointers.cancel(place, event.finger);
      return true;
    case DisplayEvent::WebKind::Swipe:
      TouchInjector::swipe(inWindow(event.point), inWindow(event.to), event.seconds);
      return true;
    case DisplayEvent::WebKind::Selection: {
      // As on the phone, a selection the person made shows the edit menu over it (what it
      // offers is the application's answer), and a cleared one hides it.
      webView.selectContent(event.text);
      auto menu = UIMenuController::sharedMenuController();
      if (event.text.empty()) {
        // The menu is shared by the whole application: a cleared selection here must not hide a
        // menu that belongs to another view.
        if (menu->isMenuVisible() && menu->targetView().get() == &webView) menu->setMenuVisible(false, true);
        return true;
      }
      const CGRect bounds = webView.bounds();
      // A selection without a box gets an empty rectangle at the middle of the view: bounds of 320
      // by 480 give (160, 240). One side above zero is enough to count as a box.
      CGRect target = event.contentSize.width > 0 || event.contentSize.height > 0
                          ? CGRect{event.point, event.contentSize}
                          : CGRect{{bounds.size.width / 2, bounds.size.height / 2}, {0, 0}};
      // The rectangle so far is measured from the visible corner; adding the bounds' origin puts
      // it in the view's own coordinates. With an origin of (0, 100), y 240 becomes 340.
      target.origin.x += bounds.origin.x;
      target.origin.y += bounds.origin.y;
      menu->setTargetRect(target, webView.sharedView());
      menu->setMenuVisible(true, true);
      return true;
    }
    case DisplayEvent::WebKind::Scroll:
      // The page's size as the browser laid it out, then the person's scroll.
      webView.scrollView().setContentSize(event.contentSize);
      TouchInjector::scrollTo(&webView.scrollView(), event.point);
      return true;
    case DisplayEvent::WebKind::Images:
      for (const auto& image : event.images) {
        webView.geometry().setImageBox(image.source, image.box);
        webView.geometry().setImageSize(image.source, image.naturalSize);
      }
      return true;
  }
  return fail(error, "unknown web event");
}

// Matching is exact: "image/PNG", or a type followed by parameters, gets no extension, and the
// file then has just its random name.
std::string extensionFor(std::string_view mimeType) {
  if (mimeType == "image/png") return ".png";
  if (mimeType == "image/jpeg") return ".jpg";
  if (mimeType == "image/gif") return ".gif";
  if (mimeType == "image/webp") return ".webp";
  if (mimeType == "image/bmp") return ".bmp";
  return "";
}

}  // namespace

namespace {

std::string displayFilesFolder() {
  return appendPathComponent(AppHome::temporaryPath(), "display-files");
}

}  // namespace

void clearDisplayFiles() {
  const std::string folder = displayFilesFolder();
  if (!FileManager::defaultManager().fileExistsAtPath(folder)) return;
  if (auto removed = FileManager::defaultManager().removeItemAtPath(folder); !removed) {
    qlog("display: the files an earlier run left are not removed: " + removed.error().localizedDescription());
  }
}

std::string newDisplayFilePath(std::string_view mimeType, std::string* error) {
  const std::string folder = displayFilesFolder();
  // The folder is asked for on each call, since clearDisplayFiles may have removed it. No file is
  // created here, and an empty path means failure.
  if (auto made = FileManager::defaultManager().createDirectoryAtPath(folder); !made) {
    if (error) *error = made.error().localizedDescription();
    return {};
  }
  return appendPathComponent(folder, secureRandomHex(16) + extensionFor(mimeType));
}

DisplayFileOutcome deliverDisplayFile(uint64_t view, DisplayBodyFile& file, const DisplayTreeBuilder& nodes) {
  using Status = DisplayFileOutcome::Status;
  auto object = nodes.objectFor(view);
  // For a node that names no object the casts of a null pointer give null, which ends in NoView
  // like an object of the wrong kind. `object` keeps the view alive while it takes the file.
  auto* shown = dynamic_cast<UIView*>(object.get());
  auto* chooser = dynamic_cast<FileChoosing*>(object.get());
  if (!chooser || !shown || !shown->window()) return {Status::NoView, "no view taking a file there"};
  auto taken = chooser->chooseFile(file.path());
  if (!taken) return {Status::Refused, taken.error().localizedDescription()};
  // The file is kept only after the view has accepted it, so this must stay behind the refusal
  // above.
  file.keep();
  return {};
}

void DisplayPointers::down(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time) {
  // Without this, the assignment below would overwrite the earlier finger's number, and that touch
  // could no longer be ended. For a pointer that is not down, cancel does nothing.
  cancel(place, pointer, time);
  fingers_[{place, pointer}] = TouchInjector::fingerDown(windowPoint, time);
}

void DisplayPointers::move(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time) {
  // A pointer that is not down has no finger, and its moves are dropped. The lookup uses find
  // because operator[] would add an entry with finger 0.
  auto it = fingers_.find({place, pointer});
  if (it != fingers_.end()) TouchInjector::fingerMoved(it->second, windowPoint, time);
}

void DisplayPointers::up(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time) {
  auto it = fingers_.find({place, pointer});
  if (it == fingers_.end()) return;
  TouchInjector::fingerUp(it->second, windowPoint, time);
  fingers_.erase(it);
}

void DisplayPointers::cancel(uint64_t place, uint64_t pointer, std::optional<double> time) {
  auto it = fingers_.find({place, pointer});
  if (it == fingers_.end()) return;
  TouchInjector::fingerCancelled(it->second, time);
  fingers_.erase(it);
}

bool deliverDisplayEvent(const DisplayEvent& event, const DisplayTreeBuilder& nodes,
                         DisplayPointers& pointers, DisplayLifeCycle& lifeCycle,
                         std::string* error) {
  using Type = DisplayEvent::Type;
  switch (event.type) {
    case Type::Menu: {
      auto menu = UIMenuController::sharedMenuController();
      if (!menu->isMenuVisible()) return fail(error, "no edit menu on screen");
      if (!menu->tapCommand(event.text)) return fail(error, "the edit menu has no such command");
      return true;
    }
    case Type::Back:
      if (!takeApplicationBack()) return fail(error, "nothing to go back from");
      return true;
    case Type::Clipboard:
      // Only what changed: the same text again leaves the pasteboard (and its count) alone.
      if (UIPasteboard::generalPasteboard().string() != event.text) {
        UIPasteboard::generalPasteboard().setString(event.text);
      }
      return true;
    case Type::Life:
      lifeCycle.pageChanged(event.page, event.pageState);
      return true;
    default:
      break;
  }
  if (event.type == Type::Alert) {
    auto alert = std::dynamic_pointer_cast<UIAlertView>(nodes.objectFor(event.target));
    if (!alert || !alert->isVisible()) return fail(error, "no such alert on screen");
    if (!alert->tapButton(event.button)) return fail(error, "the alert has no such button");
    return true;
  }
  if (event.type == Type::Web) {
    // This shared pointer is held for the whole delivery, because a click handler or a navigation
    // may lead the application to let go of the web view.
    auto webView = std::dynamic_pointer_cast<UIWebView>(nodes.objectFor(event.target));
    if (!webView || !webView->window()) {
      // Its pointer's touch ends all the same (the web view went away under the finger).
      if (event.webKind == DisplayEvent::WebKind::Up || event.webKind == DisplayEvent::WebKind::Cancel) {
        pointers.cancel(event.target, event.finger);
      }
      return fail(error, "no such web view on screen");
    }
    return deliverToWebView(event, *webView, pointers, error);
  }
  // Cancelling takes no position, so it is handled ahead of the key window test: the finger is
  // released even when no window is key.
  if (event.type == Type::Cancel) {
    pointers.cancel(0, event.finger, event.time);
    return true;
  }
  switch (event.type) {
    case Type::Text:
      // Deleting comes first, so one event can carry a correction: a count of 3 with the text
      // "the" turns "teh" into "the".
      for (long i = 0; i < event.deleteCount; ++i) TouchInjector::deleteBackward();
      if (!event.text.empty()) TouchInjector::typeText(event.text);
      return true;
    case Type::Return:
      TouchInjector::pressReturn();
      return true;
    default:
      break;
  }
  // A drag has no point of its own; for it `at` only shows that there is a key window.
  auto at = windowPoint(event.point);
  if (!at) return fail(error, "no key window");
  switch (event.type) {
    case Type::Down:
      pointers.down(0, event.finger, *at, event.time);
      return true;
    case Type::Move:
      pointers.move(0, event.finger, *at, event.time);
      return true;
    case Type::Up:
      pointers.up(0, event.finger, *at, event.time);
      return true;
    case Type::Tap:
      TouchInjector::tap(*at, event.tapCount);
      return true;
    case Type::LongPress:
      TouchInjector::longPress(*at, event.seconds);
      return true;
    case Type::Swipe:
      // The check of `at` has shown that there is a key window, so this optional holds a value;
      // the drag's path below relies on the same.
      TouchInjector::swipe(*at, *windowPoint(event.to), event.seconds);
      return true;
    case Type::Drag: {
      std::vector<CGPoint> path;
      for (CGPoint p : event.path) path.push_back(*windowPoint(p));
      TouchInjector::drag(path, event.seconds);
      return true;
    }
    case Type::Pinch:
      TouchInjector::pinch(*at, event.startSpan, event.endSpan, event.seconds);
      return true;
    case Type::Scroll:
      // A wheel over nothing that scrolls that way moves nothing, as in a browser.
      if (auto* scrollView = scrollViewUnder(*at, event.delta)) {
        TouchInjector::scrollBy(scrollView, event.delta);
      }
      return true;
    default:
      break;
  }
  return fail(error, "unknown event");
}

}  // namespace qimu
