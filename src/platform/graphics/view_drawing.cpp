/*
 * Connects the view layer to bitmap contexts and to the text layout. A display pass pushes a
 * recipe for a context, runs the drawing, pops the context if one was made, and files it under the
 * view's address for lastDrawing to find.
 */
#include "platform/graphics/view_drawing.h"

#include <map>
#include <mutex>

#include "platform/graphics/text_layout.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

struct Drawing {
  // The map is keyed by raw address, so this tells a live view from a dead one whose address was
  // used again.
  std::weak_ptr<const Object> view;
  std::shared_ptr<const CGContext> context;
};

std::map<const UIView*, Drawing>& drawings() {
  static auto* map = new std::map<const UIView*, Drawing>();
  return *map;
}

void remember(const UIView& view, std::shared_ptr<const CGContext> context) {
  auto& map = drawings();
  std::erase_if(map, [](const auto& entry) { return entry.second.view.expired(); });
  if (context) {
    map[&view] = Drawing{view.weak_from_this(), std::move(context)};
  } else {
    // A pass that made no context also drops the earlier one, so lastDrawing never answers with an
    // outdated picture.
    map.erase(&view);
  }
}

void drawView(UIView& view, const CGRect& rect, const std::function<void()>& draw) {
  const CGRect bounds = view.bounds();
  const double scale = UIDevice::current().screenScale;
  UIGraphicsPushDeferredContext([bounds, rect, scale] {
    auto context = std::make_unique<CGContext>(bounds.size, scale, false);
    // With a bounds origin of (0, 100), the point (0, 100) lands at the bitmap's top left.
    context->translateCTM(-bounds.origin.x, -bounds.origin.y);
    context->clipToRect(rect);
    context->clearOperations();
    return context;
  });
  draw();
  std::unique_ptr<CGContext> made = UIGraphicsPopDeferredContext();
  remember(view, std::shared_ptr<const CGContext>(std::move(made)));
}

}  // namespace

void installViewDrawing() {
  static std::once_flag once;
  std::call_once(once, [] {
    UIView::setDrawingHost(drawView);
    setTextMeasurer(TextMeasurer{
        [](const std::string& text, const UIFont& font, CGSize constraint, NSLineBreakMode mode) {
          return measureTextConstrained(text, font, constraint, mode);
        },
        [](const UIFont& font) { return fontMetrics(font).lineHeight; }});
  });
}

std::shared_ptr<const CGContext> lastDrawing(const UIView& view) {
  auto& map = drawings();
  auto found = map.find(&view);
  if (found == map.end() || found->second.view.expired()) return nullptr;
  return found->second.context;
}

}  // namespace qimu
