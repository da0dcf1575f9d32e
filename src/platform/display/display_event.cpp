/*
 * Turns the JSON text of one message into a typed DisplayEvent, or into nothing plus a short
 * reason. The text first has its nesting measured, is then parsed, and the resulting object is
 * read by its "type"; web messages branch once more on their "kind". Small readers fetch single
 * fields, check them and throw at the first thing wrong, which the entry point turns into the
 * error text. So a half-filled event never leaves, while keys that the chosen type does not use
 * are ignored.
 */
#include "platform/display/display_event.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace qimu {

namespace {

using nlohmann::json;

// Nothing the page sends lies further out than this, in points.
constexpr double kMaxCoordinate = 100000;
// The text limits count bytes, as they are compared with std::string::size(): this one is 65536
// bytes, so fewer characters when some take several bytes in UTF-8. It also caps how many
// characters a text event may delete.
constexpr size_t kMaxText = 64 * 1024;
constexpr size_t kMaxAddress = 8 * 1024;
constexpr size_t kMaxPath = 1000;
constexpr size_t kMaxImages = 500;
// The most elements with a click handler a page is taken to have.
constexpr double kMaxElements = 1000000;
// The deepest any event nests (an event's list of pictures, each an object, is 3).
constexpr int kMaxDepth = 4;
// A browser numbers its pointers with small whole numbers.
constexpr double kMaxFinger = 1e9;
// The latest time stamp a page's event may carry: about 30 years, in milliseconds.
constexpr double kMaxPageMilliseconds = 1e12;

// The readers below throw this instead of returning a status, so their callers need no checks
// between fields. parseDisplayEvent catches it and passes `why` on.
struct Malformed {
  std::string why;
};

double number(const json& object, const char* key, double low, double high) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) throw Malformed{std::string("no number ") + key};
  const double value = it->get<double>();
  // Both bounds are allowed values. NaN compares false with everything and would slip past the two
  // range tests, hence the separate test for finiteness.
  if (!std::isfinite(value) || value < low || value > high) {
    throw Malformed{std::string("out of range: ") + key};
  }
  return value;
}

// The fallback stands in just for a missing key: a key that is there with null, a string or an
// out-of-range number still refuses the event.
double optionalNumber(const json& object, const char* key, double low, double high, double fallback) {
  return object.contains(key) ? number(object, key, low, high) : fallback;
}

// An empty string passes even when `required`, so a caller that needs content must test for it. A
// missing optional text also comes back as "", but a value of another type is refused either way.
std::string text(const json& object, const char* key, size_t limit, bool required = true) {
  auto it = object.find(key);
  if (it == object.end()) {
    if (required) throw Malformed{std::string("no text ") + key};
    return {};
  }
  if (!it->is_string()) throw Malformed{std::string("not a text: ") + key};
  std::string value = it->get<std::string>();
  if (value.size() > limit) throw Malformed{std::string("too long: ") + key};
  return value;
}

CGPoint point(const json& object, const char* x, const char* y) {
  return CGPoint{number(object, x, -kMaxCoordinate, kMaxCoordinate),
                 number(object, y, -kMaxCoordinate, kMaxCoordinate)};
}

// Node numbers do not go through number(), because a double holds whole numbers exactly only up to
// 2^53. A negative number, or one written with a fraction such as 5.0, is refused.
uint64_t node(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) throw Malformed{std::string("no node ") + key};
  return it->get<uint64_t>();
}

// The page's number for a pointer.
// "t": the browser event's time stamp, in milliseconds since the page's start, as seconds.
std::optional<double> pageTime(const json& object) {
  if (!object.contains("t")) return std::nullopt;
  return number(object, "t", 0, kMaxPageMilliseconds) / 1000;
}

uint64_t finger(const json& object) {
  // Converting a negative or too large double to an unsigned type is undefined, so the range check
  // has to come before the cast. A fraction is cut off: 2.7 becomes 2.
  return static_cast<uint64_t>(number(object, "finger", 0, kMaxFinger));
}

