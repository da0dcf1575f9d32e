/*
 * Routes each logged line to one of two places: the capture alive in the current application
 * context, or the process-wide destination, which is a file or stderr. LogCapture objects share
 * ownership of a CapturedLines while the context holds it weakly, and qlog asks the context for it
 * on each call. The destination is one static guarded by its own mutex, so setLogFile may switch
 * it while other threads log.
 */
#include "platform/foundation/log.h"
#include "platform/foundation/log_file.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/foundation/app_context.h"

namespace qimu {

struct CapturedLines {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

namespace {

// The lines of the captures alive in an application context; gone with the last of them, so
// the next capture starts empty.
struct LogCaptures {
  std::mutex mutex;
  std::weak_ptr<CapturedLines> active;
};

std::shared_ptr<CapturedLines> activeCapture() {
  LogCaptures& captures = AppContext::current().state<LogCaptures>();
  std::lock_guard lock(captures.mutex);
  return captures.active.lock();
}

// Where lines go when no capture takes them: the process's log file, or stderr.
struct LogDestination {
  std::mutex mutex;
  std::FILE* file = nullptr;
};

LogDestination& logDestination() {
  static LogDestination destination;
  return destination;
}

}  // namespace

// The new file is opened before the lock is taken and the old one closed, so a failed open leaves
// the current destination untouched. A folder that cannot be created is not reported here, since
// fopen then fails.
bool setLogFile(const std::string& path) {
  std::FILE* opened = nullptr;
  if (!path.empty()) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    opened = std::fopen(path.c_str(), "ae");
    if (!opened) return false;
    // Line buffering hands each line to the system at its newline instead of when a buffer fills.
    std::setvbuf(opened, nullptr, _IOLBF, 0);
  }
  LogDestination& destination = logDestination();
  std::lock_guard lock(destination.mutex);
  if (destination.file) std::fclose(destination.file);
  destination.file = opened;
  return true;
}

void qlog(std::string_view line) {
  // The shared pointer keeps the lines alive through this call even if the last LogCapture is
  // destroyed meanwhile.
  if (std::shared_ptr<CapturedLines> captured = activeCapture()) {
    std::lock_guard lock(captured->mutex);
    captured->lines.emplace_back(line);
    return;
  }
  LogDestination& destination = logDestination();
  std::lock_guard lock(destination.mutex);
  // The precision bounds the read, because a string_view need not end in a null byte.
  std::fprintf(destination.file ? destination.file : stderr, "%.*s\n",
               static_cast<int>(line.size()), line.data());
}

LogCapture::LogCapture() {
  LogCaptures& captures = AppContext::current().state<LogCaptures>();
  std::lock_guard lock(captures.mutex);
  lines_ = captures.active.lock();
  if (!lines_) {
    lines_ = std::make_shared<CapturedLines>();
    captures.active = lines_;
  }
}

LogCapture::~LogCapture() = default;

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(lines_->mutex);
  return lines_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(lines_->mutex);
  for (const auto& l : lines_->lines) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::clear() {
  std::lock_guard lock(lines_->mutex);
  lines_->lines.clear();
}

}  // namespace qimu
