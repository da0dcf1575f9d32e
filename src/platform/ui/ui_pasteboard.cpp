#include "platform/ui/ui_pasteboard.h"

#include "platform/foundation/app_context.h"

namespace qimu {

UIPasteboard& UIPasteboard::generalPasteboard() {
  return AppContext::current().state<UIPasteboard>();
}

std::optional<std::string> UIPasteboard::string() const {
  std::lock_guard lock(mutex_);
  return string_;
}

void UIPasteboard::setString(std::string text) {
  std::lock_guard lock(mutex_);
  string_ = std::move(text);
}

std::optional<std::string> UIPasteboard::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

void UIPasteboard::setURL(std::string url) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

void UIPasteboard::clear() {
  std::lock_guard lock(mutex_);
  string_.reset();
  url_.reset();
}

}  // namespace qimu
