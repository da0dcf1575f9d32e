/*
 * Plays gestures and typing into the key window synchronously: all touch phases have been handled
 * by the time a call returns. Gestures become a list of window points for one finger, which
 * deliverPath turns into touch calls on a single view. Text and keys go to the window's first
 * responder instead, so a text entry must be editing before typing reaches it; a tap on it brings
 * that about.
 */
#include "platform/display/touch_delivery.h"

#include <memory>

#include "platform/foundation/clock.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/ui_window.h"

namespace qimu {

namespace {

// One finger down at path[0], moved along the path, lifted at its end.
void deliverPath(const std::vector<CGPoint>& path, int tapCount) {
  if (path.empty()) return;
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window || UIApplication::sharedApplication()->isIgnoringInteractionEvents()) return;
  auto event = std::make_shared<UIEvent>(UIEventType::Touches, Clock::current().now());
  UIView* hit = window->hitTest(path.front(), event.get());
  if (!hit) return;
  // Holding a shared pointer keeps the view alive through its own handlers, which may remove it.
  // It gets every phase, even where the path leaves its bounds.
  auto view = hit->sharedView();
  auto touch = std::make_shared<UITouch>();
  touch->setView(view);
  touch->setWindow(std::static_pointer_cast<UIWindow>(window->sharedView()));
  touch->setTapCount(static_cast<unsigned>(tapCount));
  touch->setTimestamp(event->timestamp());
  touch->moveToWindowLocation(path.front());
  event->addTouch(touch);
  touch->setPhase(UITouchPhase::Began);
  view->touchesBegan({touch}, event.get());
  // The first point was spent on Began, so three points give one Began, two Moved and one Ended at
  // the third.
  for (size_t i = 1; i < path.size(); ++i) {
    touch->moveToWindowLocation(path[i]);
    touch->setPhase(UITouchPhase::Moved);
    view->touchesMoved({touch}, event.get());
  }
  touch->setPhase(UITouchPhase::Ended);
  view->touchesEnded({touch}, event.get());
  // A tap in a text entry starts editing it.
  if (path.size() == 1) {
    // The hit view may lie inside the text entry, so the search climbs to the nearest one.
    for (UIView* v = view.get(); v; v = v->superview()) {
      if (dynamic_cast<UITextField*>(v) || dynamic_cast<UITextView*>(v)) {
        if (!v->isFirstResponder()) v->becomeFirstResponder();
        break;
      }
    }
  }
}

UIResponder* firstResponder() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return nullptr;
  return window->firstResponder().get();
}

}  // namespace

void TouchDelivery::tap(CGPoint windowPoint, int tapCount) {
  deliverPath({windowPoint}, tapCount);
}

void TouchDelivery::longPress(CGPoint windowPoint, double seconds) {
  (void)seconds;
  // Repeating the point gives a Moved without travel, and two points keep this from counting as a
  // tap that starts editing.
  deliverPath({windowPoint, windowPoint}, 1);
}

void TouchDelivery::swipe(CGPoint from, CGPoint to, double seconds) {
  (void)seconds;
  deliverPath({from, to}, 1);
}

void TouchDelivery::drag(const std::vector<CGPoint>& path, double seconds) {
  (void)seconds;
  deliverPath(path, 1);
}

void TouchDelivery::pinch(CGPoint centre, double startSpan, double endSpan, double seconds) {
  (void)startSpan;
  (void)endSpan;
  (void)seconds;
  deliverPath({centre, centre}, 1);
}

void TouchDelivery::typeText(const std::string& utf8) {
  UIResponder* responder = firstResponder();
  // With no first responder the pointer is null, both casts give null and the text is dropped.
  if (auto* field = dynamic_cast<UITextField*>(responder)) {
    field->insertText(utf8);
  } else if (auto* textView = dynamic_cast<UITextView*>(responder)) {
    textView->insertText(utf8);
  }
}

void TouchDelivery::pressReturn() {
  UIResponder* responder = firstResponder();
  if (auto* field = dynamic_cast<UITextField*>(responder)) {
    field->pressReturnKey();
  } else if (auto* textView = dynamic_cast<UITextView*>(responder)) {
    textView->pressReturnKey();
  }
}

void TouchDelivery::deleteBackward() {
  UIResponder* responder = firstResponder();
  if (auto* field = dynamic_cast<UITextField*>(responder)) {
    field->deleteBackward();
  } else if (auto* textView = dynamic_cast<UITextView*>(responder)) {
    textView->deleteBackward();
  }
}

}  // namespace qimu
