#pragma once
// What the page sends when the person does something: a gesture on the screen (in screen
// points), a turn of the wheel, typing, a tap on an alert's button or on a command of the edit
// menu, the browser's back button, the text of the person's clipboard, the tab hidden, shown or
// closed, or what our script in a web view's frame reported. The server reads the JSON body of each POST into a DisplayEvent and refuses
// anything malformed: unknown types, missing or non-finite numbers, points far off any
// screen, oversized texts and lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

struct DisplayEvent {
  // Down, Move, Up and Cancel are the person's pointer as it happens; Tap .. Pinch a whole
  // gesture at once.
  enum class Type {
    Down, Move, Up, Cancel, Tap, LongPress, Swipe, Drag, Pinch, Scroll, Text, Return, Alert, Web,
    // A command of the edit menu (its action in `text`, "copy:").
    Menu,
    // The browser's back button: the application's back.
    Back,
    // The person's clipboard holds `text` (it goes to the application's pasteboard).
    Clipboard,
    // The page's tab was shown, hidden or closed (`page` names the page).
    Life,
  };
  enum class PageState { Visible, Hidden, Closed };
  // What a web view's frame reported: its pointer pressed, lifted or gone elsewhere, ...
  enum class WebKind { Down, Up, Cancel, Swipe, Selection, Scroll, Images };
  struct WebImage {
    std::string source;
    CGRect box;
    CGSize naturalSize;
  };

  Type type = Type::Tap;
  // The pointer's own number (Down .. Cancel, and the web kinds Down .. Cancel).
  uint64_t finger = 0;
  // Down .. Cancel: when the person made it, in seconds on the page's clock (the browser
  // event's own time stamp), when the page told it.
  std::optional<double> time;
  // The pointer, tap, long press, pinch centre, swipe start, the wheel's place; web: in the
  // web view's coordinates.
  CGPoint point;
  // Swipe end.
  CGPoint to;
  // Scroll: how far the wheel moves the content, in points.
  CGPoint delta;
  std::vector<CGPoint> path;
  double seconds = 0;
  int tapCount = 1;
  double startSpan = 0;
  double endSpan = 0;
  // Text: characters to delete before the caret, then the text to type.
  long deleteCount = 0;
  std::string text;
  // Alert: the alert's node and the button's index. Web: the web view's node.
  uint64_t target = 0;
  long button = 0;
  // Web: the key of the frame the message came from.
  std::string key;
  WebKind webKind = WebKind::Down;
  // Web down and up: the link and the picture under the pointer.
  std::string href;
  std::string image;
  // Web up: whether the press was a click (short, in place), and the click handler of the
  // element under the point ("" for none) and which of the page's elements with a click
  // handler it is, in document order.
  bool click = false;
  // Web up on a link: its place among the page's links ("a" with "href"), when told.
  std::optional<size_t> linkIndex;
  std::string onclick;
  size_t onclickIndex = 0;
  // Web scroll: the page's size; web selection: the selection's size (at `point`).
  CGSize contentSize;
  std::vector<WebImage> images;
  // Life: which page, and what became of its tab.
  std::string page;
  PageState pageState = PageState::Visible;
};

// The event in a POST body; nothing (with *error saying why) when it is malformed.
std::optional<DisplayEvent> parseDisplayEvent(std::string_view json, std::string* error = nullptr);

}  // namespace qimu
