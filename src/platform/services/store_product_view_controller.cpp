#include "platform/services/store_product_view_controller.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"

namespace qimu {
namespace {

StoreProductState& state() { return PlatformServices::shared().store(); }

// The identifier as digits, from a number or a text; "" when it is neither.
std::string identifierText(const Value& value) {
  std::string text;
  if (value.isInteger()) {
    text = std::to_string(value.longLongValue());
  } else if (value.isString()) {
    text = *value.string();
  }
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
  std::lock_guard lock(state().mutex);
  return state().available;
}

void SKStoreProductViewController::setAvailable(bool available) {
  std::lock_guard lock(state().mutex);
  state().available = available;
}

void SKStoreProductViewController::loadProductWithParameters(const Dictionary& parameters,
                                                             LoadCompletion completion) {
  const std::string identifier =
      identifierText(parameters.get(SKStoreProductParameterITunesItemIdentifier));
  identifier_ = identifier;
  loaded_ = false;
  std::optional<Error> failure;
  double delay = 0;
  {
    std::lock_guard lock(state().mutex);
    delay = state().loadDelay;
    auto it = state().failures.find(identifier);
    if (identifier.empty()) {
      failure = Error::withDescription(SKErrorDomain, SKErrorStoreProductNotAvailable,
                                       "No product identifier");
    } else if (it != state().failures.end()) {
      failure = it->second;
    }
  }
  auto self = std::static_pointer_cast<SKStoreProductViewController>(shared_from_this());
  RunLoop::main().performAfter(delay, this, [self, identifier, failure, completion] {
    if (!failure) {
      self->loaded_ = true;
      {
        std::lock_guard lock(state().mutex);
        state().loaded.push_back(identifier);
      }
      Outbox::shared().record("store", Dictionary{{"productIdentifier", identifier}});
    }
    if (completion) completion(!failure, failure);
  });
}

void SKStoreProductViewController::userClose() {
  auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->productViewControllerDidFinish(*this);
}

void SKStoreProductViewController::setLoadDelay(double seconds) {
  std::lock_guard lock(state().mutex);
  state().loadDelay = seconds;
}

void SKStoreProductViewController::setLoadFailure(const std::string& identifier, Error error) {
  std::lock_guard lock(state().mutex);
  state().failures[identifier] = std::move(error);
}

std::vector<std::string> SKStoreProductViewController::loadedProducts() {
  std::lock_guard lock(state().mutex);
  return state().loaded;
}

void SKStoreProductViewController::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().available = true;
  state().loadDelay = 0;
  state().failures.clear();
  state().loaded.clear();
}

}  // namespace qimu
