/*
 * Reads a forum thread page by running fixed XPath expressions on it, covering a full layout under
 * readMain and a compact one under readCont. Only the two counts and the starter's name try
 * another place when the first finds nothing; the other getters run a single query. Getters for
 * one reply take an index into the list that replies() last stored, so replies() has to run before
 * them. ThreadPageWalk restates the same conditions as flags, so a changed expression needs the
 * matching change there.
 */
#include "site/parse/thread_page_queries.h"

#include "site/hosts/site_hosts.h"

namespace qimu {
namespace {

// ---- Queries of the thread page, as the site's markup needs them ----

constexpr char kAccessCountQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article') and "
    "contains(@class,'r-bac')]//div[contains(@class,'article-top')]//span[contains(@class,'c999') "
    "and contains(@class,'mr10')][1]/text()";
// The [2] counts matching spans under one parent, not over the whole page: two spans in one box
// give the second, while one span in each of two boxes gives nothing. The text() step makes the
// result a text node, whereas the fallback selects an element.
constexpr char kReplyCountQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article') and "
    "contains(@class,'r-bac')]//div[contains(@class,'article-top')]//span[contains(@class,'c999') "
    "and contains(@class,'mr10')][2]/text()";
// In XPath 1.0, contains(text(), ...) tests only the first text child of the outer span. For a
// click span holding 点击 followed by a span with 12, the inner span is selected.
constexpr char kAccessCountFallbackQuery[] =
    "//div[contains(@class,'r-basicMessage')]//span[contains(@class,'click') and "
    "contains(text(),'点击')]/span";
constexpr char kReplyCountFallbackQuery[] =
    "//div[contains(@class,'r-basicMessage')]//span[contains(@class,'reply') and "
    "contains(text(),'回复')]/span";
constexpr char kCompactHeaderQuery[] =
    "//div[contains(@class,'readCont')]//div[contains(@class,'articleNew') and "
    "contains(@class,'mt')]";
// The leading single slash starts at the header node this runs on, so the fr div must be its
// direct child, while the clickNum span may lie at any depth below.
constexpr char kCompactAccessQuery[] =
    "/div[contains(@class,'fr')]//span[contains(@class,'clickNum')]/strong";
constexpr char kCompactReplyQuery[] =
    "/div[contains(@class,'fr')]//span[contains(@class,'replyNum')]/strong";
constexpr char kTitleQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'titArea')]//"
    "h1[contains(@class,'subTitle')]";

constexpr char kOwnerContentQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article-cont')]";
constexpr char kOwnerNameQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'r-tabArea')]//"
    "div[contains(@class,'tabArea-name')]//div[@class='c666']/p/a";
constexpr char kOwnerNameFallbackQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'r-landlordMsg')]//div/p/"
    "a[contains(@class,'userbyName')]";
// Same path as the name plus a condition on href, so the two can be different links: if only the
// second link holds 'space/', the name comes from the first and the home from the second.
constexpr char kOwnerHomeQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'r-tabArea')]//"
    "div[contains(@class,'tabArea-name')]//div[@class='c666']/p/a[contains(@href,'space/')]";
constexpr char kOwnerDateQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article')]//"
    "div[contains(@class,'article-bottom')]//div[@class='fr'][contains(text(),'时间')]/span";
constexpr char kCompactContentQuery[] =
    "//div[contains(@class,'readCont')]//div[contains(@class,'cont') and contains(@class,'mt20')]";
constexpr char kCompactDateQuery[] =
    "//div[contains(@class,'readCont')]//div[contains(@class,'articleNew') and "
    "contains(@class,'mt')]/div[contains(@class,'fl')]/div/span[contains(@class,'c999')]";

// The [1] keeps the first reply-listOut among its siblings, and from there each step goes to a
// direct child, so list items nested deeper in a reply's markup do not match by themselves.
constexpr char kReplyQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'reply-listOut')][1]/"
    "div[contains(@class, 'reply-list')]/ul/li[contains(@class,'mt20') and "
    "contains(@class,'pb20')]";
constexpr char kReplyTextQuery[] =
    "//div[contains(@class,'inner')]//*[contains(@class,'inner-txt')]";
// Joins two kinds of div that follow a text block: one with no attributes, and one with a direct
// br child, where "br/.." climbs back to the div. A following div with a class and no br is passed
// over.
constexpr char kReplyTrailingQuery[] =
    "(//div[contains(@class,'inner')]//*[contains(@class,'inner-txt')]/"
    "following-sibling::div[not(@*)])|(//div[contains(@class,'inner')]//"
    "*[contains(@class,'inner-txt')]/following-sibling::div/br/..)";
constexpr char kReplyUserQuery[] = "//div[contains(@class,'inner')]//div[@class='fl']//a[@username]";
constexpr char kReplyDateQuery[] =
    "//div[contains(@class,'fr') and contains(@class,'time') and contains(@class,'c999')]";
constexpr char kReplyFloorQuery[] = "//span[@class='floor']";

// last() is counted within each m-page block, so a page with two pagers selects the last link of
// each; the getter returns the first of these.
constexpr char kLastPageQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article-top')]//"
    "div[@class='m-page']/a[contains(@class,'m-page-i')][last()]";
constexpr char kCurrentPageQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'page')]//div[@class='m-page']/"
    "a[contains(@class,'m-page-i') and contains(@class,'on')][last()]";

constexpr char kSubjectIdQuery[] = "//input[@class='subjectId']";
constexpr char kReplyFormQuery[] = "//div[@class='postReply-bottom']//*[@currformid][@fmtoken]";

