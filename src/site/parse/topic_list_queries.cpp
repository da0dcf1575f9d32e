/*
 * Answers each fact of a topic list by running one XPath query. rows() runs the list query for the
 * kind and keeps the result in rows_; the other getters pick a query by kind_ and hand it to
 * onRow, which runs it on the kept row. rows() must therefore come first: until then every getter
 * finds no row and answers nothing.
 */
#include "site/parse/topic_list_queries.h"

namespace qimu {
namespace {

// A union list row.
constexpr char kUnionListRowQuery[] = "//ul/li";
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
// contains() is a substring test, so a class such as "timeline" matches too.
constexpr char kBoardDateQuery[] = "//div[contains(@class,'time')]";
// @class='c999' compares the whole attribute: a span of class "c999 fl" is not selected, while the
// blocks above it may carry further classes.
constexpr char kBoardViewsQuery[] =
    "//div[contains(@class,'info-r')]//div[contains(@class,'view') and "
    "contains(@class,'fl')]/span[@class='c999']";
constexpr char kBoardRepliesQuery[] =
    "//div[contains(@class,'info-r')]//div[contains(@class,'com') and "
    "contains(@class,'fl')]/span[@class='c999']";

}  // namespace

TopicListQueries::TopicListQueries(HTMLNode body, TopicListKind kind)
    : body_(std::move(body)), kind_(kind) {}

std::vector<HTMLNode> TopicListQueries::rows() {
  const char* query = kind_ == TopicListKind::board ? kBoardRowQuery : kUnionListRowQuery;
  // An empty body or a query without a result gives an empty list; a new call replaces the rows
  // that earlier indexes named.
  rows_ = body_ ? body_.nodesForXPath(query).value_or(std::vector<HTMLNode>{})
                : std::vector<HTMLNode>{};
  return rows_;
}

std::optional<HTMLNode> TopicListQueries::onRow(size_t row, const char* query) const {
  // With three rows kept, indexes 0 to 2 are looked up and 3 gives nothing.
  if (row >= rows_.size() || !rows_[row]) return std::nullopt;
  return rows_[row].nodeForXPath(query);
}

std::optional<HTMLNode> TopicListQueries::link(size_t row) {
  return onRow(row, kind_ == TopicListKind::board ? kBoardLinkQuery : kUnionTitleQuery);
}

std::optional<HTMLNode> TopicListQueries::author(size_t row) {
  return onRow(row, kind_ == TopicListKind::board ? kBoardAuthorQuery : kUnionAuthorQuery);
}

std::optional<HTMLNode> TopicListQueries::date(size_t row) {
  return onRow(row, kind_ == TopicListKind::board ? kBoardDateQuery : kUnionDateQuery);
}

std::optional<HTMLNode> TopicListQueries::views(size_t row) {
  return onRow(row, kind_ == TopicListKind::board ? kBoardViewsQuery : kUnionViewsQuery);
}

std::optional<HTMLNode> TopicListQueries::replies(size_t row) {
  if (kind_ != TopicListKind::board) return std::nullopt;
  return onRow(row, kBoardRepliesQuery);
}

}  // namespace qimu