void readWeb(const json& body, DisplayEvent& event) {
  event.target = node(body, "view");
  event.key = text(body, "key", 64);
  const std::string kind = text(body, "kind", 32);
  if (kind == "down" || kind == "up") {
    event.webKind = kind == "down" ? DisplayEvent::WebKind::Down : DisplayEvent::WebKind::Up;
    event.finger = finger(body);
    event.point = point(body, "x", "y");
    event.href = text(body, "href", kMaxAddress, false);
    event.image = text(body, "img", kMaxAddress, false);
    if (event.webKind == DisplayEvent::WebKind::Up) {
      auto click = body.find("click");
      // A "click" that is missing or not a boolean counts as false and does not refuse the event,
      // so the pointer's lifting still gets through.
      event.click = click != body.end() && click->is_boolean() && click->get<bool>();
      if (!event.href.empty() && body.contains("linkIndex")) {
        event.linkIndex = static_cast<size_t>(number(body, "linkIndex", 0, kMaxElements));
      }
      event.onclick = text(body, "onclick", kMaxAddress, false);
      if (!event.onclick.empty()) {
        // Once there is a handler text its index must be there too, whereas the link's index above
        // may be missing.
        event.onclickIndex = static_cast<size_t>(number(body, "onclickIndex", 0, kMaxElements));
      }
    }
  } else if (kind == "cancel") {
    event.webKind = DisplayEvent::WebKind::Cancel;
    event.finger = finger(body);
  } else if (kind == "swipe") {
    event.webKind = DisplayEvent::WebKind::Swipe;
    event.point = point(body, "x", "y");
    event.to = point(body, "x2", "y2");
    event.seconds = optionalNumber(body, "seconds", 0.01, 10, 0.15);
  } else if (kind == "selection") {
    event.webKind = DisplayEvent::WebKind::Selection;
    event.text = text(body, "text", kMaxText);
    // "x" decides for the whole box: with it, "y", "w" and "h" are required as well. Without it no
    // box is set, and deliverToWebView falls back to the middle of the view.
    if (body.contains("x")) {
      event.point = point(body, "x", "y");
      event.contentSize = CGSize{number(body, "w", 0, 10 * kMaxCoordinate),
                                 number(body, "h", 0, 10 * kMaxCoordinate)};
    }
  } else if (kind == "scroll") {
    event.webKind = DisplayEvent::WebKind::Scroll;
    event.point = point(body, "x", "y");
    event.contentSize = CGSize{number(body, "width", 0, 10 * kMaxCoordinate),
                               number(body, "height", 0, 10 * kMaxCoordinate)};
  } else if (kind == "images") {
    event.webKind = DisplayEvent::WebKind::Images;
    auto it = body.find("images");
    if (it == body.end() || !it->is_array() || it->size() > kMaxImages) {
      throw Malformed{"no list of images"};
    }
    // One bad entry throws and drops the whole event, pictures already read included.
    for (const json& item : *it) {
      if (!item.is_object()) throw Malformed{"an image is no object"};
      DisplayEvent::WebImage image;
      image.source = text(item, "src", kMaxAddress);
      image.box = CGRect{point(item, "x", "y"), CGSize{number(item, "w", 0, 10 * kMaxCoordinate),
                                                       number(item, "h", 0, 10 * kMaxCoordinate)}};
      image.naturalSize = CGSize{number(item, "nw", 0, 10 * kMaxCoordinate),
                                 number(item, "nh", 0, 10 * kMaxCoordinate)};
      event.images.push_back(std::move(image));
    }
  } else {
    throw Malformed{"unknown web kind"};
  }
}

