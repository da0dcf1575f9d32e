/*
 * Stores the items and a change counter behind one mutex. Typed writers wrap their value in a
 * single item and end in setItems, the one place that replaces the items and counts. Typed readers
 * fetch through valueForPasteboardType and then convert what they get. The mutex is not recursive,
 * so functions that take it must not call other members that lock.
 */
#include "platform/ui/ui_pasteboard.h"

#include "platform/foundation/app_context.h"
#include <algorithm>
#include <utility>

namespace qimu {
namespace {

const char* typeOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::PNG:
      return UIPasteboard::kPNGType;
    case ImageFormat::JPEG:
      return UIPasteboard::kJPEGType;
    case ImageFormat::GIF:
      return UIPasteboard::kGIFType;
  }
  return UIPasteboard::kPNGType;
}

}  // namespace

UIPasteboard& UIPasteboard::generalPasteboard() {
  return AppContext::current().state<UIPasteboard>();
}

// Only a string value counts here; bytes stored under the URL type give nullopt, unlike in
// string().
std::optional<std::string> UIPasteboard::url() const {
  Value value = valueForPasteboardType(kURLType);
  if (const std::string* text = value.string()) return *text;
  return std::nullopt;
}

void UIPasteboard::setURL(std::string url) { setValue(Value(std::move(url)), kURLType); }

Value UIPasteboard::valueForPasteboardType(const std::string& type) const {
  std::lock_guard lock(mutex_);
  for (const Dictionary& item : items_) {
    // The first item with the type decides, whatever kind of value it holds. If that value cannot
    // be converted, the readers built on this do not try later items.
    if (item.contains(type)) return item.get(type);
  }
  return Value();
}

void UIPasteboard::setValue(Value value, const std::string& type) {
  Dictionary item;
  item.set(type, std::move(value));
  // If the dictionary is still empty after the set, no item is stored rather than an empty one, so
  // numberOfItems gives 0. This counts as a change too.
  setItems(item.empty() ? std::vector<Dictionary>{} : std::vector<Dictionary>{std::move(item)});
}

std::optional<std::string> UIPasteboard::string() const {
  Value value = valueForPasteboardType(kTextType);
  if (const std::string* text = value.string()) return *text;
  // The bytes are taken over as they are, with no check that they form valid text.
  if (const Data* bytes = value.data()) return std::string(bytes->begin(), bytes->end());
  return std::nullopt;
}

void UIPasteboard::setString(std::optional<std::string> text) {
  if (!text) {
    setItems({});
    return;
  }
  setValue(Value(std::move(*text)), kTextType);
}

std::optional<UIImage> UIPasteboard::image() const {
  // Each type is looked up over all items before the next is tried, so a PNG in the second item
  // comes before a JPEG in the first. Bytes that make no image let the search go on to the next
  // type.
  for (const char* type : {kPNGType, kJPEGType, kGIFType}) {
    if (auto bytes = dataForPasteboardType(type)) {
      if (auto image = UIImage::fromData(std::move(*bytes))) return image;
    }
  }
  return std::nullopt;
}

void UIPasteboard::setImage(const UIImage& image) { setData(image.data(), typeOf(image.format())); }

std::optional<Data> UIPasteboard::dataForPasteboardType(const std::string& type) const {
  Value value = valueForPasteboardType(type);
  if (const Data* bytes = value.data()) return *bytes;
  if (const std::string* text = value.string()) return Data(text->begin(), text->end());
  return std::nullopt;
}

void UIPasteboard::setData(Data data, const std::string& type) { setValue(Value(std::move(data)), type); }

std::vector<Dictionary> UIPasteboard::items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

void UIPasteboard::setItems(std::vector<Dictionary> items) {
  std::lock_guard lock(mutex_);
  items_ = std::move(items);
  // Counted under the same lock as the replacement, so a reader who sees the new count finds those
  // items or later ones. Writing equal or empty contents counts as well.
  ++changeCount_;
}

long UIPasteboard::numberOfItems() const {
  std::lock_guard lock(mutex_);
  return static_cast<long>(items_.size());
}

std::vector<std::string> UIPasteboard::pasteboardTypes() const {
  std::lock_guard lock(mutex_);
  // front() on an empty vector is undefined, hence the check.
  return items_.empty() ? std::vector<std::string>{} : items_.front().keys();
}

bool UIPasteboard::containsPasteboardTypes(const std::vector<std::string>& types) const {
  std::lock_guard lock(mutex_);
  // An empty list of types matches nothing and gives false.
  return std::any_of(items_.begin(), items_.end(), [&](const Dictionary& item) {
    return std::any_of(types.begin(), types.end(),
                       [&](const std::string& type) { return item.contains(type); });
  });
}

long UIPasteboard::changeCount() const {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

}  // namespace qimu
