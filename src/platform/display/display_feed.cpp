#include "platform/display/display_feed.h"

#include <chrono>

#include "platform/display/display_diff.h"

namespace qimu {

bool DisplayFeed::publish(std::shared_ptr<const DisplayTree> tree) {
  std::shared_ptr<const DisplayTree> before;
  {
    std::lock_guard lock(mutex_);
    before = latest_;
  }
  // The diff is made outside the lock: only this (main) thread publishes.
  std::string ops = diffDisplayTrees(before.get(), *tree);
  if (before && ops == "[]") {
    {
      std::lock_guard lock(mutex_);
      ++builds_;
    }
    changed_.notify_all();
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    latest_ = std::move(tree);
    ++builds_;
    ++version_;
    steps_.push_back(Step{version_, std::move(ops)});
    while (steps_.size() > kKeptVersions) steps_.pop_front();
  }
  changed_.notify_all();
  return true;
}

std::pair<std::shared_ptr<const DisplayTree>, uint64_t> DisplayFeed::latest() const {
  std::lock_guard lock(mutex_);
  return {latest_, version_};
}

std::string DisplayFeed::changesSince(uint64_t since, double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  const auto reload = [&] {
    return "{\"v\":" + std::to_string(version_) + ",\"reload\":true}";
  };
  if (since > version_) return reload();
  changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                    [&] { return closed_ || version_ > since; });
  if (version_ == since) return "{\"v\":" + std::to_string(version_) + ",\"ops\":[]}";
  if (steps_.empty() || steps_.front().version > since + 1) return reload();
  std::string body = "{\"v\":" + std::to_string(version_) + ",\"ops\":[";
  bool first = true;
  for (const Step& step : steps_) {
    if (step.version <= since) continue;
    // Each step is a JSON array: the page applies them in order as one list.
    const std::string_view inner(step.ops.data() + 1, step.ops.size() - 2);
    if (inner.empty()) continue;
    if (!first) body += ",";
    body += inner;
    first = false;
  }
  body += "]}";
  return body;
}

uint64_t DisplayFeed::builds() const {
  std::lock_guard lock(mutex_);
  return builds_;
}

bool DisplayFeed::waitForBuildAfter(uint64_t builds, double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                    [&] { return closed_ || builds_ > builds; });
  return builds_ > builds;
}

void DisplayFeed::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace qimu
