#pragma once
// The pasteboard: items, each a set of representations keyed by type ("public.utf8-plain-text",
// "public.png", ...). The general pasteboard is the one copy and paste use. Writing replaces
// every item and counts a change. Main thread and others alike (a lock guards the items).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class UIPasteboard {
 public:
  static constexpr const char* kTextType = "public.utf8-plain-text";
  static constexpr const char* kPNGType = "public.png";
  static constexpr const char* kJPEGType = "public.jpeg";
  static constexpr const char* kGIFType = "com.compuserve.gif";
  static constexpr const char* kURLType = "public.url";

  static UIPasteboard& generalPasteboard();

  // The text of the first item that has one; nullopt when none does.
  std::optional<std::string> string() const;
  // One item holding the text (nullopt empties the pasteboard).
  void setString(std::optional<std::string> text);
  // The address of the first item that has one; nullopt when none does.
  std::optional<std::string> url() const;
  // One item holding the address.
  void setURL(std::string url);
  // The picture of the first item that holds one (PNG, JPEG or GIF); nullopt when none does
  // or its bytes are no picture.
  std::optional<UIImage> image() const;
  // One item holding the picture's bytes under the type of its format.
  void setImage(const UIImage& image);
  // The bytes of the first item that has `type` (a text representation answers its bytes).
  std::optional<Data> dataForPasteboardType(const std::string& type) const;
  // One item holding `data` under `type`.
  void setData(Data data, const std::string& type);
  // The value of the first item that has `type`; an absent value when none has.
  Value valueForPasteboardType(const std::string& type) const;
  void setValue(Value value, const std::string& type);

  std::vector<Dictionary> items() const;
  void setItems(std::vector<Dictionary> items);
  long numberOfItems() const;
  // The types of the first item.
  std::vector<std::string> pasteboardTypes() const;
  // Whether any item has one of `types`.
  bool containsPasteboardTypes(const std::vector<std::string>& types) const;
  // Counts every write since the process started.
  long changeCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Dictionary> items_;
  long changeCount_ = 0;
};

}  // namespace qimu
