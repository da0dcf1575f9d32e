/*
 * Reads two separate lists from one front page. Both getters fetch the body, run fixed XPath
 * queries for links, resolve each link's address and take the thread id from it with one shared
 * pattern; an entry that fails a check is dropped and the loop goes on. A page with a body but no
 * usable entry gives an empty list, which a caller can tell from the nothing of a missing body.
 */
#include "site/parse/kiv_hot_topic_parser.h"

#include "common/text/nsstring_filter.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

// Finds pictures that have an alt attribute, then steps back up with "..", so the results are the
// links around them.
constexpr char kCarouselLinkQuery[] =
    "//div[@class='qvy-left']//ul[@class='clearfix']/li/a/img[@alt]/..";
constexpr char kCarouselImageQuery[] = "/img";
constexpr const char* kHotLinkQueries[] = {
    "//div[@class='qvy-left']//div[@class='Lmain1-right']//a[@class][@href]",
    "//div[@class='qvy-left']//div[contains(@class,'mt20')]//a[@class][@href]",
};

const std::optional<IcuRegex>& threadAddress() {
  // Group 2 is the id: a path ending in "/1234567.html" gives "1234567", while "/12.html" is too
  // short. The slash must stand right before the digits, so a longer number is not cut down to its
  // last nine.
  static const std::optional<IcuRegex> regex = IcuRegex::compile("(.*)/(\\d{3,9}).html(.*)");
  return regex;
}

}  // namespace

std::optional<BBSTopicParser::PicItemList> kivHotTopicParser::getAllPicItems() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  PicItemList items;
  for (const HTMLNode& link : site::allNodes(page, kCarouselLinkQuery)) {
    std::optional<HTMLNode> image = link.nodeForXPath(kCarouselImageQuery);
    std::optional<std::string> picture = addURLPath(site::attribute(image, "src"));
    if (!picture) continue;
    std::optional<std::string> title = site::attribute(image, "alt");
    // The query also accepts alt="", so an empty title has to be dropped here.
    if (!title || title->empty()) continue;
    std::optional<std::string> address = addURLAllPath(site::attribute(link, "href"));
    std::optional<std::string> threadId = site::capture(threadAddress(), address, 2);
    if (!threadId) continue;

    auto item = kivBBSPicItem::create();
    item->title = title;
    item->urlString = address;
    item->photoURL = picture;
    item->threadID = threadId;
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<BBSTopicParser::ItemList> kivHotTopicParser::getAllItems() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  ItemList items;
  for (const char* query : kHotLinkQueries) {
    for (const HTMLNode& link : site::allNodes(page, query)) {
      std::optional<std::string> text = site::firstText(link);
      if (!text) continue;
      std::string title = filterAllWarningString(*text);
      if (title.empty()) continue;
      std::optional<std::string> address = addURLAllPath(site::attribute(link, "href"));
      std::optional<std::string> threadId = site::capture(threadAddress(), address, 2);
      if (!threadId) continue;

      auto item = kivBBSItem::create();
      item->title = std::move(title);
      item->urlString = address;
      item->threadID = threadId;
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace qimu
