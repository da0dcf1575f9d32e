#include "site/parse/kiv_content_parser.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "common/icu_regex.h"
#include "common/nsstring_filter.h"
#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/parser_classes.h"
#include "platform/foundation/class_registry.h"
#include "platform/net/url.h"
#include "site/model/kiv_bbs_link.h"
#include "site/site_hosts.h"

namespace qimu {
namespace {

using Regex = std::optional<IcuRegex>;

// ---- Queries of the thread page, as the site's markup needs them ----

constexpr char kAccessCountQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article') and "
    "contains(@class,'r-bac')]//div[contains(@class,'article-top')]//span[contains(@class,'c999') "
    "and contains(@class,'mr10')][1]/text()";
constexpr char kReplyCountQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article') and "
    "contains(@class,'r-bac')]//div[contains(@class,'article-top')]//span[contains(@class,'c999') "
    "and contains(@class,'mr10')][2]/text()";
constexpr char kAccessCountFallbackQuery[] =
    "//div[contains(@class,'r-basicMessage')]//span[contains(@class,'click') and "
    "contains(text(),'点击')]/span";
constexpr char kReplyCountFallbackQuery[] =
    "//div[contains(@class,'r-basicMessage')]//span[contains(@class,'reply') and "
    "contains(text(),'回复')]/span";
constexpr char kCompactHeaderQuery[] =
    "//div[contains(@class,'readCont')]//div[contains(@class,'articleNew') and "
    "contains(@class,'mt')]";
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

constexpr char kReplyQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'reply-listOut')][1]/"
    "div[contains(@class, 'reply-list')]/ul/li[contains(@class,'mt20') and "
    "contains(@class,'pb20')]";
constexpr char kReplyTextQuery[] =
    "//div[contains(@class,'inner')]//*[contains(@class,'inner-txt')]";
constexpr char kReplyTrailingQuery[] =
    "(//div[contains(@class,'inner')]//*[contains(@class,'inner-txt')]/"
    "following-sibling::div[not(@*)])|(//div[contains(@class,'inner')]//"
    "*[contains(@class,'inner-txt')]/following-sibling::div/br/..)";
constexpr char kReplyUserQuery[] = "//div[contains(@class,'inner')]//div[@class='fl']//a[@username]";
constexpr char kReplyDateQuery[] =
    "//div[contains(@class,'fr') and contains(@class,'time') and contains(@class,'c999')]";
constexpr char kReplyFloorQuery[] = "//span[@class='floor']";

constexpr char kLastPageQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'article-top')]//"
    "div[@class='m-page']/a[contains(@class,'m-page-i')][last()]";
constexpr char kCurrentPageQuery[] =
    "//div[contains(@class,'readMain')]//div[contains(@class,'page')]//div[@class='m-page']/"
    "a[contains(@class,'m-page-i') and contains(@class,'on')][last()]";

constexpr char kSubjectIdQuery[] = "//input[@class='subjectId']";
constexpr char kReplyFormQuery[] = "//div[@class='postReply-bottom']//*[@currformid][@fmtoken]";

constexpr char kOwnerFloor[] = "楼主";

// ---- Helpers ----

Regex compileCaseless(std::string_view pattern) {
  return IcuRegex::compile(pattern, IcuRegex::kCaseInsensitive);
}

// Capture group 1 of the first match; nothing when there is no match or the group is empty.
std::optional<std::string> group1(const Regex& regex, std::string_view text) {
  if (!regex) return std::nullopt;
  std::optional<IcuRegex::Match> match = regex->firstMatch(text);
  if (!match || match->groups.size() < 2 || !(*match)[1].matched()) return std::nullopt;
  return (*match)[1].text;
}

// Digits read as a signed 32-bit number: a value too large stops at the largest one.
int32_t int32FromDigits(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

std::optional<HTMLNode> first(const HTMLNode& root, std::string_view query) {
  return root.nodeForXPath(query);
}

std::optional<HTMLNode> firstOf(const HTMLNode& root, std::string_view query,
                                std::string_view fallback) {
  if (std::optional<HTMLNode> node = root.nodeForXPath(query)) return node;
  return root.nodeForXPath(fallback);
}

// The first text of a node through filterAllWarningString; nothing without a node or text.
std::optional<std::string> firstText(const std::optional<HTMLNode>& node) {
  if (!node) return std::nullopt;
  std::optional<std::string> text = node->contents();
  if (!text) return std::nullopt;
  return filterAllWarningString(*text);
}

// The number of a count node: group 1 of "\s*(\d+)\s*" in its text; 0 when missing.
uint64_t countOf(const std::optional<HTMLNode>& node) {
  static const Regex digits = compileCaseless("\\s*(\\d+)\\s*");
  if (!node) return 0;
  std::optional<std::string> number = group1(digits, node->allContents());
  if (!number) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(int32FromDigits(*number)));
}

