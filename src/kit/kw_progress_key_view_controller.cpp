/*
 * Follows the system keyboard and keeps an accessory view just above it. Notifications are
 * observed from viewDidLoad or viewWillAppear until viewDidDisappear. The show and frame-change
 * handlers first store the keyboard's end frame and animation time, then queue hooks on the main
 * run loop; placeTopView later reads those stored values. The accessory view isn't held in a field
 * here but is found by its tag in the screen's view.
 */
#include "kit/kw_progress_key_view_controller.h"

#include <string_view>

#include "common/app/utility.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ns_value.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// A text shorter than the prefix compares as unequal, so it needs no length check: "<UI" doesn't
// begin with "<UIKeyboard".
bool beginsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Observers and queued calls are both registered under this raw pointer. Left behind, they could
// later be mistaken for those of a new object at the same address.
KWProgressKeyViewController::~KWProgressKeyViewController() {
  removekeyboardNotification();
  RunLoop::main().cancelPerforms(this);
}

// ---- Life cycle ----

void KWProgressKeyViewController::viewDidLoad() {
  // Used until the first notification brings the keyboard's own duration.
  mKeyBoardAnimationTimer_ = kDefaultKeyboardAnimationSeconds;
  if (needMonitorKeyBoard()) initkeyboardNotification();
  DownloadViewController::viewDidLoad();
}

void KWProgressKeyViewController::viewWillAppear(bool animated) {
  // Registers again after viewDidDisappear removed the observers. On the first appearance
  // viewDidLoad has usually done it already, and addNot_ turns this call into a no-op.
  if (needMonitorKeyBoard()) initkeyboardNotification();
  DownloadViewController::viewWillAppear(animated);
}

void KWProgressKeyViewController::viewDidDisappear(bool animated) {
  removekeyboardNotification();
  DownloadViewController::viewDidDisappear(animated);
}

// ---- Keyboard ----

void KWProgressKeyViewController::initkeyboardNotification() {
  // Without this flag a second call would register each handler twice, and every keyboard event
  // would be handled twice.
  if (addNot_) return;
  addNot_ = true;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::weak_ptr<Object> weak = weak_from_this();
  // The handler is passed as a member pointer and called through a weak pointer, so the
  // notification centre doesn't keep the controller alive.
  auto observe = [&](const char* name,
                     void (KWProgressKeyViewController::*handler)(const Notification&)) {
    center.addObserver(this, name, nullptr, [weak, handler](const Notification& n) {
      if (auto self = std::static_pointer_cast<KWProgressKeyViewController>(weak.lock())) {
        ((*self).*handler)(n);
      }
    });
  };
  observe(UIKeyboardWillShowNotification, &KWProgressKeyViewController::keyboardWillShow);
  observe(UIKeyboardWillHideNotification, &KWProgressKeyViewController::keyboardWillHide);
  if (Utility::IOSVersion50Late()) {
    observe(UIKeyboardWillChangeFrameNotification,
            &KWProgressKeyViewController::keyboardWillChangeFrame);
    observe(UIKeyboardDidChangeFrameNotification,
            &KWProgressKeyViewController::keyboardDidChangeFrame);
  }
}

void KWProgressKeyViewController::removekeyboardNotification() {
  if (!addNot_) return;
  addNot_ = false;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Goes through all four names, though the two frame-change ones are registered from system 5 on.
  for (const char* name :
       {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification,
        UIKeyboardWillChangeFrameNotification, UIKeyboardDidChangeFrameNotification}) {
    center.removeObserver(this, name);
  }
}

void KWProgressKeyViewController::readKeyboardNotification(const Notification& notification) {
  const Value& frame = notification.userInfo[UIKeyboardFrameEndUserInfoKey];
  // A notification without a usable frame gives an empty rectangle, which places the accessory
  // view at the bottom of the screen's view.
  mKeyboardBounds_ = NSValue::rectIn(frame).value_or(CGRectZero);
  mKeyBoardAnimationTimer_ =
      notification.userInfo[UIKeyboardAnimationDurationUserInfoKey].doubleValue();
}