DisplayEvent read(const json& body) {
  if (!body.is_object()) throw Malformed{"not an object"};
  const std::string type = text(body, "type", 32);
  // Fields that a branch does not set keep the defaults of DisplayEvent, so whoever handles the
  // event must look at its type before reading them.
  DisplayEvent event;
  if (type == "down" || type == "move" || type == "up") {
    event.type = type == "down" ? DisplayEvent::Type::Down
                 : type == "move" ? DisplayEvent::Type::Move
                                  : DisplayEvent::Type::Up;
    event.finger = finger(body);
    event.point = point(body, "x", "y");
    event.time = pageTime(body);
  } else if (type == "cancel") {
    event.type = DisplayEvent::Type::Cancel;
    event.finger = finger(body);
    event.time = pageTime(body);
  } else if (type == "tap") {
    event.type = DisplayEvent::Type::Tap;
    event.point = point(body, "x", "y");
    event.tapCount = static_cast<int>(optionalNumber(body, "count", 1, 5, 1));
  } else if (type == "longpress") {
    event.type = DisplayEvent::Type::LongPress;
    event.point = point(body, "x", "y");
    event.seconds = optionalNumber(body, "seconds", 0.1, 10, 0.8);
  } else if (type == "swipe") {
    event.type = DisplayEvent::Type::Swipe;
    event.point = point(body, "x", "y");
    event.to = point(body, "x2", "y2");
    event.seconds = optionalNumber(body, "seconds", 0.01, 10, 0.15);
  } else if (type == "drag") {
    event.type = DisplayEvent::Type::Drag;
    auto it = body.find("path");
    if (it == body.end() || !it->is_array() || it->size() < 2 || it->size() > kMaxPath) {
      throw Malformed{"no path"};
    }
    for (const json& p : *it) {
      // The size test must stand before p[0] and p[1]: on a constant array, operator[] does not
      // check the index.
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        throw Malformed{"a path point is no pair"};
      }
      const CGPoint at{p[0].get<double>(), p[1].get<double>()};
      if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > kMaxCoordinate ||
          std::fabs(at.y) > kMaxCoordinate) {
        throw Malformed{"a path point is out of range"};
      }
      event.path.push_back(at);
    }
    event.seconds = number(body, "seconds", 0.01, 60);
  } else if (type == "pinch") {
    event.type = DisplayEvent::Type::Pinch;
    event.point = point(body, "x", "y");
    event.startSpan = number(body, "from", 1, kMaxCoordinate);
    event.endSpan = number(body, "to", 1, kMaxCoordinate);
    event.seconds = optionalNumber(body, "seconds", 0.01, 10, 0.3);
  } else if (type == "scroll") {
    event.type = DisplayEvent::Type::Scroll;
    event.point = point(body, "x", "y");
    event.delta = point(body, "dx", "dy");
  } else if (type == "text") {
    event.type = DisplayEvent::Type::Text;
    event.deleteCount = static_cast<long>(optionalNumber(body, "delete", 0, kMaxText, 0));
    event.text = text(body, "text", kMaxText, false);
  } else if (type == "return") {
    event.type = DisplayEvent::Type::Return;
  } else if (type == "alert") {
    event.type = DisplayEvent::Type::Alert;
    event.target = node(body, "alert");
    event.button = static_cast<long>(number(body, "button", 0, 1000));
  } else if (type == "web") {
    event.type = DisplayEvent::Type::Web;
    readWeb(body, event);
  } else if (type == "menu") {
    event.type = DisplayEvent::Type::Menu;
    event.text = text(body, "action", 128);
  } else if (type == "back") {
    event.type = DisplayEvent::Type::Back;
  } else if (type == "clipboard") {
    event.type = DisplayEvent::Type::Clipboard;
    event.text = text(body, "text", kMaxText);
  } else if (type == "life") {
    event.type = DisplayEvent::Type::Life;
    event.page = text(body, "page", 64);
    // text() lets an empty string through, so the page's name is tested here.
    if (event.page.empty()) throw Malformed{"no page"};
    const std::string state = text(body, "state", 16);
    if (state == "visible") {
      event.pageState = DisplayEvent::PageState::Visible;
    } else if (state == "hidden") {
      event.pageState = DisplayEvent::PageState::Hidden;
    } else if (state == "closed") {
      event.pageState = DisplayEvent::PageState::Closed;
    } else {
      throw Malformed{"unknown page state"};
    }
  } else {
    throw Malformed{"unknown type"};
  }
  return event;
}

// Whether the JSON text's arrays and objects nest at most `limit` deep (brackets inside
// strings do not count). Checked before parsing: a parser's memory grows with the depth.
bool nestsAtMost(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 4, [[[[1]]]] passes, and a fifth opening bracket ends the scan at once.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

// On success *error is left as it was, so callers must go by the returned optional and not by the
// text.
std::optional<DisplayEvent> parseDisplayEvent(std::string_view body, std::string* error) {
  if (!nestsAtMost(body, kMaxDepth)) {
    if (error) *error = "nested too deep";
    return std::nullopt;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which has to be tested
  // for before read() looks at it.
  const json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    if (error) *error = "not JSON";
    return std::nullopt;
  }
  try {
    return read(parsed);
  } catch (const Malformed& malformed) {
    if (error) *error = malformed.why;
  } catch (const json::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

}  // namespace qimu
