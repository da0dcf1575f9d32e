#pragma once
// The first line another program writes into a FIFO (a stand-in program the test started,
// saying what it was given): waited for up to `seconds`, without blocking on a FIFO that no
// one opens. Nothing when no whole line came in time.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace qimu::testing {

inline std::optional<std::string> readFifoLine(const std::filesystem::path& fifo, double seconds = 30) {
  const int said = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (said < 0) return std::nullopt;
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{said, POLLIN, 0};
    if (::poll(&ready, 1, 1000) <= 0) continue;
    char buffer[512];
    const ssize_t got = ::read(said, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }
  ::close(said);
  const size_t end = text.find('\n');
  if (end == std::string::npos) return std::nullopt;
  return text.substr(0, end);
}

}  // namespace qimu::testing