// The page number in a pager link: group 2 of "/(\d+)_(\d+)" in its "href"; 0 when missing.
int32_t pageNumberOf(const std::optional<HTMLNode>& link) {
  static const Regex page = compileCaseless("/(\\d+)_(\\d+)");
  if (!link || !page) return 0;
  std::optional<std::string> href = link->getAttributeNamed("href");
  if (!href) return 0;
  std::optional<IcuRegex::Match> match = page->firstMatch(*href);
  if (!match || !(*match)[2].matched()) return 0;
  return int32FromDigits((*match)[2].text);
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The query of a reply's profile link: a link to a member space on any host of the site's
// domain (the board's own, or the member home).
std::optional<std::string> profileLinkQuery() {
  std::string domain = site::siteDomain();
  if (domain.empty() || domain.find('\'') != std::string::npos) return std::nullopt;
  return "//div[contains(@class,'inner')]//div[@class='fl']/p//a[contains(@href,'" + domain +
         "/space')]";
}

}  // namespace

QIMU_REGISTER_CLASS(kivContentParser, "kivContentParser", "BBSContentParser");

void registerKivContentParserClass() {
  registerParserClasses();
  ClassRegistry::shared().registerClass<kivContentParser>("kivContentParser", "BBSContentParser");
}

bool kivContentParser::isInnerItem(OptText link) {
  static const Regex threadPath = IcuRegex::compile("/\\w{4}/\\d{8}");
  if (!link || !threadPath) return false;
  std::optional<URL> url = URL::parseEscapingInvalid(filterAllWarningString(*link));
  if (!url) return false;
  if (url->scheme() != "http" && url->scheme() != "https") return false;
  std::string board = asciiLower(site::boardHost());
  if (board.empty() || asciiLower(url->host()) != board) return false;
  return threadPath->isFound(url->path());
}

bool kivContentParser::isEmotionPhoto(std::string_view imageURL) const {
  static const Regex smiley = compileCaseless("face/\\d+.gif");
  return smiley && smiley->isFound(imageURL);
}

std::string kivContentParser::nodeStringFilter(const std::string& html) const { return html; }

std::vector<std::string> kivContentParser::imgAttributes() const {
  return {"data-src", "src", "SRC"};
}

std::string kivContentParser::displayContent(const HTMLNode& node) {
  handleContentNode(*this, node);
  return nodeStringFilter(node.XMLString());
}

BBSHtmlParser::OptString kivContentParser::getPostsTitleAndPostsReplyInfo(uint64_t* accessCount,
                                                                          uint64_t* replyCount) {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;

  std::optional<HTMLNode> accessNode = firstOf(*root, kAccessCountQuery, kAccessCountFallbackQuery);
  std::optional<HTMLNode> replyNode = firstOf(*root, kReplyCountQuery, kReplyCountFallbackQuery);
  if (std::optional<HTMLNode> header = first(*root, kCompactHeaderQuery)) {
    if (!accessNode) accessNode = header->nodeForXPath(kCompactAccessQuery);
    if (!replyNode) replyNode = header->nodeForXPath(kCompactReplyQuery);
  }

  OptString title = firstText(first(*root, kTitleQuery));

  // The page may show the two counts in either order: the larger is the access count.
  uint64_t access = countOf(accessNode);
  uint64_t reply = countOf(replyNode);
  if (accessCount) *accessCount = std::max(access, reply);
  if (replyCount) *replyCount = std::min(access, reply);
  return title;
}

