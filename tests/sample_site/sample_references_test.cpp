// What the sample pages reference is there: on every page, every picture, and every link to a
// thread, a board (a union) or a member of the site's hosts, answers as the application asks
// for it (a person browsing the sample site meets no missing picture and no dead link).
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "sample-site/weather_endpoints.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::string host, target;  // target: path and query as sent
  std::string page;          // where it stands
  bool picture = false;
};

// The host and target of an address as the page at host/pagePath names it; nullopt for
// addresses that are not the site's (other schemes, other domains, fragments).
std::optional<std::pair<std::string, std::string>> resolve(const std::string& host,
                                                           const std::string& pagePath,
                                                           std::string address) {
  if (const auto hash = address.find('#'); hash != std::string::npos) address.erase(hash);
  if (address.empty()) return std::nullopt;
  if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) {
    const size_t start = address.find("//") + 2;
    const size_t slash = address.find('/', start);
    std::string to = address.substr(start, slash == std::string::npos ? slash : slash - start);
    const std::string domain = ".example.com";
    if (to.size() <= domain.size() || to.compare(to.size() - domain.size(), domain.size(), domain) != 0) {
      return std::nullopt;
    }
    return std::make_pair(to, slash == std::string::npos ? "/" : address.substr(slash));
  }
  if (address.find(':') != std::string::npos && address.find(':') < address.find('/')) {
    return std::nullopt;  // javascript:, mailto:, data: ...
  }
  if (address.front() == '/') return std::make_pair(host, address);
  return std::make_pair(host, pagePath.substr(0, pagePath.rfind('/') + 1) + address);
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The attributes NAME="VALUE" (or 'VALUE') of a tag's text, names lowered.
std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& tag) {
  std::vector<std::pair<std::string, std::string>> found;
  size_t at = 0;
  while ((at = tag.find('=', at)) != std::string::npos) {
    size_t nameEnd = at;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(tag[nameEnd - 1]))) --nameEnd;
    size_t nameStart = nameEnd;
    while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(tag[nameStart - 1])) ||
                             tag[nameStart - 1] == '-')) {
      --nameStart;
    }
    size_t value = at + 1;
    while (value < tag.size() && std::isspace(static_cast<unsigned char>(tag[value]))) ++value;
    if (value >= tag.size() || (tag[value] != '"' && tag[value] != '\'')) {
      at = value;
      continue;
    }
    const size_t close = tag.find(tag[value], value + 1);
    if (close == std::string::npos) break;
    found.emplace_back(lowered(tag.substr(nameStart, nameEnd - nameStart)),
                       tag.substr(value + 1, close - value - 1));
    at = close + 1;
  }
  return found;
}

// The pictures (src, and the lazy ones' data-src / data-original) and links of a page.
std::vector<Reference> referencesOf(const std::string& host, const std::string& pagePath,
                                    const std::string& bytes) {
  std::vector<Reference> found;
  size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string::npos) {
    const size_t end = bytes.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = bytes.substr(at + 1, end - at - 1);
    at = end;
    const std::string name = lowered(tag.substr(0, tag.find_first_of(" \t\r\n")));
    if (name != "img" && name != "a") continue;
    const bool picture = name == "img";
    for (const auto& [attribute, value] : attributesOf(tag)) {
      const bool wanted = picture ? (attribute == "src" || attribute == "data-src" ||
                                     attribute == "data-original")
                                  : attribute == "href";
      if (!wanted) continue;
      if (auto target = resolve(host, pagePath, value)) {
        found.push_back({target->first, target->second, host + pagePath, picture});
      }
    }
  }
  return found;
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// What a link leads to, by the address's path ("/10010001.html?x" has the path
// "/10010001.html"): a thread's page (".../10010001.html", ".../10010001_2.html", on any
// folder), a union ("/union/301"), a member ("/space/501", "/user/506"); empty for anything
// else (the home page, a list's next page, a help page).
std::string kindOf(const Reference& reference) {
  if (reference.picture) return "picture";
  std::string path = reference.target.substr(0, reference.target.find('?'));
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.ends_with(".html")) {
    const std::string stem = name.substr(0, name.size() - 5);
    const size_t underscore = stem.find('_');
    const std::string id = stem.substr(0, underscore);
    if (id.size() >= 3 && id.size() <= 9 && allDigits(id) &&
        (underscore == std::string::npos || allDigits(stem.substr(underscore + 1)))) {
      return "thread";
    }
  }
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (allDigits(name) && folder == "/union/") return "union";
  if (allDigits(name) && (folder == "/space/" || folder == "/user/")) return "member";
  return {};
}

class SampleReferencesTest : public SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    installForumRoutes(site);
    installMemberEndpoints(site);
    installWeatherEndpoints(site);
  }
};

TEST_F(SampleReferencesTest, EveryPictureThreadUnionAndMemberLinkOfEveryPageIsServed) {
  const fs::path pages = defaultPagesDir();
  std::vector<Reference> checked;
  for (const auto& entry : fs::recursive_directory_iterator(pages)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = entry.path().lexically_relative(pages);
    if (std::distance(relative.begin(), relative.end()) < 2) continue;  // the folder's lists
    const std::string host = relative.begin()->string();
    const std::string path = "/" + relative.lexically_relative(host).generic_string();
    for (Reference& reference : referencesOf(host, path, testing::readFile(entry.path()))) {
      if (!kindOf(reference).empty()) checked.push_back(std::move(reference));
    }
  }
  // The walk found every kind, on the pages that show them.
  const auto count = [&](const std::string& page, const std::string& kind) {
    return std::count_if(checked.begin(), checked.end(), [&](const Reference& r) {
      return r.page == page && kindOf(r) == kind;
    });
  };
  EXPECT_GE(count("bbs.example.com/10010001.html", "picture"), 5);
  EXPECT_GE(count("bbs.example.com/10010001.html", "thread"), 3);
  EXPECT_GE(count("bbs.example.com/10010001.html", "member"), 4);
  EXPECT_GE(count("bbs.example.com/index.html", "thread"), 7);
  EXPECT_GE(count("bbs.example.com/index.html", "picture"), 3);
  EXPECT_GE(count("union.example.com/union/home", "union"), 3);
  EXPECT_GE(count("my.example.com/ugc/post", "thread"), 3);
  EXPECT_GE(count("bbs.example.com/ajax/page/subList-2.html", "thread"), 2);

  std::set<std::string> asked;
  for (const Reference& reference : checked) {
    if (!asked.insert(reference.host + reference.target).second) continue;
    auto answer = testing::get(site.port(), reference.host, reference.target);
    ASSERT_TRUE(answer) << reference.host << reference.target;
    EXPECT_EQ(answer->status, 200) << kindOf(reference) << " " << reference.host
                                   << reference.target << " on " << reference.page;
    if (reference.picture && answer->status == 200) {
      EXPECT_EQ(answer->get_header_value("Content-Type").rfind("image/", 0), 0u)
          << reference.host << reference.target;
    }
  }
}

}  // namespace
}  // namespace qimu::sample
