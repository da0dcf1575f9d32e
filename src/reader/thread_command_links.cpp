#include "reader/thread_command_links.h"

#include "common/text/icu_regex.h"

namespace qimu {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The first capture of the pattern in the text.
std::optional<std::string> firstCapture(const std::optional<IcuRegex>& regex,
                                        std::string_view text) {
  if (!regex) return std::nullopt;
  std::optional<IcuRegex::Match> match = regex->firstMatch(text);
  if (!match || match->groups.size() < 2 || !(*match)[1].matched()) return std::nullopt;
  return (*match)[1].text;
}

// The class of the block that holds a post's content on the page.
constexpr std::string_view kPostContentClass = "postcontent";
constexpr char kPostContentLinks[] =
    "//div[contains(concat(' ', normalize-space(@class), ' '), ' postcontent ')]//a/@href";

bool hasClassWord(const std::string& classes, std::string_view word) {
  size_t at = 0;
  while (at < classes.size()) {
    const size_t begin = classes.find_first_not_of(" \t\n\r\f", at);
    if (begin == std::string::npos) break;
    size_t end = classes.find_first_of(" \t\n\r\f", begin);
    if (end == std::string::npos) end = classes.size();
    if (std::string_view(classes).substr(begin, end - begin) == word) return true;
    at = end;
  }
  return false;
}

}  // namespace

bool ThreadCommandLinks::isPostContentLink(const WebDocument& page, std::string_view url,
                                           WebElement tapped) {
  if (tapped) {
    for (WebElement e = page.parent(tapped); e; e = page.parent(e)) {
      if (page.tagName(e) == "div" &&
          hasClassWord(page.attribute(e, "class").value_or(""), kPostContentClass)) {
        return true;
      }
    }
    return false;
  }
  for (const std::string& href : page.valuesForXPath(kPostContentLinks)) {
    std::optional<URL> resolved = page.resolve(href);
    if (resolved && resolved->absoluteString() == url) return true;
  }
  return false;
}

ThreadLinkCommand ThreadCommandLinks::linkCommand(std::string_view url) {
  if (contains(url, "http://clickads/")) return ThreadLinkCommand::ClickWebAd;
  if (contains(url, "clickads_gdt")) return ThreadLinkCommand::ClickGDTAd;
  if (contains(url, "http://refresh/")) return ThreadLinkCommand::Refresh;
  if (contains(url, "http://toguser")) return ThreadLinkCommand::SwitchAuthor;
  if (startsWith(url, "http://author:")) return ThreadLinkCommand::ShowAuthor;
  if (url == "http://next/") return ThreadLinkCommand::NextPage;
  if (url == "http://last/") return ThreadLinkCommand::LastPage;
  if (url == "http://back/") return ThreadLinkCommand::Close;
  if (startsWith(url, "http://report:")) return ThreadLinkCommand::Report;
  if (startsWith(url, "http://reply:")) return ThreadLinkCommand::Reply;
  if (startsWith(url, "http://msg:")) return ThreadLinkCommand::InsideMessage;
  return ThreadLinkCommand::None;
}

ThreadWindowCommand ThreadCommandLinks::windowCommand(std::string_view url) {
  if (url == "http://weborg/") return ThreadWindowCommand::OriginalPage;
  if (url == "http://vlet/") return ThreadWindowCommand::MoreApps;
  return ThreadWindowCommand::None;
}

std::optional<std::string> ThreadCommandLinks::showImageAddress(std::string_view url) {
  if (!startsWith(url, kShowImagePrefix)) return std::nullopt;
  return std::string(url.substr(kShowImagePrefix.size()));
}

std::optional<std::string> ThreadCommandLinks::postIdOfLink(std::string_view url) {
  std::string rest(url);
  for (size_t at = rest.find("http://"); at != std::string::npos; at = rest.find("http://")) {
    rest.erase(at, 7);
  }
  static const std::optional<IcuRegex> kPostId = IcuRegex::compile(R"(:(\S+))");
  return firstCapture(kPostId, rest);
}

std::optional<std::string> ThreadCommandLinks::authorIdOfLink(std::string_view url) {
  static const std::optional<IcuRegex> kAuthorId = IcuRegex::compile(R"(author:(\d+))");
  return firstCapture(kAuthorId, url);
}

}  // namespace qimu
