#pragma once
// Plain-line logging to stderr, with no levels. Tests may capture the lines.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qimu {

void qlog(std::string_view line);

// Whether warnings told once for each input read (bytes no charset reads) are logged: not in
// the fuzz builds, which read many inputs a second and whose status they would bury.
#ifdef QIMU_FUZZING
inline constexpr bool kLogInputWarnings = false;
#else
inline constexpr bool kLogInputWarnings = true;
#endif

// The lines the log captures of a context record (log.cpp).
struct CapturedLines;

// While alive, every line logged in the application context it was made in is recorded here
// (and not printed). Captures alive at the same time in one context share their lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  void clear();

 private:
  std::shared_ptr<CapturedLines> lines_;
};

}  // namespace qimu
