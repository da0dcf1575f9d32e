/*
 * Requests a splash from the ad source, moves the answer to the main thread and covers the window
 * with a view until dismiss(). The delegate hears of one outcome per answer, presented or failed,
 * and of the dismissal later.
 */
#include "platform/services/mg_splash.h"

#include "platform/foundation/run_loop.h"
#include "platform/services/ad_source.h"
#include "platform/ui/ui_window.h"

namespace qimu {

MGSplash::MGSplash(std::string appKey, std::weak_ptr<MGSplashDelegate> delegate,
                   std::weak_ptr<UIWindow> window)
    : appKey_(std::move(appKey)), delegate_(std::move(delegate)), window_(std::move(window)) {}

MGSplash::~MGSplash() {
  AdSources::cancelPending(this);
  if (view_) view_->removeFromSuperview();
}

void MGSplash::requestSplash() {
  AdRequest request{AdNetwork::MediationSplash, appKey_, std::string(), 1, 0};
  // shared_from_this() needs an owning shared_ptr. The weak reference lets the splash die while an
  // answer is queued, and the answer is copied because the block runs after this callback may have
  // returned.
  std::weak_ptr<MGSplash> weak = std::static_pointer_cast<MGSplash>(shared_from_this());
  AdSources::load(request, this, [weak](const AdAnswer& answer) {
    dispatchMain([weak, held = std::make_shared<const AdAnswer>(answer)] {
      if (auto self = weak.lock()) self->answer(*held);
    });
  });
}

void MGSplash::answer(const AdAnswer& answer) {
  auto window = window_.lock();
  auto d = delegate();
  // A window that has gone or an empty list counts as a failure too, with code -1 when the source
  // gave none.
  if (answer.errorCode || !answer.items || answer.items->empty() || !window) {
    long code = answer.errorCode ? *answer.errorCode : -1;
    if (d) d->splashDidFail(*this, Error::withDescription("MGSplash", code, "no splash"));
    return;
  }
  if (view_) view_->removeFromSuperview();
  view_ = std::make_shared<UIView>(window->bounds());
  window->addSubview(view_);
  if (d) d->splashDidPresent(*this);
}

void MGSplash::dismiss() {
  if (!view_) return;
  // Keeps the splash alive if its delegate drops the last owner. The view is reset before the
  // delegate hears, so a nested dismiss() returns at once.
  auto keep = shared_from_this();
  view_->removeFromSuperview();
  view_.reset();
  if (auto d = delegate()) d->splashDidDismiss(*this);
}

}  // namespace qimu