std::optional<HTMLNode> firstOf(const HTMLNode& root, std::string_view query,
                                std::string_view fallback) {
  // Whether a node exists decides, not what it holds: a matching node with empty text still keeps
  // the fallback from running.
  if (std::optional<HTMLNode> node = root.nodeForXPath(query)) return node;
  return root.nodeForXPath(fallback);
}

// The query of a reply's profile link: a link to a member space on any host of the site's
// domain (the board's own, or the member home).
std::optional<std::string> profileLinkQuery() {
  std::optional<std::string> needle = threadPageProfileNeedle();
  if (!needle) return std::nullopt;
  return "//div[contains(@class,'inner')]//div[@class='fl']/p//a[contains(@href,'" + *needle +
         "')]";
}

}  // namespace

std::optional<std::string> threadPageProfileNeedle() {
  std::string domain = site::siteDomain();
  // An XPath 1.0 string has no escape for its own quote, so a quote in the domain would end the
  // string early. An empty domain would leave just "/space", which links to other sites could also
  // hold.
  if (domain.empty() || domain.find('\'') != std::string::npos) return std::nullopt;
  return domain + "/space";
}

ThreadPageQueries::ThreadPageQueries(HTMLNode body) : body_(std::move(body)) {}

std::optional<HTMLNode> ThreadPageQueries::compactHeader() const {
  return body_.nodeForXPath(kCompactHeaderQuery);
}

std::optional<HTMLNode> ThreadPageQueries::accessCount() {
  // Order matters: the full layout's count, then its basic-message block, then the compact header.
  // A caller may therefore get a text node or an element.
  if (auto node = firstOf(body_, kAccessCountQuery, kAccessCountFallbackQuery)) return node;
  std::optional<HTMLNode> header = compactHeader();
  return header ? header->nodeForXPath(kCompactAccessQuery) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageQueries::replyCount() {
  if (auto node = firstOf(body_, kReplyCountQuery, kReplyCountFallbackQuery)) return node;
  std::optional<HTMLNode> header = compactHeader();
  return header ? header->nodeForXPath(kCompactReplyQuery) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageQueries::title() { return body_.nodeForXPath(kTitleQuery); }

std::optional<HTMLNode> ThreadPageQueries::ownerContent() {
  return body_.nodeForXPath(kOwnerContentQuery);
}

std::optional<HTMLNode> ThreadPageQueries::ownerName() {
  return firstOf(body_, kOwnerNameQuery, kOwnerNameFallbackQuery);
}

std::optional<HTMLNode> ThreadPageQueries::ownerHome() { return body_.nodeForXPath(kOwnerHomeQuery); }

std::optional<HTMLNode> ThreadPageQueries::ownerDate() { return body_.nodeForXPath(kOwnerDateQuery); }

// Unlike the counts, content and date do not fall back from one layout to the other; the caller
// has to ask for the compact ones itself.
std::optional<HTMLNode> ThreadPageQueries::compactContent() {
  return body_.nodeForXPath(kCompactContentQuery);
}

std::optional<HTMLNode> ThreadPageQueries::compactDate() {
  return body_.nodeForXPath(kCompactDateQuery);
}

std::vector<HTMLNode> ThreadPageQueries::replies() {
  // A query without a result becomes an empty list. Each call replaces the stored list, so an
  // index refers to the latest call.
  replies_ = body_.nodesForXPath(kReplyQuery).value_or(std::vector<HTMLNode>{});
  return replies_;
}

std::optional<HTMLNode> ThreadPageQueries::onReply(size_t reply, const std::string& query) const {
  // With three replies, 0 to 2 are valid and 3 gives nothing; before replies() has run, every
  // index gives nothing.
  if (reply >= replies_.size()) return std::nullopt;
  return replies_[reply].nodeForXPath(query);
}

std::vector<HTMLNode> ThreadPageQueries::replyTexts(size_t reply) {
  if (reply >= replies_.size()) return {};
  return replies_[reply].nodesForXPath(kReplyTextQuery).value_or(std::vector<HTMLNode>{});
}

std::optional<HTMLNode> ThreadPageQueries::replyTrailing(size_t reply) {
  return onReply(reply, kReplyTrailingQuery);
}

// Needs only the reply node, no stored list, so ThreadPageWalk can call it when rewriting a
// reply's texts may have changed which div is the trailing one.
std::optional<HTMLNode> ThreadPageQueries::trailingOf(const HTMLNode& reply) {
  return reply.nodeForXPath(kReplyTrailingQuery);
}

std::optional<HTMLNode> ThreadPageQueries::replyUser(size_t reply) {
  return onReply(reply, kReplyUserQuery);
}

std::optional<HTMLNode> ThreadPageQueries::replyProfile(size_t reply) {
  std::optional<std::string> query = profileLinkQuery();
  // Nothing can mean either that no usable domain is set or that the reply has no such link.
  return query ? onReply(reply, *query) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageQueries::replyDate(size_t reply) {
  return onReply(reply, kReplyDateQuery);
}

std::optional<HTMLNode> ThreadPageQueries::replyFloor(size_t reply) {
  return onReply(reply, kReplyFloorQuery);
}

std::optional<HTMLNode> ThreadPageQueries::lastPageLink() {
  return body_.nodeForXPath(kLastPageQuery);
}

std::optional<HTMLNode> ThreadPageQueries::currentPageLink() {
  return body_.nodeForXPath(kCurrentPageQuery);
}

std::optional<HTMLNode> ThreadPageQueries::subjectField() {
  return body_.nodeForXPath(kSubjectIdQuery);
}

// Gives the element, not the values. Both attributes are present on it, though either may be
// empty.
std::optional<HTMLNode> ThreadPageQueries::replyFormField() {
  return body_.nodeForXPath(kReplyFormQuery);
}

}  // namespace qimu
