/*
 * Formats a printf-style message, puts the source position in front and hands the line to qlog. A
 * formatting failure is thrown as an exception and caught in file, which logs its reason in place
 * of the message.
 */
#include "common/review/rv_log.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/foundation/log.h"

namespace qimu {

namespace {

std::string lastPathComponent(const char* file) {
  if (!file) return "(null)";
  std::string path(file);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "src/a.cpp" gives "a.cpp", "src/dir/" gives "dir", and "/" stays "/".
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos || path.size() == 1) ? path : path.substr(slash + 1);
}

std::string formatMessage(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up the list it reads, so it gets a copy and args stays usable for the
  // second pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) throw std::runtime_error("invalid format");
  // One extra character holds the terminator vsnprintf writes: "abc" needs 4, then is cut back to
  // 3.
  std::string message(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(message.data(), message.size(), format, args);
  message.resize(static_cast<size_t>(length));
  return message;
}

}  // namespace

void RVLog::file(const char* file, const char* function, int lineNumber, const char* format, ...) {
  if (!format) return;
  const std::string prefix = lastPathComponent(file) + ":" + std::to_string(lineNumber) + " " +
                             (function ? function : "(null)") + "; ";
  va_list args;
  va_start(args, format);
  try {
    const std::string message = formatMessage(format, args);
    qlog(prefix + message);
  } catch (const std::exception& e) {
    qlog(prefix + "Exception:" + e.what());
  }
  va_end(args);
}

}  // namespace qimu
