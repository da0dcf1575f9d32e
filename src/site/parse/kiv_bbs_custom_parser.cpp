/*
 * Scrapes the login answer and the union page with XPath queries, then narrows the texts and
 * attributes found with regular expressions. The getters do not depend on each other and can be
 * called in any order, each starting again from the page body. A missing node passes through the
 * scraping helpers as an empty optional, so the checks stand at the end, where a result is kept or
 * dropped.
 */
#include "site/parse/kiv_bbs_custom_parser.h"

#include "common/text/nsstring_filter.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

constexpr char kMemberQuery[] =
    "//div[contains(@class,'user-info')][contains(@id, 'hi_user_info')][@uid]";
constexpr char kMemberNameQuery[] =
    "//div[contains(@class,'user-info')]//div[contains(@class, 'username')]";
constexpr char kErrorQuery[] =
    "//div[@class='form-area']//div[contains(@class, 'error-msg')]//span[@class='tip']/span";
constexpr char kUnionRowQuery[] =
    "//div[contains(@class,'un-main')]//div[contains(@class,'leftWrapper')]//"
    "ul[contains(@class,'ml20')]/li[contains(@class,'fl')]";
constexpr char kUnionIdInputQuery[] = "//input[@type='hidden'][@value]";
constexpr char kUnionLinkQuery[] = "//a[contains(@href,'union/')]";
constexpr char kUnionNameQuery[] = "//p/a[contains(@href,'union')]";
constexpr char kUnionBadgeQuery[] = "//a[contains(@href,'union')]/img[@src]";
constexpr char kUnionLevelQuery[] = "//p[contains(@class,'lh20')][contains(text(),'等级')]";
constexpr char kUnionMembersQuery[] = "//p[contains(@class,'lh20')][contains(text(),'人数')]";

// Keeps a missing text missing, so that it can be chained between a node lookup and a capture.
std::optional<std::string> controlFiltered(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return filterControlString(*text);
}

}  // namespace

std::optional<Dictionary> kivBBSCustomParser::getLoginUserInfo() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  Dictionary info;
  if (std::optional<std::string> uid =
          site::attribute(site::firstNode(page, kMemberQuery), "uid")) {
    info.set("uid", Value(*uid));
  }
  if (std::optional<std::string> name = site::firstText(site::firstNode(page, kMemberNameQuery))) {
    info.set("name", Value(filterAllWarningString(*name)));
  }
  // One of the two keys is enough for an answer, so a caller has to check for each.
  if (info.empty()) return std::nullopt;
  return info;
}

BBSHtmlParser::OptString kivBBSCustomParser::getLoginErrorMessage() {
  return site::wholeText(site::firstNode(body(), kErrorQuery));
}

std::optional<kivBBSCustomParser::UnionList> kivBBSCustomParser::userUnionList() {
  // The patterns are compiled once, on the first call, and C++ runs that initialisation a single
  // time even when two threads arrive together.
  static const std::optional<IcuRegex> digits = IcuRegex::compile("(\\d+)");
  static const std::optional<IcuRegex> unionPath = IcuRegex::compile("union/(\\d+)");
  static const std::optional<IcuRegex> level = IcuRegex::compile("等级：\\s*(\\d+)");
  static const std::optional<IcuRegex> members = IcuRegex::compile("人数：\\s*(\\d+)");
  UnionList unions;
  for (const HTMLNode& row : site::allNodes(body(), kUnionRowQuery)) {
    std::optional<std::string> id =
        site::capture(digits, site::attribute(row.nodeForXPath(kUnionIdInputQuery), "value"));
    // The hidden input is preferred; without digits there, a link such as "/union/345" supplies
    // "345".
    if (!id) {
      id = site::capture(unionPath, site::attribute(row.nodeForXPath(kUnionLinkQuery), "href"));
    }
    std::optional<std::string> name =
        controlFiltered(site::firstText(row.nodeForXPath(kUnionNameQuery)));
    // Id and name are required, while a missing badge, level or member count only leaves its field
    // empty.
    if (!id || !name || name->empty()) continue;

    auto topic = BBSTopic::initWithValue<kivUnionBBSTopic>(*name, std::string(), *id, false);
    topic->headerLinker = site::attribute(row.nodeForXPath(kUnionBadgeQuery), "src");
    // The label is part of the pattern, so "等级：12" gives "12" and a number elsewhere in the text
    // is not taken.
    topic->levelDes =
        site::capture(level, controlFiltered(site::firstText(row.nodeForXPath(kUnionLevelQuery))));
    topic->number = site::capture(
        members, controlFiltered(site::firstText(row.nodeForXPath(kUnionMembersQuery))));
    topic->favor = true;
    unions.push_back(std::move(topic));
  }
  if (unions.empty()) return std::nullopt;
  return unions;
}

}  // namespace qimu
