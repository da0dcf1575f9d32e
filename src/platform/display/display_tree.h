#pragma once
// What the display shows, as plain data: one node per view (and per alert on screen), each
// with the CSS of its element, the HTML of what it shows inside (a label's text, a picture,
// an input, a frame), an input's value and its child nodes in order. Node 0 is the screen;
// its children are the shown windows, lowest level first, and the alerts on top.
//
// A tree is made on the main thread from the view tree (DisplayTreeBuilder) and read on the
// server's threads, so it holds nothing of the views themselves.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

struct DisplayNode {
  uint64_t id = 0;
  // The view's class ("UILabel"), for people reading the page and for tests.
  std::string className;
  // CSS of the node's element (position, size, transform, colours, clipping ...).
  std::string style;
  // HTML of the node's content box, drawn below its children ("" for none).
  std::string content;
  // The text of an input (text fields and text views).
  std::optional<std::string> value;
  // Whether the input is the first responder (the browser's focus follows).
  bool focused = false;
  // A web view: where its page scroller is (its frame's page follows when the application
  // moves it).
  std::optional<CGPoint> pageOffset;
  // A scroll view whose bounds do not start at (0, 0) (one around no web view and inside
  // none): where they start. Its children are placed in its bounds' coordinates and the page
  // moves them all by this much, so that scrolling changes this alone.
  std::optional<CGPoint> boundsOrigin;
  // A scroll view gliding to rest after a drag (boundsOrigin is where it comes to rest): the
  // page draws the glide itself, along the platform's curve (ease-out cubic), from `from`
  // over `seconds`, started at `startTime` (the main clock's time).
  struct Glide {
    CGPoint from;
    double seconds = 0;
    double startTime = 0;
    bool operator==(const Glide&) const = default;
  };
  std::optional<Glide> glide;
  // Facts the page acts on, as data attributes of the element (names in lower case letters).
  // The screen's: "depth" (how many steps back the application can go), "brightness" (the
  // screen's brightness the application set), "pasteboard" (the general pasteboard's change
  // count), "pastetext" (its text), "opened" (how many web addresses the application handed
  // to the system's browser) and "openurl" (the last of them).
  std::map<std::string, std::string> data;
  std::vector<uint64_t> children;

  bool operator==(const DisplayNode&) const = default;
};

struct DisplayTree {
  static constexpr uint64_t kScreenId = 0;
  // The screen in points and its scale (pixels per point).
  double screenWidth = 0;
  double screenHeight = 0;
  double screenScale = 1;
  // When the tree was made (the main clock's time): a glide's start is told relative to it.
  double madeAt = 0;
  // Every node by id, the screen (id 0) included.
  std::unordered_map<uint64_t, DisplayNode> nodes;
  // The frame's document of each web view that comes into this tree, when small enough to go
  // with it: the page puts it into the view's new frame without asking for it (a thread's
  // title shows the sooner).
  std::unordered_map<uint64_t, std::string> firstFrameDocuments;

  const DisplayNode* node(uint64_t id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
  }
};

}  // namespace qimu
