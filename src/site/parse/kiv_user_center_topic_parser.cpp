/*
 * Reads a member's list in up to two passes over the same body. The thread rows are tried first;
 * only if they produce no item are the message rows read, with a stricter check on where they
 * link. This parser sets title, address and, where shown, the date, but no thread id or author. A
 * page with neither kind of row gives an empty list. Paging is separate: getLinkInfo looks up the
 * pager by itself.
 */
#include "site/parse/kiv_user_center_topic_parser.h"

#include "common/text/nsstring_filter.h"
#include "site/hosts/site_hosts.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

constexpr char kThreadRowQuery[] = "//ul[contains(@class,'pstListUl')]//li";
constexpr char kThreadLinkQuery[] = "//a[contains(@class,'postTitle')]";
constexpr char kThreadDateQuery[] = "//div[contains(@class,'column3')]";
constexpr char kMessageRowQuery[] = "//ul[contains(@class,'hi-msgListUl')]//li";
constexpr char kMessageLinkQuery[] = "//a[contains(@class,'hi-rTitle')]";
constexpr char kMessageDateQuery[] = "//span[@class='mr15']";
// Inside contains(), text() stands for the link's first own text node, so the label is not found
// when it sits in a nested element.
constexpr char kNextPageQuery[] = "//div[contains(@class,'m-page')]/a[contains(text(),'下一页')]";

// The first text of the node through filterControlString; "" for a node without text.
std::string controlFiltered(const std::optional<HTMLNode>& node) {
  return filterControlString(site::firstText(node).value_or(""));
}

}  // namespace

std::optional<BBSTopicParser::ItemList> kivUserCenterTopicParser::getAllItems() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  ItemList items;
  for (const HTMLNode& row : site::allNodes(page, kThreadRowQuery)) {
    std::optional<HTMLNode> link = row.nodeForXPath(kThreadLinkQuery);
    if (!link) continue;
    auto item = kivBBSItem::create();
    item->title = controlFiltered(link);
    item->urlString = addURLPath(site::attribute(link, "href"));
    if (std::optional<HTMLNode> date = row.nodeForXPath(kThreadDateQuery)) {
      item->postDateString = controlFiltered(date);
    }
    items.push_back(std::move(item));
  }
  // Rows without a title link add nothing, so a page whose thread list has only such rows goes on
  // to the messages too.
  if (!items.empty()) return items;

  const std::optional<IcuRegex> threadPage = site::hostPattern(site::boardHost(), "/(\\d+).html");
  for (const HTMLNode& row : site::allNodes(page, kMessageRowQuery)) {
    std::optional<HTMLNode> link = row.nodeForXPath(kMessageLinkQuery);
    if (!link) continue;
    std::optional<std::string> address = addURLAllPath(site::attribute(link, "href"));
    // With host "bbs.example.com", an address holding "bbs.example.com/1234567.html" is kept, and
    // one with a directory before the number is dropped. If the pattern did not compile, no
    // message row is kept.
    if (!address || !threadPage || !threadPage->isFound(*address)) continue;
    auto item = kivBBSItem::create();
    item->title = controlFiltered(link);
    item->urlString = address;
    if (std::optional<HTMLNode> date = row.nodeForXPath(kMessageDateQuery)) {
      item->postDateString = controlFiltered(date);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::shared_ptr<BBSLink> kivUserCenterTopicParser::getLinkInfo() {
  std::optional<std::string> href =
      site::attribute(site::firstNode(body(), kNextPageQuery), "href");
  if (!href) return nullptr;
  std::optional<std::string> next = addURLAllPath(filterControlString(*href));
  if (!next) return nullptr;
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = std::move(next);
  return link;
}

}  // namespace qimu
