#pragma once
// RVLog: one log line that tells where it was written, "FILE:LINE FUNCTION; MESSAGE" with the
// last path component of the file name. Use it through RVLOG(format, ...).
namespace qimu {

class RVLog {
 public:
  // Logs the printf-style message; nothing for a null format. When the line cannot be formed,
  // logs "FILE:LINE FUNCTION; Exception:REASON" instead.
  static void file(const char* file, const char* function, int lineNumber, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
};

}  // namespace qimu

#define RVLOG(...) ::qimu::RVLog::file(__FILE__, __func__, __LINE__, __VA_ARGS__)
