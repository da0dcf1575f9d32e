/*
 * Keeps a stack of drawing contexts for each thread, whose last entry is the current one. An entry
 * is borrowed from a caller, owned as an image context, or deferred until first asked for; `owned`
 * and `make` tell the kinds apart. Each kind has its own pop, which leaves the stack alone when
 * another kind is on top.
 */
#include "platform/graphics/ui_graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/ui_device.h"

namespace qimu {

namespace {

struct Entry {
  CGContext* context = nullptr;
  std::unique_ptr<CGContext> owned;  // image contexts belong to the stack
  // A context made only when someone asks for the current context (a view's drawRect:).
  std::function<std::unique_ptr<CGContext>()> make;
  std::unique_ptr<CGContext> made;
};

std::vector<Entry>& stack() {
  thread_local std::vector<Entry> contexts;
  return contexts;
}

}  // namespace

CGContext* UIGraphicsGetCurrentContext() {
  auto& s = stack();
  if (s.empty()) return nullptr;
  Entry& top = s.back();
  // The made context is remembered in the entry, so later requests get the same one and keep
  // drawing on the same bitmap.
  if (!top.context && top.make) {
    top.made = top.make();
    top.context = top.made.get();
  }
  return top.context;
}

void UIGraphicsPushContext(CGContext* context) {
  if (!context) return;
  stack().push_back(Entry{context, nullptr, {}, nullptr});
}

void UIGraphicsPopContext() {
  auto& s = stack();
  if (!s.empty() && !s.back().owned && !s.back().make) s.pop_back();
}

void UIGraphicsPushDeferredContext(std::function<std::unique_ptr<CGContext>()> make) {
  stack().push_back(Entry{nullptr, nullptr, std::move(make), nullptr});
}

std::unique_ptr<CGContext> UIGraphicsPopDeferredContext() {
  auto& s = stack();
  if (s.empty() || !s.back().make) return nullptr;
  // Moved out before the pop, which destroys the entry and whatever it still holds.
  std::unique_ptr<CGContext> made = std::move(s.back().made);
  s.pop_back();
  return made;
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  // Written as a negated comparison so that a NaN size is refused as well.
  if (!(size.width > 0) || !(size.height > 0)) {
    qlog("UIGraphicsBeginImageContext: no image context for a size of " +
         std::to_string(size.width) + " x " + std::to_string(size.height));
    return;
  }
  installViewDrawing();
  if (scale <= 0) scale = UIDevice::current().screenScale;
  auto context = std::make_unique<CGContext>(size, scale, opaque);
  // Taken before the pointer is moved into the entry. The context stays at its heap address when
  // the vector grows, so the raw pointer remains valid.
  CGContext* raw = context.get();
  stack().push_back(Entry{raw, std::move(context), {}, nullptr});
}

void UIGraphicsBeginImageContext(CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, false, 1.0);
}

std::optional<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  auto& s = stack();
  if (s.empty() || !s.back().owned) return std::nullopt;
  return s.back().context->makeImage();
}

void UIGraphicsEndImageContext() {
  auto& s = stack();
  if (!s.empty() && s.back().owned) s.pop_back();
}

}  // namespace qimu
