#include "site/parse/kiv_topic_parser.h"

#include "common/text/nsstring_filter.h"
#include "platform/foundation/class_registry.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/site_scrape.h"
#include "site/site_hosts.h"
#include "site/site_union_host.h"

namespace qimu {

QIMU_REGISTER_CLASS(kivTopicParser, "kivTopicParser", "BBSTopicParser");

namespace {

using site::allNodes;
using site::attribute;
using site::capture;
using site::firstNode;
using site::firstText;

// A union list row.
constexpr char kUnionRowQuery[] = "//ul/li";
constexpr char kUnionTitleQuery[] = "//div/a[contains(@class,'kiv-title')]";
constexpr char kUnionAuthorQuery[] =
    "//div[contains(@class,'lh22') and contains(@class,'oh')]//a[@class='mr20' and "
    "contains(@href,'space')]";
constexpr char kUnionDateQuery[] =
    "//div[contains(@class,'lh22') and contains(@class,'oh')]//span[contains(@class,'mr20')]";
constexpr char kUnionViewsQuery[] =
    "//div[contains(@class,'lh22') and contains(@class,'oh')]//div[@class='fr']//"
    "span[contains(@title,'浏览数量')]";

// A board list row.
constexpr char kBoardRowQuery[] = "//ul//li";
constexpr char kBoardLinkQuery[] = "//a";
constexpr char kBoardAuthorQuery[] = "//div[contains(@class,'uname')]/a";
constexpr char kBoardDateQuery[] = "//div[contains(@class,'time')]";
constexpr char kBoardViewsQuery[] =
    "//div[contains(@class,'info-r')]//div[contains(@class,'view') and "
    "contains(@class,'fl')]/span[@class='c999']";
constexpr char kBoardRepliesQuery[] =
    "//div[contains(@class,'info-r')]//div[contains(@class,'com') and "
    "contains(@class,'fl')]/span[@class='c999']";

const std::optional<IcuRegex>& digits() {
  static const std::optional<IcuRegex> regex = IcuRegex::compile("(\\d+)");
  return regex;
}

const std::optional<IcuRegex>& spaceId() {
  static const std::optional<IcuRegex> regex = IcuRegex::compile("space/(\\d+)");
  return regex;
}

std::optional<std::string> cleaned(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return filterAllWarningString(*text);
}

}  // namespace

std::optional<BBSTopicParser::ItemList> kivTopicParser::getAllItems() {
  const std::string unionHost = site::unionHost();
  if (mHtmlUrl() && !unionHost.empty() && isContainOfString(*mHtmlUrl(), unionHost)) {
    return getAllUnionItems();
  }
  return getNormalItems();
}

std::optional<BBSTopicParser::ItemList> kivTopicParser::getAllUnionItems() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  // The domain is read on every call: hosts are configuration.
  const std::optional<IcuRegex> threadLink = site::hostPattern(site::boardHost(), "/(\\d+)");
  ItemList items;
  for (const HTMLNode& row : allNodes(page, kUnionRowQuery)) {
    std::optional<HTMLNode> link = firstNode(row, kUnionTitleQuery);
    if (!link) continue;
    const std::string title = filterAllWarningString(link->allContents());
    std::optional<std::string> href = attribute(link, "href");
    std::optional<std::string> threadId = capture(threadLink, href);
    if (!threadId) continue;

    auto item = kivBBSItem::create();
    item->title = title;
    item->mItemSID = threadId;
    item->threadID = threadId;
    item->urlString = addURLPath(*href);
    item->parentUrlString = mHtmlUrl();

    std::optional<HTMLNode> author = firstNode(row, kUnionAuthorQuery);
    item->authorid = capture(spaceId(), attribute(author, "href"));
    item->author = cleaned(firstText(author));
    item->updateDateString = cleaned(firstText(firstNode(row, kUnionDateQuery)));
    std::optional<std::string> views =
        capture(digits(), cleaned(firstText(firstNode(row, kUnionViewsQuery))));
    item->setMAccessNumber(views ? scanUint64String(*views) : 0);
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<BBSTopicParser::ItemList> kivTopicParser::getNormalItems() {
  static const std::optional<IcuRegex> threadPage = IcuRegex::compile("/(\\d{3,15}).html");
  static const std::optional<IcuRegex> authorName = IcuRegex::compile("(\\S+)");
  static const std::optional<IcuRegex> memberId = IcuRegex::compile("space/(\\d{3,15})");
  static const std::optional<IcuRegex> postDate =
      IcuRegex::compile("(\\d{4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}:\\d{1,2}:\\d{1,2})");
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  ItemList items;
  for (const HTMLNode& row : allNodes(page, kBoardRowQuery)) {
    std::optional<HTMLNode> link = firstNode(row, kBoardLinkQuery);
    std::optional<std::string> address = addURLAllPath(attribute(link, "href"));
    std::optional<std::string> threadId = capture(threadPage, address);
    if (!threadId) continue;

    auto item = kivBBSItem::create();
    item->title = site::trimWhiteSpace(link->allContents());
    item->mItemSID = threadId;
    item->threadID = threadId;
    item->urlString = address;
    item->parentUrlString = mHtmlUrl();

    std::optional<HTMLNode> author = firstNode(row, kBoardAuthorQuery);
    item->author = capture(authorName, site::wholeText(author));
    item->authorid = capture(memberId, attribute(author, "href"));
    item->postDateString = capture(postDate, site::wholeText(firstNode(row, kBoardDateQuery)));

    // The counts are read only when the row shows its view count.
    if (std::optional<HTMLNode> views = firstNode(row, kBoardViewsQuery)) {
      std::optional<std::string> viewCount = capture(digits(), views->allContents());
      std::optional<std::string> replyCount =
          capture(digits(), site::wholeText(firstNode(row, kBoardRepliesQuery)));
      if (replyCount) item->setMReplyNumber(scanUint64String(*replyCount));
      if (viewCount) item->setMAccessNumber(scanUint64String(*viewCount));
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::shared_ptr<BBSLink> kivTopicParser::getLinkInfo() {
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = site::httpOrigin(site::boardHost()) + "/ajax/page/subList";
  return link;
}

}  // namespace qimu
