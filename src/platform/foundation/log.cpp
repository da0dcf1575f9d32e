#include "platform/foundation/log.h"

#include <cstdio>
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

}  // namespace

void qlog(std::string_view line) {
  if (std::shared_ptr<CapturedLines> captured = activeCapture()) {
    std::lock_guard lock(captured->mutex);
    captured->lines.emplace_back(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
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
