#pragma once
// Text written into the sample site's HTML: the characters markup gives a meaning escaped.
#include <string>
#include <string_view>

namespace qimu::sample {

inline std::string escapedForHTML(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace qimu::sample
