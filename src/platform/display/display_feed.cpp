#include "platform/display/display_feed.h"

#include <algorithm>

#include <charconv>
#include <optional>

#include "platform/display/display_diff.h"
#include "platform/display/display_http.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

std::string freshEpoch() {
  return secureRandomHex(4);
}

// "EPOCH-V" -> V when EPOCH is `epoch`.
std::optional<uint64_t> versionIn(std::string_view place, std::string_view epoch) {
  if (place.size() <= epoch.size() + 1 || !place.starts_with(epoch) || place[epoch.size()] != '-') {
    return std::nullopt;
  }
  place.remove_prefix(epoch.size() + 1);
  uint64_t version = 0;
  auto [end, error] = std::from_chars(place.data(), place.data() + place.size(), version);
  if (error != std::errc() || end != place.data() + place.size()) return std::nullopt;
  return version;
}

}  // namespace

DisplayFeed::DisplayFeed() : epoch_(freshEpoch()) {}

std::string DisplayFeed::feedEvent(uint64_t version, const std::string& data) const {
  return "id: " + epoch_ + "-" + std::to_string(version) + "\ndata: " + data + "\n\n";
}

bool DisplayFeed::publish(std::shared_ptr<const DisplayTree> tree) {
  std::shared_ptr<const DisplayTree> before;
  {
    std::lock_guard lock(mutex_);
    before = latest_;
  }
  // The diff is made outside the lock: only this (main) thread publishes.
  std::string ops = diffDisplayTrees(before.get(), *tree);
  if (before && ops == "[]") return false;
  std::lock_guard lock(mutex_);
  latest_ = std::move(tree);
  ++version_;
  const std::string event =
      feedEvent(version_, "{\"v\":" + std::to_string(version_) + ",\"ops\":" + ops + "}");
  steps_.push_back(Step{version_, std::move(ops)});
  while (steps_.size() > kKeptVersions) steps_.pop_front();
  // Sending only queues the text for the server's thread: done under the lock, the followers
  // hear the versions in order and none twice.
  std::erase_if(followers_, [&](const std::shared_ptr<DisplayStream>& stream) {
    return !stream->send(event);
  });
  return true;
}

std::pair<std::shared_ptr<const DisplayTree>, uint64_t> DisplayFeed::latest() const {
  std::lock_guard lock(mutex_);
  return {latest_, version_};
}

std::string DisplayFeed::changesSince(uint64_t since) const {
  std::lock_guard lock(mutex_);
  bool reload = false;
  return changesSinceLocked(since, &reload);
}

std::string DisplayFeed::changesSinceLocked(uint64_t since, bool* reload) const {
  const std::string head = "{\"v\":" + std::to_string(version_);
  *reload = since > version_ ||
            (since < version_ && (steps_.empty() || steps_.front().version > since + 1));
  if (*reload) return head + ",\"reload\":true}";
  std::string body = head + ",\"ops\":[";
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
  return body + "]}";
}

void DisplayFeed::follow(std::string_view place, std::shared_ptr<DisplayStream> stream) {
  std::lock_guard lock(mutex_);
  // Another run's version is none of ours: past the newest, so the page reloads.
  const uint64_t since = versionIn(place, epoch_).value_or(version_ + 1);
  // A browser reconnecting soon after a failure hears again within a second.
  stream->send("retry: 1000\n\n");
  if (closed_) {
    stream->finish();
    return;
  }
  if (since != version_) {
    bool reload = false;
    const std::string changes = changesSinceLocked(since, &reload);
    stream->send(feedEvent(version_, changes));
    if (reload) {
      stream->finish();
      return;
    }
  }
  std::erase_if(followers_, [](const std::shared_ptr<DisplayStream>& s) { return !s->isOpen(); });
  followers_.push_back(std::move(stream));
}

size_t DisplayFeed::followerCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(followers_.begin(), followers_.end(),
                                           [](const auto& stream) { return stream->isOpen(); }));
}

void DisplayFeed::close() {
  std::vector<std::shared_ptr<DisplayStream>> followers;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    followers.swap(followers_);
  }
  for (auto& stream : followers) stream->finish();
}

}  // namespace qimu
