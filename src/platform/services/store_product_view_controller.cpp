/*
 * Plays the store sheet without reaching a store: a load checks the identifier, waits a
 * configurable delay on the main loop and then reports success or failure. Availability, delay,
 * scripted failures and the list of loaded products are shared by all controllers through
 * PlatformServices and guarded by one mutex; the identifier and loaded flag belong to each
 * controller. The view and the load may finish in either order, so both viewDidLoad and the
 * finished load call showProduct to fill in the label.
 */
#include "platform/services/store_product_view_controller.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

StoreProductState& storeState() { return PlatformServices::shared().store(); }

// The identifier as digits, from a number or a text; "" when it is neither.
std::string identifierText(const Value& value) {
  // A negative number fails the digit test through its sign: -5 becomes "-5" and then "". A text
  // is kept as written, so "007" stays "007" while the number 7 gives "7".
  std::string text;
  if (value.isInteger()) {
    text = std::to_string(value.longLongValue());
  } else if (value.isString()) {
    text = *value.string();
  }
  // The empty check is needed because all_of answers true for an empty range.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  return digits ? text : std::string();
}

}  // namespace

std::shared_ptr<SKStoreProductViewController> SKStoreProductViewController::create() {
  return std::make_shared<SKStoreProductViewController>();
}

bool SKStoreProductViewController::isAvailable() {
  std::lock_guard lock(storeState().mutex);
  return storeState().available;
}

void SKStoreProductViewController::setAvailable(bool available) {
  std::lock_guard lock(storeState().mutex);
  storeState().available = available;
}

// The outcome is settled here, at the call, and delivered later: a failure or delay set while the
// load waits does not change it. The controller must already be owned by a shared_ptr, as create()
// arranges, because shared_from_this() is used.
void SKStoreProductViewController::loadProductWithParameters(const Dictionary& parameters,
                                                             LoadCompletion completion) {
  const std::string identifier =
      identifierText(parameters.get(SKStoreProductParameterITunesItemIdentifier));
  identifier_ = identifier;
  loaded_ = false;
  std::optional<Error> failure;
  double delay = 0;
  {
    std::lock_guard lock(storeState().mutex);
    delay = storeState().loadDelay;
    auto it = storeState().failures.find(identifier);
    // A missing or malformed identifier fails before the scripted failures are considered.
    if (identifier.empty()) {
      failure = Error::withDescription(SKErrorDomain, SKErrorStoreProductNotAvailable,
                                       "No product identifier");
    } else if (it != storeState().failures.end()) {
      failure = it->second;
    }
  }
  // The strong reference keeps the controller alive until the delayed block has run, even if the
  // screen lets go of it meanwhile.
  auto self = std::static_pointer_cast<SKStoreProductViewController>(shared_from_this());
  RunLoop::main().performAfter(delay, this, [self, identifier, failure, completion] {
    if (!failure) {
      self->loaded_ = true;
      self->showProduct();
      {
        std::lock_guard lock(storeState().mutex);
        storeState().loaded.push_back(identifier);
      }
      Outbox::shared().record("store", Dictionary{{"productIdentifier", identifier}});
    }
    // Runs last and outside the lock, so the completion finds the flag, label and records up to
    // date and may itself call loadedProducts(), which takes the same mutex.
    if (completion) completion(!failure, failure);
  });
}

void SKStoreProductViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  constexpr double kBarHeight = 64;
  const CGRect b = view()->bounds();
  view()->setBackgroundColor(UIColor::whiteColor());

  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, b.size.width, kBarHeight));
  bar->setBackgroundColor(UIColor(247.0 / 255.0, 1.0));
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  view()->addSubview(bar);

  auto done = UIButton::buttonWithType(UIButtonType::System);
  done->setTitle(platformText(PlatformText::Done), UIControlStateNormal);
  // For a view 320 wide the button starts at 250 and ends at 310, leaving 10 at the right edge;
  // the flexible left margin keeps that gap when the width changes.
  done->setFrame(CGRectMake(std::max(0.0, b.size.width - 70), 20, 60, kBarHeight - 20));
  done->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  // The button's action holds the controller weakly; a strong capture would close a cycle from
  // controller to view to button and back.
  std::weak_ptr<UIViewController> weak =
      std::static_pointer_cast<UIViewController>(shared_from_this());
  done->addTarget(TargetAction([weak](const ObjectPtr&) {
                    if (auto self = std::static_pointer_cast<SKStoreProductViewController>(
                            weak.lock())) {
                      self->userClose();
                    }
                  }),
                  UIControlEventTouchUpInside);
  bar->addSubview(done);

  productLabel_ = std::make_shared<UILabel>(
      CGRectMake(20, kBarHeight + 16, std::max(0.0, b.size.width - 40), 24));
  productLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  productLabel_->setFont(UIFont::systemFontOfSize(15));
  productLabel_->setTextAlignment(NSTextAlignment::Center);
  view()->addSubview(productLabel_);
  // Covers a load that finished before the view existed, when showProduct had no label to write
  // to.
  showProduct();
}

void SKStoreProductViewController::showProduct() {
  if (!productLabel_) return;
  productLabel_->setText(loaded_ ? "App Store: " + identifier_ : std::string());
}

void SKStoreProductViewController::userClose() {
  // Keeps the controller alive through the call, since the delegate may drop the last reference
  // while dismissing it. With no live delegate nothing happens; the sheet does not dismiss itself.
  auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->productViewControllerDidFinish(*this);
}

void SKStoreProductViewController::setLoadDelay(double seconds) {
  std::lock_guard lock(storeState().mutex);
  storeState().loadDelay = seconds;
}

void SKStoreProductViewController::setLoadFailure(const std::string& identifier, Error error) {
  std::lock_guard lock(storeState().mutex);
  // A second call for the same identifier replaces its error.
  storeState().failures[identifier] = std::move(error);
}

std::vector<std::string> SKStoreProductViewController::loadedProducts() {
  std::lock_guard lock(storeState().mutex);
  return storeState().loaded;
}


}  // namespace qimu
