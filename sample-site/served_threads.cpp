/*
 * Collects the site's threads by reading their pages back, so that title, starter, date and
 * repliers agree with what a visitor sees. servedThreads joins the static pages' threads, then the
 * long and the generated ones, then the topics members posted. threadOfPages walks the numbered
 * pages of one thread and servedThreadOfPage reads a single page. Static pages and posted topics
 * are read again on each call, while the long and generated threads are kept per pages folder
 * behind a mutex.
 */
#include "sample-site/served_threads.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <span>

#include "platform/foundation/string_encoding.h"
#include "sample-site/generated_forum.h"
#include "sample-site/hosts.h"
#include "sample-site/long_thread.h"
#include "sample-site/posted_topics.h"

namespace qimu::sample {

namespace {

constexpr std::string_view kServedLongThreadId = "10090001";

std::string_view trimmedSpace(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The text from after `marker` (searched from `from`) up to `end`; nothing when either is
// missing.
std::optional<std::string_view> textAfter(std::string_view page, std::string_view marker,
                                          std::string_view end, size_t from = 0) {
  // The end is looked for only behind the marker, so an earlier occurrence of it does not count.
  // The result is a view into page and lives no longer than page does.
  const size_t start = page.find(marker, from);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t begin = start + marker.size();
  const size_t stop = page.find(end, begin);
  if (stop == std::string_view::npos) return std::nullopt;
  return page.substr(begin, stop - begin);
}

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The member id of the first member link at or after `from` ("" for none).
std::string memberIdAfter(std::string_view page, size_t from) {
  // Only the first link counts: when its id is not all digits the result is empty, and no later
  // link is tried.
  std::optional<std::string_view> id = textAfter(page, "/space/", "\"", from);
  return id && isDigits(*id) ? std::string(*id) : std::string();
}

std::string utf8OfGbk(const std::string& gbk) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(gbk.data());
  // Bytes that do not decode are replaced, so one bad character does not lose the whole page.
  return decodeStringReplacingInvalid(std::span(bytes, gbk.size()), kCFStringEncodingGB_18030_2000)
      .value_or("");
}

// Reads a thread's pages, "/<id>_1.html" and on while they answer, from `pageOf`.
template <typename PageOf>
std::optional<ServedThread> threadOfPages(std::string_view id, PageOf pageOf) {
  std::optional<ServedThread> thread;
  // The walk ends at the first page that is missing or has no title, so pageOf must stop answering
  // at some number. Title, starter and date come from page 1; the pages after it add only their
  // repliers, in page order.
  for (int n = 1;; ++n) {
    std::optional<std::string> gbk = pageOf("/" + std::string(id) + "_" + std::to_string(n) + ".html");
    if (!gbk) break;
    // The decoded text is a temporary, which is enough because the returned thread holds copies
    // and no views into it.
    std::optional<ServedThread> page = servedThreadOfPage(id, utf8OfGbk(*gbk));
    if (!page) break;
    if (!thread) {
      thread = std::move(page);
    } else {
      thread->replierIds.insert(thread->replierIds.end(), page->replierIds.begin(), page->replierIds.end());
    }
  }
  return thread;
}

}  // namespace

std::optional<ServedThread> servedThreadOfPage(std::string_view id, std::string_view page) {
  std::optional<std::string_view> title = textAfter(page, "class=\"subTitle\">", "<");
  // A title of blanks counts as none, which also ends the page walk in threadOfPages.
  if (!title || trimmedSpace(*title).empty()) return std::nullopt;
  ServedThread thread;
  thread.id = std::string(id);
  thread.title = std::string(trimmedSpace(*title));
  if (const size_t starter = page.find("tabArea-name"); starter != std::string_view::npos) {
    thread.starterId = memberIdAfter(page, starter);
    // The starter's name is the text of the same link that gave the id: from the first ">" after
    // "/space/" up to the next "<". A missing part leaves the name empty and the thread is still
    // returned.
    if (const size_t link = page.find("/space/", starter); link != std::string_view::npos) {
      thread.starterName = std::string(trimmedSpace(textAfter(page, ">", "<", link).value_or("")));
    }
  }
  thread.date = std::string(trimmedSpace(textAfter(page, "发表时间：<span>", "</span>").value_or("")));
  // Searching on from reply + 1 moves past the marker just found. A writer of several replies is
  // listed once for each, and a reply without a numeric id adds nothing.
  for (size_t reply = page.find("id=\"reply-"); reply != std::string_view::npos;
       reply = page.find("id=\"reply-", reply + 1)) {
    if (std::string member = memberIdAfter(page, reply); !member.empty()) {
      thread.replierIds.push_back(std::move(member));
    }
  }
  return thread;
}

std::vector<ServedThread> servedThreads(SampleSite& site) {
  std::vector<std::string> ids;
  std::error_code ec;
  const std::filesystem::path board = std::filesystem::path(site.pagesDir()) / hosts::kBoard;
  // With the error code given, a missing board folder yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(board, ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view firstPage = "_1.html";
    // Only a first page names a thread: "123_1.html" gives the id 123, while "123_2.html" and
    // "123_11.html" are passed over.
    if (!name.ends_with(firstPage)) continue;
    const std::string id = name.substr(0, name.size() - firstPage.size());
    if (isDigits(id)) ids.push_back(id);
  }
  // The folder lists its files in no set order. The ids are compared as text, so "10" would come
  // before "9".
  std::sort(ids.begin(), ids.end());