void KWProgressKeyViewController::performOnce(const char* selector, double seconds,
                                              void (KWProgressKeyViewController::*hook)()) {
  RunLoop& loop = RunLoop::main();
  // Dropping the queued call of the same name first means that a burst of notifications ends in
  // one call, timed from the last of them. The selector is just the key for this cancelling, while
  // hook is what runs, so each hook needs its own name.
  loop.cancelPerforms(this, selector);
  std::weak_ptr<Object> weak = weak_from_this();
  loop.performAfter(seconds, this, selector, [weak, hook] {
    if (auto self = std::static_pointer_cast<KWProgressKeyViewController>(weak.lock())) {
      ((*self).*hook)();
    }
  });
}

void KWProgressKeyViewController::keyboardWillShow(const Notification& notification) {
  readKeyboardNotification(notification);
  if (needShowKeyBoardTopView()) {
    std::weak_ptr<Object> weak = weak_from_this();
    // The notification is captured by value because the reference may not outlive this handler.
    // This call is queued ahead of knWillShowFramKeyboard.
    RunLoop::main().performAfter(0, this, "addCustomViewToKeyboard:", [weak, notification] {
      if (auto self = std::static_pointer_cast<KWProgressKeyViewController>(weak.lock())) {
        self->addCustomViewToKeyboard(notification);
      }
    });
  }
  performOnce("knWillShowFramKeyboard", 0, &KWProgressKeyViewController::knWillShowFramKeyboard);
}

void KWProgressKeyViewController::keyboardWillHide(const Notification& /*notification*/) {
  if (needShowKeyBoardTopView()) {
    std::shared_ptr<UIWindow> window;
    // The accessory view is taken away here just when a keyboard and its window are found.
    if (getKeyboard(&window) && window) removekeyBoardTopView();
  }
  // Runs at once, inside the notification, whereas knWillHideFramKeyboard is queued.
  willHideKeyboard();
  performOnce("knWillHideFramKeyboard", 0, &KWProgressKeyViewController::knWillHideFramKeyboard);
}

void KWProgressKeyViewController::keyboardWillChangeFrame(const Notification& notification) {
  readKeyboardNotification(notification);
  if (needShowKeyBoardTopView()) {
    // Another frame change within the delay cancels this call and starts the wait again, so the
    // accessory view moves once, to the latest stored frame.
    performOnce("willChangeFramKeyboard", kFrameChangeDelay,
                &KWProgressKeyViewController::willChangeFramKeyboard);
  }
  performOnce("knWillChangeFramKeyboard", 0,
              &KWProgressKeyViewController::knWillChangeFramKeyboard);
}

void KWProgressKeyViewController::keyboardDidChangeFrame(const Notification& notification) {
  readKeyboardNotification(notification);
  performOnce("knDidChangeFramKeyboard", 0, &KWProgressKeyViewController::knDidChangeFramKeyboard);
}

// ---- The accessory view ----

void KWProgressKeyViewController::addCustomViewToKeyboard(const Notification& /*notification*/) {
  // Asked again because this runs from the queue and the answer may have changed since the
  // notification. willShowKeyboard follows in either case.
  if (needShowKeyBoardTopView()) addSubViewKeyBoardTopView(nullptr);
  willShowKeyboard();
}

void KWProgressKeyViewController::addSubViewKeyBoardTopView(const ObjectPtr& /*sender*/) {
  const UIViewPtr& screenView = view();
  UIViewPtr topView;
  // An accessory view already in place is reused; keyBoardTopView is asked just when the tag finds
  // none, and may return null for no view.
  if (UIView* tagged = screenView->viewWithTag(kKeyBoardTopViewTag)) {
    topView = tagged->sharedView();
  } else {
    topView = keyBoardTopView();
    if (!topView) return;
    topView->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin |
                                 UIViewAutoresizingFlexibleTopMargin);
  }
  placeTopView(topView, "upview animation");
}

void KWProgressKeyViewController::willChangeFramKeyboard() {
  // A delayed call must not cause the view to load, so the method stops when there is none.
  UIViewPtr screenView = viewIfLoaded();
  if (!screenView) return;
  UIView* tagged = screenView->viewWithTag(kKeyBoardTopViewTag);
  if (!tagged) return;
  placeTopView(tagged->sharedView(), "reflush upview animation");
}

