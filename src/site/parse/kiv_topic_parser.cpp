/*
 * Turns the rows of a topic list into kivBBSItem records. getAllItems picks the union or the board
 * reading by the page URL; either one gets a node source from factsFor, takes its rows once and
 * then asks for link, author, date and counts by row index. The two readings differ in how they
 * check the thread id, clean texts and treat a missing count, so a change to one does not carry
 * over to the other.
 */
#include "site/parse/kiv_topic_parser.h"

#include "common/text/nsstring_filter.h"
#include "platform/foundation/ustring.h"
#include "site/hosts/site_hosts.h"
#include "site/hosts/site_union_host.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/site_scrape.h"
#include "site/parse/topic_list_queries.h"
#include "site/parse/topic_list_walk.h"

namespace qimu {

namespace {

using site::attribute;
using site::capture;
using site::firstText;

const std::optional<IcuRegex>& digits() {
  static const std::optional<IcuRegex> regex = IcuRegex::compile("(\\d+)");
  return regex;
}

// Serves union rows and sets no limit on length. Board rows use their own pattern, which wants at
// least three digits, so "space/12" gives a member id only in a union list.
const std::optional<IcuRegex>& spaceId() {
  static const std::optional<IcuRegex> regex = IcuRegex::compile("space/(\\d+)");
  return regex;
}

// Keeps nothing as nothing, so a missing text leaves its field unset instead of filling it with
// "".
std::optional<std::string> cleaned(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return filterAllWarningString(*text);
}

}  // namespace

std::optional<BBSTopicParser::ItemList> kivTopicParser::getAllItems() {
  const std::string unionHost = site::unionHost();
  // When the union host is empty, every page is read as a board list; the emptiness test comes
  // first so that an empty string is not searched for.
  if (mHtmlUrl() && !unionHost.empty() && isContainOfString(*mHtmlUrl(), unionHost)) {
    return getAllUnionItems();
  }
  return getNormalItems();
}

// Builds a new source on every call, so setTopicListReading takes effect with the next list
// getter. Null stands for a missing body, and both list getters turn it into nothing.
std::unique_ptr<TopicListFacts> kivTopicParser::factsFor(TopicListKind kind) {
  std::optional<HTMLNode> page = body();
  if (!page) return nullptr;
  if (reading_ == TopicListReading::queries) {
    return std::make_unique<TopicListQueries>(*page, kind);
  }
  return std::make_unique<TopicListWalk>(*page, kind);
}

std::optional<BBSTopicParser::ItemList> kivTopicParser::getAllUnionItems() {
  std::unique_ptr<TopicListFacts> facts = factsFor(TopicListKind::unionList);
  if (!facts) return std::nullopt;
  // The domain is read on every call: hosts are configuration.
  const std::optional<IcuRegex> threadLink = site::hostPattern(site::boardHost(), "/(\\d+)");
  ItemList items;
  const std::vector<HTMLNode> rows = facts->rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    std::optional<HTMLNode> link = facts->link(row);
    if (!link) continue;
    const std::string title = filterAllWarningString(link->allContents());
    std::optional<std::string> href = attribute(link, "href");
    // Matched against the raw href, not the resolved address, so the link must name the host
    // itself. With host "bbs.example.com", an href holding "bbs.example.com/1234567.html" gives
    // "1234567", while a relative "/1234567.html" is skipped.
    std::optional<std::string> threadId = capture(threadLink, href);
    if (!threadId) continue;

    auto item = kivBBSItem::create();
    item->title = title;
    item->mItemSID = threadId;
    item->threadID = threadId;
    // The href is present here, because capture finds no id without a text.
    item->urlString = addURLPath(*href);
    item->parentUrlString = mHtmlUrl();

    std::optional<HTMLNode> author = facts->author(row);
    item->authorid = capture(spaceId(), attribute(author, "href"));
    item->author = cleaned(firstText(author));
    item->updateDateString = cleaned(firstText(facts->date(row)));
    std::optional<std::string> views = capture(digits(), cleaned(firstText(facts->views(row))));
    // A missing or unreadable count is stored as 0 here; the board list leaves the field alone
    // instead.
    item->setMAccessNumber(views ? scanUint64String(*views) : 0);
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<BBSTopicParser::ItemList> kivTopicParser::getNormalItems() {
  // No host is part of these patterns, so unlike the union's they can be compiled once and kept.
  static const std::optional<IcuRegex> threadPage = IcuRegex::compile("/(\\d{3,15}).html");
  static const std::optional<IcuRegex> authorName = IcuRegex::compile("(\\S+)");
  static const std::optional<IcuRegex> memberId = IcuRegex::compile("space/(\\d{3,15})");
  // The seconds are required: a text with only a day, or with hours and minutes alone, leaves the
  // date unset.
  static const std::optional<IcuRegex> postDate =
      IcuRegex::compile("(\\d{4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}:\\d{1,2}:\\d{1,2})");
  std::unique_ptr<TopicListFacts> facts = factsFor(TopicListKind::board);
  if (!facts) return std::nullopt;
  ItemList items;
  const std::vector<HTMLNode> rows = facts->rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    std::optional<HTMLNode> link = facts->link(row);
    std::optional<std::string> address = addURLAllPath(attribute(link, "href"));
    std::optional<std::string> threadId = capture(threadPage, address);
    if (!threadId) continue;

    auto item = kivBBSItem::create();
    item->title = trimWhitespaceAndNewlines(link->allContents());
    item->mItemSID = threadId;
    item->threadID = threadId;
    item->urlString = address;
    item->parentUrlString = mHtmlUrl();

    std::optional<HTMLNode> author = facts->author(row);
    item->author = capture(authorName, site::wholeText(author));
    item->authorid = capture(memberId, attribute(author, "href"));
    item->postDateString = capture(postDate, site::wholeText(facts->date(row)));

    // The counts are read only when the row shows its view count.
    if (std::optional<HTMLNode> views = facts->views(row)) {
      std::optional<std::string> viewCount = capture(digits(), views->allContents());
      std::optional<std::string> replyCount =
          capture(digits(), site::wholeText(facts->replies(row)));
      if (replyCount) item->setMReplyNumber(scanUint64String(*replyCount));
      if (viewCount) item->setMAccessNumber(scanUint64String(*viewCount));
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Does not look at the page, so a link comes back even without a body.
std::shared_ptr<BBSLink> kivTopicParser::getLinkInfo() {
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = site::httpOrigin(site::boardHost()) + "/ajax/page/subList";
  return link;
}

}  // namespace qimu
