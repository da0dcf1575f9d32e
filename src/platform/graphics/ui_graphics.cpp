#include "platform/graphics/ui_graphics.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/ui/ui_device.h"

namespace qimu {

namespace {

struct Entry {
  CGContext* context = nullptr;
  std::unique_ptr<CGContext> owned;  // image contexts belong to the stack
};

std::vector<Entry>& stack() {
  thread_local std::vector<Entry> contexts;
  return contexts;
}

}  // namespace

CGContext* UIGraphicsGetCurrentContext() {
  auto& s = stack();
  return s.empty() ? nullptr : s.back().context;
}

void UIGraphicsPushContext(CGContext* context) {
  if (!context) return;
  stack().push_back(Entry{context, nullptr});
}

void UIGraphicsPopContext() {
  auto& s = stack();
  if (!s.empty() && !s.back().owned) s.pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  if (!(size.width > 0) || !(size.height > 0)) {
    qlog("UIGraphicsBeginImageContext: no image context for a size of " +
         std::to_string(size.width) + " x " + std::to_string(size.height));
    return;
  }
  if (scale <= 0) scale = UIDevice::current().screenScale;
  auto context = std::make_unique<CGContext>(size, scale, opaque);
  CGContext* raw = context.get();
  stack().push_back(Entry{raw, std::move(context)});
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
