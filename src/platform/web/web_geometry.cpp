/*
 * Answers layout questions from recorded tables instead of computing them. Regions are kept in the
 * order they were added and searched backwards, while boxes and sizes share one pair of linear
 * helpers keyed by the source string exactly as given.
 */
#include "platform/web/web_geometry.h"

#include <algorithm>

namespace qimu {

namespace {

// Overwrites a known key in place, so a source appears at most once per list and get's first match
// is its latest value.
template <typename T>
void put(std::vector<std::pair<std::string, T>>& list, const std::string& key, T value) {
  for (auto& [k, v] : list) {
    if (k == key) {
      v = value;
      return;
    }
  }
  list.emplace_back(key, value);
}

template <typename T>
std::optional<T> get(const std::vector<std::pair<std::string, T>>& list, const std::string& key) {
  for (const auto& [k, v] : list) {
    if (k == key) return v;
  }
  return std::nullopt;
}

}  // namespace

void WebGeometry::addHit(CGRect frameInView, std::string href, std::string imageSource) {
  hits_.push_back({frameInView, std::move(href), std::move(imageSource)});
}

std::optional<WebGeometry::Hit> WebGeometry::hitAt(CGPoint pointInView) const {
  // Searching from the back makes the later of two overlapping regions win.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (CGRectContainsPoint(it->frame, pointInView)) return *it;
  }
  return std::nullopt;
}

void WebGeometry::setImageBox(const std::string& source, CGRect box) { put(boxes_, source, box); }

std::optional<CGRect> WebGeometry::imageBox(const std::string& source) const {
  return get(boxes_, source);
}

void WebGeometry::setImageSize(const std::string& source, CGSize size) {
  put(sizes_, source, size);
}

std::optional<CGSize> WebGeometry::imageSize(const std::string& source) const {
  return get(sizes_, source);
}

void WebGeometry::clear() {
  hits_.clear();
  boxes_.clear();
  sizes_.clear();
}

}  // namespace qimu
