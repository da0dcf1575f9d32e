#pragma once
// Plain-line logging to stderr, with no levels. Tests may capture the lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qimu {

void qlog(std::string_view line);

// While alive, every logged line is also recorded here (and not printed).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  void clear();
};

}  // namespace qimu
