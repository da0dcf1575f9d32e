#pragma once
// An index path of a table: the section and the row in it. Ordered by section, then row.
#include <compare>
#include <string>

namespace qimu {

class NSIndexPath {
 public:
  NSIndexPath() = default;
  // `indexPathForRow:inSection:`.
  static NSIndexPath indexPathForRow(long row, long section) { return NSIndexPath(section, row); }

  long section() const { return section_; }
  long row() const { return row_; }

  auto operator<=>(const NSIndexPath&) const = default;
  bool operator==(const NSIndexPath&) const = default;

  // "[section, row]".
  std::string description() const {
    return "[" + std::to_string(section_) + ", " + std::to_string(row_) + "]";
  }

 private:
  NSIndexPath(long section, long row) : section_(section), row_(row) {}

  // Declared in this order so that the comparison goes by section first.
  long section_ = 0;
  long row_ = 0;
};

}  // namespace qimu
