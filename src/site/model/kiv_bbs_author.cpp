/*
 * Maps a member's thread channels to their titles and page addresses. Both lookups branch on
 * author_login, so an index taken from getThreadChannel() fits getThreadRequest() only while that
 * flag keeps its value.
 */
#include "site/model/kiv_bbs_author.h"

#include <array>
#include <string_view>

#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

constexpr std::array<std::string_view, 4> kOwnChannels = {"我的收藏", "我的发帖", "我的回帖",
                                                          "最近阅读"};
// Paired with kOwnChannels by position, so both arrays must change together: index 2 is "我的回帖" and
// "/ugc/reply".
constexpr std::array<std::string_view, 4> kOwnPaths = {"/ugc/collection", "/ugc/post", "/ugc/reply",
                                                       "/ugc/read"};
constexpr std::array<std::string_view, 2> kOtherChannels = {"TA的发帖", "TA的回帖"};
// Filled with the member id.
constexpr std::array<std::string_view, 2> kOtherPaths = {"/space/%@/subject", "/space/%@/reply"};

}  // namespace

std::optional<std::vector<std::string>> kivBBSAuthor::getThreadChannel() const {
  std::vector<std::string> titles;
  if (author_login) {
    titles.assign(kOwnChannels.begin(), kOwnChannels.end());
  } else {
    titles.assign(kOtherChannels.begin(), kOtherChannels.end());
  }
  return titles;
}

OptString kivBBSAuthor::getThreadRequest(int32_t index) const {
  if (index < 0) return std::nullopt;
  auto i = static_cast<size_t>(index);
  std::string path;
  if (author_login) {
    if (i >= kOwnPaths.size()) return std::nullopt;
    path = kOwnPaths[i];
  } else {
    if (i >= kOtherPaths.size()) return std::nullopt;
    path = kOtherPaths[i];
    // Each template in kOtherPaths must contain "%@", since the result of find() is used untested.
    // With author_id "42", index 1 becomes "/space/42/reply".
    path.replace(path.find("%@"), 2, author_id.value_or(""));
  }
  return "http://" + site::memberHost() + path;
}

OptString kivBBSAuthor::getThreadParserClass(int32_t /*index*/) const {
  return std::string(kUserCenterTopicParserClass);
}

}  // namespace qimu