  std::vector<ServedThread> threads;
  for (const std::string& id : ids) {
    auto thread = threadOfPages(id, [&site](const std::string& path) -> std::optional<std::string> {
      Response page = site.staticPage(hosts::kBoard, path);
      if (page.status != 200) return std::nullopt;
      return std::move(page.body);
    });
    if (thread) threads.push_back(std::move(*thread));
  }
  // The long thread's pages are made from the sample thread's files, and the generated threads
  // from their ids: both the same for as long as the pages folder is, so read once.
  static std::mutex madeOnceMutex;
  // Keyed by the pages folder, so sites with different folders in one process do not share
  // threads.
  static std::map<std::string, std::vector<ServedThread>> madeOnce;
  std::vector<ServedThread> made;
  {
    // The lock is held while the threads are made, so a second caller waits and then finds them
    // instead of making them again.
    std::lock_guard lock(madeOnceMutex);
    auto found = madeOnce.find(site.pagesDir());
    if (found == madeOnce.end()) {
      std::vector<ServedThread> fresh;
      auto longThread = threadOfPages(kServedLongThreadId, [&site](const std::string& path) -> std::optional<std::string> {
        std::optional<Response> page = longThreadPage(site, hosts::kBoard, path);
        if (!page || page->status != 200) return std::nullopt;
        return std::move(page->body);
      });
      if (longThread) fresh.push_back(std::move(*longThread));
      for (GeneratedThreadSummary& generated : allGeneratedThreads()) {
        fresh.push_back({std::move(generated.id), std::move(generated.title), std::move(generated.starterId),
                         std::move(generated.starter), std::move(generated.date), std::move(generated.replierIds)});
      }
      found = madeOnce.emplace(site.pagesDir(), std::move(fresh)).first;
    }
    // This is a copy, taken under the lock, because the strings are moved out of made below and
    // the kept ones must stay whole.
    made = found->second;
  }
  threads.insert(threads.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  // And the topics members posted, with the replies posted to them.
  for (const PostedTopic& topic : site.state<PostedTopics>().all()) {
    auto thread = threadOfPages(topic.id, [&site](const std::string& path) -> std::optional<std::string> {
      std::optional<Response> page = site.state<PostedTopics>().page(path);
      if (!page) return std::nullopt;
      return site.filteredPage(hosts::kBoard, path, "", std::move(*page)).body;
    });
    if (!thread) continue;
    // The title as posted: the page holds it as markup.
    thread->title = topic.title;
    threads.push_back(std::move(*thread));
  }
  return threads;
}

}  // namespace qimu::sample
