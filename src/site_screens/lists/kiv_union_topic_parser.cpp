/*
 * Scrapes the ranking page into union records by XPath. getAllRows() walks the table rows and
 * takes the union link first, since id, address and name all come from it; the other cells are
 * read only once those three are present. getLinkInfo() searches the same body separately for the
 * link to the next page.
 */
#include "site_screens/lists/kiv_union_topic_parser.h"

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

constexpr char kRankRowsQuery[] = "//div[contains(@class,'un-main')]//*[@id='J-rank']//tr";
// Union and leader links sit in cells of the same class and are told apart by address: "union"
// here, "space" in kLeaderQuery.
constexpr char kUnionLinkQuery[] = "//td[@class='txtcenter']/a[contains(@href,'union')]";
constexpr char kBadgeQuery[] = "//td/div[contains(@class,'mlra')]/a//img";
// The position counts only cells whose class is exactly "txtcenter", so [3] is the third of those,
// not the row's third cell. Another column of that class would shift this and the other numbered
// queries.
constexpr char kNumberQuery[] = "//td[@class='txtcenter'][3]/strong";
constexpr char kRankQuery[] = "//td/div[contains(@class,'mlra')]/span";
constexpr char kReputationQuery[] = "//td[@class='txtcenter'][4]/strong";
constexpr char kLevelQuery[] = "//td[@class='txtcenter'][2]/strong";
constexpr char kLeaderQuery[] = "//td[@class='txtcenter']/a[contains(@href, 'space')]";
// The [@href] test passes over a "下一页" anchor that has no address.
constexpr char kRankNextPageQuery[] =
    "//div[contains(@class,'page')]//div[@class='m-page']//a[@href][contains(text(),'下一页')]";

// The node's text with control characters removed; nothing without the node.
OptString rankCellText(const std::optional<HTMLNode>& node) {
  // A missing cell stays unset, while a cell without text is treated as empty text.
  if (!node) return std::nullopt;
  return filterControlString(site::wholeText(node).value_or(""));
}

}  // namespace

std::optional<std::vector<ObjectPtr>> kivUnionTopicParser::getAllRows() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  // Both patterns are static, so they are compiled on the first call only.
  static const std::optional<IcuRegex> unionId = IcuRegex::compile("union/(\\d+)");
  static const std::optional<IcuRegex> digits = IcuRegex::compile("(\\d+)");
  std::vector<ObjectPtr> unions;
  for (const HTMLNode& row : site::allNodes(page, kRankRowsQuery)) {
    std::optional<HTMLNode> link = row.nodeForXPath(kUnionLinkQuery);
    if (!link) continue;
    const OptString href = site::attribute(link, "href");
    // An href containing "union/57" gives the id "57"; one without digits after "union/" drops the
    // row.
    const OptString id = site::capture(unionId, href);
    if (!id) continue;
    const OptString address = addURLPath(href);
    const std::string name = filterControlString(site::wholeText(link).value_or(""));
    if (!address || name.empty()) continue;
    auto record = std::make_shared<kivUnionBBSTopic>();
    record->name = name;
    record->link = address;
    record->index = id;
    if (std::optional<HTMLNode> level = row.nodeForXPath(kLevelQuery)) {
      // Only the digits are kept, "12" from "12级"; kivUnionItemCell appends the "级" again for
      // display.
      record->levelDes = site::capture(digits, site::wholeText(level));
    }
    record->Rank = rankCellText(row.nodeForXPath(kRankQuery));
    record->number = rankCellText(row.nodeForXPath(kNumberQuery));
    record->shengw = rankCellText(row.nodeForXPath(kReputationQuery));
    record->mengzhu = rankCellText(row.nodeForXPath(kLeaderQuery));
    // The badge's address is stored as the page has it, without the resolving that the union's
    // link gets above.
    record->headerLinker = site::attribute(row.nodeForXPath(kBadgeQuery), "src");
    unions.push_back(std::move(record));
  }
  // An empty list means a page without usable rows, as distinct from nothing, which means no body.
  return unions;
}

std::shared_ptr<BBSLink> kivUnionTopicParser::getLinkInfo() {
  const OptString href = site::attribute(site::firstNode(body(), kRankNextPageQuery), "href");
  if (!href) return nullptr;
  OptString next = addURLAllPath(filterControlString(*href));
  if (!next) return nullptr;
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = std::move(next);
  return link;
}

}  // namespace qimu