void KWProgressKeyViewController::placeTopView(const UIViewPtr& topView,
                                               const std::string& animationID) {
  const UIViewPtr& screenView = view();
  // The tag is how later frame changes and the removal find this view again.
  topView->setTag(kKeyBoardTopViewTag);
  const double keyboardHeight =
      isLandscapeMode() ? mKeyboardBounds_.size.width : mKeyboardBounds_.size.height;
  const double w = screenView->bounds().size.width;
  const double t = topView->bounds().size.height;
  // A new view is placed at y 1024 before the animation begins, so in a shorter screen view it
  // slides up from below the edge. One already attached moves from where it stands.
  if (!topView->superview()) {
    topView->setFrame(CGRectMake(0, 1024, w, t));
    screenView->addSubview(topView);
  }
  UIView::beginAnimations(animationID);
  UIView::setAnimationDuration(mKeyBoardAnimationTimer_);
  // The accessory view's bottom edge meets the keyboard's top edge. In portrait, with a view 480
  // high, a keyboard of 216 and an accessory view of 40, y is 480 - 216 - 40 = 224.
  topView->setFrame(CGRectMake(0, screenView->bounds().size.height - keyboardHeight - t, w, t));
  screenView->bringSubviewToFront(topView.get());
  UIView::commitAnimations();
}

void KWProgressKeyViewController::removekeyBoardTopView() {
  UIViewPtr screenView = viewIfLoaded();
  if (!screenView) return;
  UIView* tagged = screenView->viewWithTag(kKeyBoardTopViewTag);
  if (!tagged) return;
  // This shared pointer keeps the view alive once its superview lets go of it.
  UIViewPtr topView = tagged->sharedView();
  UIView::beginAnimations("upview animation remove");
  UIView::setAnimationDuration(mKeyBoardAnimationTimer_);
  CGRect frame = topView->frame();
  frame.origin.y = UIScreen::mainScreen()->bounds().size.height;
  topView->setFrame(frame);
  // Once detached, the view is no longer found by its tag, so the next keyboard asks
  // keyBoardTopView again.
  topView->removeFromSuperview();
  UIView::commitAnimations();
}

// Searches the application's windows for the keyboard view and returns it, with its window in the
// optional out parameter. The two are found together, so both are null when there is no keyboard.
UIViewPtr KWProgressKeyViewController::getKeyboard(std::shared_ptr<UIWindow>* window) {
  UIViewPtr keyboard;
  std::shared_ptr<UIWindow> found;
  // A keyboard is found by its view's description: the host view's first subview, or the
  // view itself.
  auto keyboardIn = [](const UIViewPtr& subview) -> UIViewPtr {
    UIViewPtr candidate = subview;
    if (beginsWith(candidate->description(), "<UIPeripheralHostView")) {
      // Taking front() of an empty list is undefined, so a host view without subviews counts as no
      // keyboard.
      if (candidate->subviews().empty()) return nullptr;
      candidate = candidate->subviews().front();
    }
    return beginsWith(candidate->description(), "<UIKeyboard") ? candidate : nullptr;
  };
  const auto windows = UIApplication::sharedApplication()->windows();
  if (Utility::CurrentIOSVersion() > 3.2f) {
    for (const auto& w : windows) {
      // The first pass leaves out plain UIWindow objects and looks only in windows of other
      // classes.
      if (w->className() == "UIWindow") continue;
      for (const UIViewPtr& subview : w->subviews()) {
        if (UIViewPtr k = keyboardIn(subview)) {
          keyboard = k;
          found = w;
          // Ends the loop over this window's subviews but not the one over the windows, so if
          // several windows hold a keyboard, the last one is returned.
          break;
        }
      }
    }
  }
  // Second pass, over all windows with plain ones included. It serves systems up to 3.2 and the
  // case where the first pass found nothing.
  if (!found) {
    for (const auto& w : windows) {
      const auto subviews = w->subviews();
      for (size_t i = 0; i < subviews.size(); ++i) {
        if (UIViewPtr k = keyboardIn(subviews[i])) {
          keyboard = k;
          found = w;
          break;
        }
      }
    }
  }
  if (window) *window = found;
  return keyboard;
}

}  // namespace qimu