std::shared_ptr<BBSPost> kivContentParser::getOwner() {
  if (mPoster_) return mPoster_;
  std::optional<HTMLNode> root = body();
  if (!root) return nullptr;
  std::shared_ptr<kivBBSPost> post = kivBBSPost::create();

  std::optional<HTMLNode> content = first(*root, kOwnerContentQuery);
  std::optional<HTMLNode> name = firstOf(*root, kOwnerNameQuery, kOwnerNameFallbackQuery);
  if (name) {
    static const Regex spaceId = compileCaseless("/space/(\\d+)");
    std::optional<HTMLNode> home = first(*root, kOwnerHomeQuery);
    if (!home) home = name;
    post->rpUserMainPageUrl = home->getAttributeNamed("href");
    if (post->rpUserMainPageUrl) post->rpUserID = group1(spaceId, *post->rpUserMainPageUrl);
    post->mFloor = kOwnerFloor;
    if (content) post->mContentString = displayContent(*content);
    post->rpUserName = firstText(name);
    post->rpDateString = firstText(first(*root, kOwnerDateQuery));
    post->bRootWirter = true;
  } else if (std::optional<HTMLNode> compact = first(*root, kCompactContentQuery)) {
    post->mFloor = kOwnerFloor;
    post->mContentString = displayContent(*compact);
    if (post->mContentString && !post->mContentString->empty() && mItem()) {
      post->rpUserName = mItem()->author;
      post->rpUserID = mItem()->authorid;
    }
    post->rpDateString = firstText(first(*root, kCompactDateQuery));
  }

  if (!post->isValid()) return nullptr;
  mPoster_ = post;
  return post;
}

std::optional<BBSContentParser::PostList> kivContentParser::getAllPost() {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;
  PostList posts;
  std::optional<std::vector<HTMLNode>> replies = root->nodesForXPath(kReplyQuery);
  if (!replies) return posts;

  static const Regex floorDigits = compileCaseless("(\\d+)");
  static const Regex spaceId = compileCaseless("space/(\\d+)");
  const std::optional<std::string> profileQuery = profileLinkQuery();

  for (const HTMLNode& reply : *replies) {
    std::string content;
    bool hasContent = false;
    if (std::optional<std::vector<HTMLNode>> texts = reply.nodesForXPath(kReplyTextQuery)) {
      for (const HTMLNode& text : *texts) {
        content += displayContent(text);
        hasContent = true;
      }
    }
    if (std::optional<HTMLNode> trailing = reply.nodeForXPath(kReplyTrailingQuery)) {
      content += displayContent(*trailing);
      hasContent = true;
    }
    if (!hasContent || content.empty()) continue;

    std::shared_ptr<kivBBSPost> post = kivBBSPost::create();
    std::optional<HTMLNode> user = reply.nodeForXPath(kReplyUserQuery);
    std::optional<HTMLNode> profile =
        profileQuery ? reply.nodeForXPath(*profileQuery) : std::optional<HTMLNode>();
    if (user) post->rpUserName = user->getAttributeNamed("username");
    if (!post->rpUserName && profile) {
      post->rpUserName = filterAllWarningString(filterControlString(profile->allContents()));
    }
    post->rpDateString = firstText(reply.nodeForXPath(kReplyDateQuery));
    post->mContentString = content;
    if (std::optional<HTMLNode> floor = reply.nodeForXPath(kReplyFloorQuery)) {
      if (std::optional<std::string> number = group1(floorDigits, floor->allContents())) {
        post->mFloor = number;
      }
    }
    std::optional<std::string> userId;
    if (user) {
      if (std::optional<std::string> href = user->getAttributeNamed("href")) {
        userId = group1(spaceId, *href);
      }
    }
    if (!userId && profile) {
      if (std::optional<std::string> href = profile->getAttributeNamed("href")) {
        userId = group1(spaceId, *href);
      }
    }
    post->rpUserID = userId;
    posts.push_back(post);
  }
  return posts;
}

std::shared_ptr<BBSLink> kivContentParser::getLinkInfo() {
  auto link = std::make_shared<kivBBSLink>();
  link->currentPage = 1;
  link->totalPage = 1;
  std::optional<HTMLNode> root = body();
  if (!root) return link;
  link->oldPageURL = mHtmlUrl();
  link->totalPage = std::max(pageNumberOf(first(*root, kLastPageQuery)), link->currentPage);
  link->currentPage = std::max(pageNumberOf(first(*root, kCurrentPageQuery)), link->currentPage);
  return link;
}

BBSHtmlParser::OptString kivContentParser::getReplyURL() { return std::nullopt; }

std::optional<Dictionary> kivContentParser::getReplyParams() {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;
  Dictionary params;
  if (std::optional<HTMLNode> subject = first(*root, kSubjectIdQuery)) {
    params.set("subjectId", subject->getAttributeNamed("value").value_or(""));
  }
  if (std::optional<HTMLNode> form = first(*root, kReplyFormQuery)) {
    params.set("currformid", form->getAttributeNamed("currformid").value_or(""));
    params.set("fmtoken", form->getAttributeNamed("fmtoken").value_or(""));
  }
  return params;
}

}  // namespace qimu
