#include "platform/foundation/log.h"

#include <cstdio>
#include <mutex>

namespace qimu {

namespace {
std::mutex g_mutex;
int g_captureDepth = 0;
std::vector<std::string> g_captured;
}  // namespace

void qlog(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (g_captureDepth > 0) {
    g_captured.emplace_back(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  if (g_captureDepth++ == 0) g_captured.clear();
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  if (--g_captureDepth == 0) g_captured.clear();
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(g_mutex);
  return g_captured;
}

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(g_mutex);
  for (const auto& l : g_captured) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::clear() {
  std::lock_guard lock(g_mutex);
  g_captured.clear();
}

}  // namespace qimu
