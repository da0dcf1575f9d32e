#include "kit/kw_progress_key_view_controller.h"

#include <cstdlib>
#include <string_view>

#include "common/app/utility.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// The platform's keyboard notifications and the keys of their user information.
constexpr char kWillShow[] = "UIKeyboardWillShowNotification";
constexpr char kWillHide[] = "UIKeyboardWillHideNotification";
constexpr char kWillChangeFrame[] = "UIKeyboardWillChangeFrameNotification";
constexpr char kDidChangeFrame[] = "UIKeyboardDidChangeFrameNotification";
constexpr char kFrameEndKey[] = "UIKeyboardFrameEndUserInfoKey";
constexpr char kDurationKey[] = "UIKeyboardAnimationDurationUserInfoKey";

// The rectangle of a "{{x, y}, {w, h}}" text; nothing when it does not hold four numbers.
std::optional<CGRect> rectFromString(const std::string& text) {
  double numbers[4];
  const char* p = text.c_str();
  for (double& n : numbers) {
    while (*p && !(*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))) ++p;
    if (!*p) return std::nullopt;
    char* end = nullptr;
    n = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    p = end;
  }
  return CGRectMake(numbers[0], numbers[1], numbers[2], numbers[3]);
}

bool beginsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

KWProgressKeyViewController::~KWProgressKeyViewController() {
  removekeyboardNotification();
  RunLoop::main().cancelPerforms(this);
}

// ---- Life cycle ----

void KWProgressKeyViewController::viewDidLoad() {
  mKeyBoardAnimationTimer_ = kDefaultKeyboardAnimationSeconds;
  if (needMonitorKeyBoard()) initkeyboardNotification();
  DownloadViewController::viewDidLoad();
}

void KWProgressKeyViewController::viewWillAppear(bool animated) {
  if (needMonitorKeyBoard()) initkeyboardNotification();
  DownloadViewController::viewWillAppear(animated);
}

void KWProgressKeyViewController::viewDidDisappear(bool animated) {
  removekeyboardNotification();
  DownloadViewController::viewDidDisappear(animated);
}

// ---- Keyboard ----

void KWProgressKeyViewController::initkeyboardNotification() {
  if (addNot_) return;
  addNot_ = true;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::weak_ptr<Object> weak = weak_from_this();
  auto observe = [&](const char* name, void (KWProgressKeyViewController::*handler)(const Notification&)) {
    center.addObserver(this, name, nullptr, [weak, handler](const Notification& n) {
      if (auto self = std::static_pointer_cast<KWProgressKeyViewController>(weak.lock())) {
        ((*self).*handler)(n);
      }
    });
  };
  observe(kWillShow, &KWProgressKeyViewController::keyboardWillShow);
  observe(kWillHide, &KWProgressKeyViewController::keyboardWillHide);
  if (Utility::IOSVersion50Late()) {
    observe(kWillChangeFrame, &KWProgressKeyViewController::keyboardWillChangeFrame);
    observe(kDidChangeFrame, &KWProgressKeyViewController::keyboardDidChangeFrame);
  }
}

void KWProgressKeyViewController::removekeyboardNotification() {
  if (!addNot_) return;
  addNot_ = false;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  for (const char* name : {kWillShow, kWillHide, kWillChangeFrame, kDidChangeFrame}) {
    center.removeObserver(this, name);
  }
}

void KWProgressKeyViewController::readKeyboardNotification(const Notification& notification) {
  const Value& frame = notification.userInfo[kFrameEndKey];
  std::optional<CGRect> end = frame.string() ? rectFromString(*frame.string()) : std::nullopt;
  mKeyboardBounds_ = end.value_or(CGRectZero);
  mKeyBoardAnimationTimer_ = notification.userInfo[kDurationKey].doubleValue();
}

void KWProgressKeyViewController::performOnce(const char* selector, double seconds,
                                              void (KWProgressKeyViewController::*hook)()) {
  RunLoop& loop = RunLoop::main();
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
    if (getKeyboard(&window) && window) removekeyBoardTopView();
  }
  willHideKeyboard();
  performOnce("knWillHideFramKeyboard", 0, &KWProgressKeyViewController::knWillHideFramKeyboard);
}

void KWProgressKeyViewController::keyboardWillChangeFrame(const Notification& notification) {
  readKeyboardNotification(notification);
  if (needShowKeyBoardTopView()) {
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
  if (needShowKeyBoardTopView()) addSubViewKeyBoardTopView(nullptr);
  willShowKeyboard();
}

void KWProgressKeyViewController::addSubViewKeyBoardTopView(const ObjectPtr& /*sender*/) {
  const UIViewPtr& screenView = view();
  UIViewPtr topView;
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
  UIViewPtr screenView = viewIfLoaded();
  if (!screenView) return;
  UIView* tagged = screenView->viewWithTag(kKeyBoardTopViewTag);
  if (!tagged) return;
  placeTopView(tagged->sharedView(), "reflush upview animation");
}

void KWProgressKeyViewController::placeTopView(const UIViewPtr& topView,
                                               const std::string& animationID) {
  const UIViewPtr& screenView = view();
  topView->setTag(kKeyBoardTopViewTag);
  const double keyboardHeight =
      isLandscapeMode() ? mKeyboardBounds_.size.width : mKeyboardBounds_.size.height;
  const double w = screenView->bounds().size.width;
  const double t = topView->bounds().size.height;
  if (!topView->superview()) {
    topView->setFrame(CGRectMake(0, 1024, w, t));
    screenView->addSubview(topView);
  }
  UIView::beginAnimations(animationID);
  UIView::setAnimationDuration(mKeyBoardAnimationTimer_);
  topView->setFrame(
      CGRectMake(0, screenView->bounds().size.height - keyboardHeight - t, w, t));
  screenView->bringSubviewToFront(topView.get());
  UIView::commitAnimations();
}

void KWProgressKeyViewController::removekeyBoardTopView() {
  UIViewPtr screenView = viewIfLoaded();
  if (!screenView) return;
  UIView* tagged = screenView->viewWithTag(kKeyBoardTopViewTag);
  if (!tagged) return;
  UIViewPtr topView = tagged->sharedView();
  UIView::beginAnimations("upview animation remove");
  UIView::setAnimationDuration(mKeyBoardAnimationTimer_);
  CGRect frame = topView->frame();
  frame.origin.y = UIScreen::mainScreen()->bounds().size.height;
  topView->setFrame(frame);
  topView->removeFromSuperview();
  UIView::commitAnimations();
}

UIViewPtr KWProgressKeyViewController::getKeyboard(std::shared_ptr<UIWindow>* window) {
  UIViewPtr keyboard;
  std::shared_ptr<UIWindow> found;
  // A keyboard is found by its view's description: the host view's first subview, or the
  // view itself.
  auto keyboardIn = [](const UIViewPtr& subview) -> UIViewPtr {
    UIViewPtr candidate = subview;
    if (beginsWith(candidate->description(), "<UIPeripheralHostView")) {
      if (candidate->subviews().empty()) return nullptr;
      candidate = candidate->subviews().front();
    }
    return beginsWith(candidate->description(), "<UIKeyboard") ? candidate : nullptr;
  };
  const auto windows = UIApplication::sharedApplication()->windows();
  if (Utility::CurrentIOSVersion() > 3.2f) {
    for (const auto& w : windows) {
      if (w->className() == "UIWindow") continue;
      for (const UIViewPtr& subview : w->subviews()) {
        if (UIViewPtr k = keyboardIn(subview)) {
          keyboard = k;
          found = w;
          break;
        }
      }
    }
  }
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
