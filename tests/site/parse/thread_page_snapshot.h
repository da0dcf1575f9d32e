#pragma once
// Every record field kivContentParser answers for a page, as named texts, so that two readings
// of the same page can be compared field by field (the walk against the queries). Picture ids
// are new on every reading; they are numbered in the order they appear instead.
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site/model/kiv_bbs_link.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu::testing {

using ThreadPageSnapshot = std::vector<std::pair<std::string, std::string>>;

// The order the getters are asked in: the reader's, or the reverse.
enum class GetterOrder { reader, reversed };

namespace snapshot_detail {

inline bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether text[at..] is a UUID (8-4-4-4-12 hex digits).
inline bool uuidAt(const std::string& text, size_t at) {
  static const size_t kGroups[] = {8, 4, 4, 4, 12};
  size_t i = at;
  for (size_t g = 0; g < 5; ++g) {
    for (size_t k = 0; k < kGroups[g]; ++k, ++i) {
      if (i >= text.size() || !isHex(text[i])) return false;
    }
    if (g < 4) {
      if (i >= text.size() || text[i] != '-') return false;
      ++i;
    }
  }
  return true;
}

class Recorder {
 public:
  void add(const std::string& name, const std::optional<std::string>& value) {
    fields.emplace_back(name, value ? "=" + numbered(*value) : "nil");
  }
  void add(const std::string& name, uint64_t value) { fields.emplace_back(name, std::to_string(value)); }

  void post(const std::string& name, const std::shared_ptr<BBSPost>& post) {
    if (!post) {
      add(name, std::nullopt);
      return;
    }
    add(name + ".class", post->className());
    add(name + ".bRootWirter", post->bRootWirter ? "YES" : "NO");
    add(name + ".rpUserID", post->rpUserID);
    add(name + ".rpUserName", post->rpUserName);
    add(name + ".rpDateString", post->rpDateString);
    add(name + ".rpUserMainPageUrl", post->rpUserMainPageUrl);
    add(name + ".mFloor", post->mFloor);
    add(name + ".mContentString", post->mContentString);
  }

  ThreadPageSnapshot fields;

 private:
  std::string numbered(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (uuidAt(text, i)) {
        auto [it, added] = ids_.emplace(text.substr(i, 36), ids_.size() + 1);
        out += "<id " + std::to_string(it->second) + ">";
        i += 36;
      } else {
        out += text[i++];
      }
    }
    return out;
  }
  std::map<std::string, size_t> ids_;
};

}  // namespace snapshot_detail

// Asks every getter of the parser in the given order (getOwner twice) and records the answers.
inline ThreadPageSnapshot snapshotOf(kivContentParser& parser, GetterOrder order) {
  snapshot_detail::Recorder r;
  auto link = [&] {
    std::shared_ptr<BBSLink> answer = parser.getLinkInfo();
    auto site = std::dynamic_pointer_cast<kivBBSLink>(answer);
    r.add("link", answer ? std::optional<std::string>(answer->className()) : std::nullopt);
    if (!answer) return;
    r.add("link.currentPage", static_cast<uint64_t>(answer->currentPage));
    r.add("link.totalPage", static_cast<uint64_t>(answer->totalPage));
    r.add("link.oldPageURL", site ? site->oldPageURL : std::nullopt);
  };
  auto posts = [&] {
    std::optional<BBSContentParser::PostList> answer = parser.getAllPost();
    r.add("posts", answer ? std::optional<std::string>(std::to_string(answer->size())) : std::nullopt);
    if (!answer) return;
    for (size_t i = 0; i < answer->size(); ++i) r.post("posts[" + std::to_string(i) + "]", (*answer)[i]);
  };
  auto title = [&] {
    uint64_t access = 11, reply = 7;
    r.add("title", parser.getPostsTitleAndPostsReplyInfo(&access, &reply));
    r.add("access", access);
    r.add("reply", reply);
  };
  auto owner = [&] {
    r.post("owner", parser.getOwner());
    r.post("owner again", parser.getOwner());
  };
  auto form = [&] {
    std::optional<Dictionary> answer = parser.getReplyParams();
    r.add("form", answer ? std::optional<std::string>(std::to_string(answer->size())) : std::nullopt);
    if (!answer) return;
    for (const auto& [key, value] : *answer) r.add("form." + key, value.stringValue());
  };
  if (order == GetterOrder::reader) {
    link();
    posts();
    title();
    owner();
    form();
  } else {
    form();
    owner();
    title();
    posts();
    link();
  }
  return r.fields;
}

// The first field where the two differ, described; nothing when they are the same.
inline std::optional<std::string> firstDifference(const ThreadPageSnapshot& expected,
                                                  const ThreadPageSnapshot& actual) {
  for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    if (i >= expected.size()) return "extra field " + actual[i].first;
    if (i >= actual.size()) return "missing field " + expected[i].first;
    if (expected[i] != actual[i]) {
      if (expected[i].first != actual[i].first) {
        return "field " + expected[i].first + " where the walk has " + actual[i].first;
      }
      return expected[i].first + ": queries " + expected[i].second + ", walk " + actual[i].second;
    }
  }
  return std::nullopt;
}

}  // namespace qimu::testing
