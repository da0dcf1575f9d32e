#pragma once
// The system pasteboard: the general one holds the text (and the link) last copied by any
// part of the application. Kept in the process; thread-safe.
#include <mutex>
#include <optional>
#include <string>

namespace qimu {

class UIPasteboard {
 public:
  static UIPasteboard& generalPasteboard();

  std::optional<std::string> string() const;
  void setString(std::string text);
  std::optional<std::string> url() const;
  void setURL(std::string url);
  // Empties the pasteboard (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> string_;
  std::optional<std::string> url_;
};

}  // namespace qimu
