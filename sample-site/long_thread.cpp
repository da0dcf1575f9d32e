#include "sample-site/long_thread.h"

#include <string>

namespace qimu::sample {

namespace {

constexpr std::string_view kLongThreadId = "10090001";
constexpr std::string_view kDemoThreadId = "10010001";

// Every `from` in `text` becomes `to` (ASCII markers only: in GBK no byte of a two-byte
// character is below 0x40, so '<', '"' and digits are always characters of their own).
void replaceEvery(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The page number in "/10090001.html" (1) or "/10090001_<n>.html".
std::optional<int> longThreadPageNumber(std::string_view path) {
  const std::string prefix = "/" + std::string(kLongThreadId);
  if (!path.starts_with(prefix) || !path.ends_with(".html")) return std::nullopt;
  std::string_view rest = path.substr(prefix.size(), path.size() - prefix.size() - 5);
  if (rest.empty()) return 1;
  if (rest.size() != 2 || rest[0] != '_' || rest[1] < '1' || rest[1] > '3') return std::nullopt;
  return rest[1] - '0';
}

}  // namespace

std::optional<Response> longThreadPage(SampleSite& site, std::string_view host, std::string_view path) {
  const std::optional<int> page = longThreadPageNumber(path);
  if (!page) return std::nullopt;
  Response response =
      site.staticPage(host, "/" + std::string(kDemoThreadId) + "_" + std::to_string(*page) + ".html", "");
  std::string& body = response.body;
  if (response.status != 200) return response;
  replaceEvery(body, kDemoThreadId, kLongThreadId);
  // The first list of replies (the page's own; a second one holds the hot replies): its
  // replies of text and pictures repeated (a page of many videos is another matter).
  const size_t first = body.find("<li ");
  const size_t listEnd = first == std::string::npos ? first : body.find("</ul>", first);
  if (listEnd == std::string::npos) return response;
  const size_t itemsEnd = body.rfind("</li>", listEnd) + 5;
  std::string items;
  for (size_t at = first; at < itemsEnd;) {
    const size_t end = body.find("</li>", at) + 5;
    const std::string item = body.substr(at, end - at);
    if (item.find("<embed") == std::string::npos) items += item + "\n";
    at = body.find("<li ", end);
  }
  if (items.empty()) return response;
  std::string repeats;
  for (int round = 2; body.size() + repeats.size() < kLongThreadPageBytes; ++round) {
    std::string copy = items;
    replaceEvery(copy, "id=\"reply-", "id=\"reply-" + std::to_string(round) + "0");
    repeats += "\n" + copy;
  }
  body.insert(itemsEnd, repeats);
  return response;
}

}  // namespace qimu::sample
