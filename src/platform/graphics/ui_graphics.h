#pragma once
// The platform's current drawing context and image contexts. A view's drawRect: runs with its
// context current; an image context is a new bitmap made current until it ends. Contexts are
// current per thread, innermost last.
#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/cg_context.h"

namespace qimu {

// The innermost current context; null when there is none.
CGContext* UIGraphicsGetCurrentContext();
// Makes a context current until the matching pop (the caller keeps it alive).
void UIGraphicsPushContext(CGContext* context);
void UIGraphicsPopContext();

// A context made only when the current context is first asked for while it is innermost
// (views whose drawRect: never draws cost no bitmap). The pop answers the context made, or
// null when none was; the plain pop leaves a deferred context alone.
void UIGraphicsPushDeferredContext(std::function<std::unique_ptr<CGContext>()> make);
std::unique_ptr<CGContext> UIGraphicsPopDeferredContext();

// A new image context of `size` points made current: `scale` pixels per point (0 takes the
// main screen's scale), `opaque` for a bitmap without transparency. A size with no area
// makes no context (and logs), as the platform refuses one.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The same at scale 1, not opaque.
void UIGraphicsBeginImageContext(CGSize size);
// The picture drawn so far in the innermost image context (at its scale); nothing when the
// current context is not an image context.
std::optional<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Ends the innermost image context (pops it); nothing when the current one is not an image
// context.
void UIGraphicsEndImageContext();

// Runs `draw` with `context` current.
template <typename F>
void withCurrentContext(CGContext* context, F&& draw) {
  UIGraphicsPushContext(context);
  draw();
  UIGraphicsPopContext();
}

}  // namespace qimu
