/*
 * Turns a thread page into the title and counts, the starter's post, the replies, the page numbers
 * and the reply form's fields. Each of these getters takes the body, prepares the XPath queries
 * and lets factsFor choose between them and a cached walk of the document; the rest of the getter
 * reads through the common ThreadPageFacts interface and does not know which was chosen. Post
 * contents pass through displayContent, which changes the page's own nodes, so the walk has to be
 * made before the first content is rewritten.
 */
#include "site/parse/kiv_content_parser.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/content_walk_rewriter.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/class_registry.h"
#include "platform/net/url.h"
#include "site/model/kiv_bbs_link.h"
#include "site/parse/site_scrape.h"
#include "site/parse/thread_page_queries.h"
#include "site/hosts/site_hosts.h"

namespace qimu {
namespace {

using Regex = std::optional<IcuRegex>;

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

// Whether "face/\d+.gif" (without regard to case) is found in an ASCII address, read without
// the regular expression; nothing for other text. The digits may end one early, the last one
// then standing for the "." that any character but a line end matches.
std::optional<bool> asciiSmileyFound(std::string_view text) {
  for (char c : text) {
    // Text outside ASCII is left to the regular expression, since ICU's "\d" also matches decimal
    // digits of other scripts, which the byte tests below would miss.
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  auto caselessAt = [&](size_t at, std::string_view word) {
    // The length test must come first: substr throws when its start lies beyond the end of the
    // text.
    return at + word.size() <= text.size() &&
           asciiEqualsIgnoringCase(text.substr(at, word.size()), word);
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
    // The slash is the last character of "face/", so the word starts four places earlier; testing
    // at < 4 first keeps the unsigned subtraction from wrapping round.
    if (at < 4 || !caselessAt(at - 4, "face/")) continue;
    const size_t first = at + 1;
    size_t end = first;
    while (end < text.size() && digit(text[end])) ++end;
    if (end == first) continue;
    // The range from '\n' to '\r' covers line feed, vertical tab, form feed and carriage return,
    // which the pattern's "." does not match.
    const bool lineEnd = end < text.size() && text[end] >= '\n' && text[end] <= '\r';
    // In "face/12.gif" the digits stop at the dot and "gif" begins one place after it.
    if (end < text.size() && !lineEnd && caselessAt(end + 1, "gif")) return true;
    // In "face/123gif" the 3 takes the place of the "."; at least two digits are needed, because
    // one must remain for "\d+". "face/1gif" is therefore no match.
    if (end - first >= 2 && caselessAt(end, "gif")) return true;
  }
  return false;
}

// Digits read as a signed 32-bit number: a value too large stops at the largest one.
int32_t int32FromDigits(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the 64-bit value never grows far beyond the 32-bit range and
    // cannot overflow, however long the digits are. "2147483648" answers 2147483647, and text
    // without leading digits answers 0.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// The first text of a node through filterAllWarningString; nothing without a node or text.
std::optional<std::string> postFirstText(const std::optional<HTMLNode>& node) {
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
  // In "/12345678_3.html" group 1 is the thread id and group 2 the page, 3.
  static const Regex page = compileCaseless("/(\\d+)_(\\d+)");
  if (!link || !page) return 0;
  std::optional<std::string> href = link->getAttributeNamed("href");
  if (!href) return 0;
  std::optional<IcuRegex::Match> match = page->firstMatch(*href);
  if (!match || !(*match)[2].matched()) return 0;
  return int32FromDigits((*match)[2].text);
}

}  // namespace

void registerKivContentParserClass() {
  ClassRegistry::shared().registerClass<kivContentParser>("kivContentParser", "BBSContentParser");
}

bool kivContentParser::isInnerItem(OptText link) {
  static const Regex threadPath = IcuRegex::compile("/\\w{4}/\\d{8}");
  if (!link || !threadPath) return false;
  std::optional<URL> url = URL::parseEscapingInvalid(filterAllWarningString(*link));
  if (!url) return false;
  if (url->scheme() != "http" && url->scheme() != "https") return false;
  std::string board = asciiLowercase(site::boardHost());
  // An empty configured host is refused before the comparison, as it would otherwise equal the
  // empty host of an address that has none.
  if (board.empty() || asciiLowercase(url->host()) != board) return false;
  // The pattern is searched for, not anchored: "/abcd/12345678.html" passes, and so does a path
  // with more than eight digits.
  return threadPath->isFound(url->path());
}

bool kivContentParser::isEmotionPhoto(std::string_view imageURL) const {
  static const Regex smiley = compileCaseless("face/\\d+.gif");
  if (!smiley) return false;
  // The plain scan answers for ASCII addresses, and the regular expression runs just for the
  // others. The two must agree, so a change to the pattern needs the same change in
  // asciiSmileyFound.
  if (std::optional<bool> found = asciiSmileyFound(imageURL)) return *found;
  return smiley->isFound(imageURL);
}

std::string kivContentParser::nodeStringFilter(const std::string& html) const { return html; }

std::vector<std::string> kivContentParser::imgAttributes() const {
  return {"data-src", "src", "SRC"};
}

// The rewriters return nothing that is used here: they alter the node itself, although it arrives
// as a const reference. Serialising has to come afterwards to show the result, and a later reader
// of the same node sees the rewritten form.
std::string kivContentParser::displayContent(const HTMLNode& node) {
  if (reading_ == ThreadPageReading::walk) {
    rewriteContentNode(*this, node);
  } else {
    handleContentNode(*this, node);
  }
  return nodeStringFilter(node.XMLString());
}

const ThreadPageWalk* kivContentParser::threadPageWalk() {
  std::shared_ptr<HTMLParser> document = mHTMLParser();
  if (!document) return nullptr;
  // The walk belongs to one document and is made again when the parser holds another. Keeping the
  // shared pointer holds the walked document alive, so a new document cannot turn up at the same
  // address and be taken for the old one.
  if (!walk_ || walkedDocument_ != document) {
    std::optional<HTMLNode> root = document->body();
    if (!root) return nullptr;
    walk_ = std::make_unique<ThreadPageWalk>(*root);
    walkedDocument_ = std::move(document);
  }
  return walk_.get();
}

// The answer may refer to the caller's own queries object, so it must not be kept longer than that
// object lives.
ThreadPageFacts& kivContentParser::factsFor(ThreadPageGetter getter, ThreadPageQueries& queries) {
  if (reading_ == ThreadPageReading::walk) {
    // Called for its effect on walk_: its result is a const pointer, whereas the getters need
    // facts they can call as non-const.
    threadPageWalk();
    if (walk_ && walk_->sure(getter)) return *walk_;
  }
  return queries;
}

BBSHtmlParser::OptString kivContentParser::getPostsTitleAndPostsReplyInfo(uint64_t* accessCount,
                                                                          uint64_t* replyCount) {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;
  ThreadPageQueries queries(*root);
  ThreadPageFacts& facts = factsFor(ThreadPageGetter::titleAndCounts, queries);

  // The page may show the two counts in either order: the larger is the access count.
  uint64_t access = countOf(facts.accessCount());
  uint64_t reply = countOf(facts.replyCount());
  OptString title = postFirstText(facts.title());
  // Counts of 12 and 340 give 340 accesses and 12 replies, whichever node held which.
  if (accessCount) *accessCount = std::max(access, reply);
  if (replyCount) *replyCount = std::min(access, reply);
  return title;
}

std::shared_ptr<BBSPost> kivContentParser::getOwner() {
  // Answering the stored post also spares the content node a second rewrite.
  if (mPoster_) return mPoster_;
  std::optional<HTMLNode> root = body();
  if (!root) return nullptr;
  ThreadPageQueries queries(*root);
  ThreadPageFacts& facts = factsFor(ThreadPageGetter::owner, queries);
  std::shared_ptr<kivBBSPost> post = kivBBSPost::create();

  std::optional<HTMLNode> content = facts.ownerContent();
  std::optional<HTMLNode> name = facts.ownerName();
  if (name) {
    static const Regex spaceId = compileCaseless("/space/(\\d+)");
    std::optional<HTMLNode> home = facts.ownerHome();
    // Without a separate home link the name node itself is asked for the address. An address with
    // "/space/77" then gives the user id "77".
    if (!home) home = name;
    post->rpUserMainPageUrl = home->getAttributeNamed("href");
    if (post->rpUserMainPageUrl) {
      post->rpUserID = site::digitsAfter(spaceId, "/space/", *post->rpUserMainPageUrl);
    }
    post->mFloor = kOwnerFloor;
    if (content) post->mContentString = displayContent(*content);
    post->rpUserName = postFirstText(name);
    post->rpDateString = postFirstText(facts.ownerDate());
    post->bRootWirter = true;
  } else if (std::optional<HTMLNode> compact = facts.compactContent()) {
    post->mFloor = kOwnerFloor;
    post->mContentString = displayContent(*compact);
    // This layout supplies no author node, so name and id come from the item the parser was given,
    // and just when there is content to attribute to it.
    if (post->mContentString && !post->mContentString->empty() && mItem()) {
      post->rpUserName = mItem()->author;
      post->rpUserID = mItem()->authorid;
    }
    post->rpDateString = postFirstText(facts.compactDate());
  }

  // Only a valid post is stored, so after a failed attempt the next call reads the page again.
  if (!post->isValid()) return nullptr;
  mPoster_ = post;
  return post;
}

std::optional<BBSContentParser::PostList> kivContentParser::getAllPost() {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;
  ThreadPageQueries queries(*root);
  ThreadPageFacts& facts = factsFor(ThreadPageGetter::replies, queries);
  PostList posts;
  const std::vector<HTMLNode> replies = facts.replies();

  static const Regex floorDigits = compileCaseless("(\\d+)");
  static const Regex spaceId = compileCaseless("space/(\\d+)");
  // Asked once before the loop, as the answer applies to the whole page; without a needle no reply
  // is searched for a profile link.
  const bool readsProfile = threadPageProfileNeedle().has_value();

  // The index is the key under which the facts of one reply are looked up. It must keep counting
  // over skipped replies, so it can differ from the position in posts.
  for (size_t index = 0; index < replies.size(); ++index) {
    std::string content;
    bool hasContent = false;
    for (const HTMLNode& text : facts.replyTexts(index)) {
      content += displayContent(text);
      hasContent = true;
    }
    // The trailing part is appended last, after the reply's other texts, and can make up the whole
    // content by itself.
    if (std::optional<HTMLNode> trailing = facts.replyTrailing(index)) {
      content += displayContent(*trailing);
      hasContent = true;
    }
    if (!hasContent || content.empty()) continue;

    std::shared_ptr<kivBBSPost> post = kivBBSPost::create();
    std::optional<HTMLNode> user = facts.replyUser(index);
    std::optional<HTMLNode> profile =
        readsProfile ? facts.replyProfile(index) : std::optional<HTMLNode>();
    if (user) post->rpUserName = user->getAttributeNamed("username");
    // The profile link is a fallback for the name, and its text needs both filters, unlike the
    // "username" attribute, which is taken as it stands.
    if (!post->rpUserName && profile) {
      post->rpUserName = filterAllWarningString(filterControlString(profile->allContents()));
    }
    post->rpDateString = postFirstText(facts.replyDate(index));
    post->mContentString = content;
    if (std::optional<HTMLNode> floor = facts.replyFloor(index)) {
      const std::string floorText = floor->allContents();
      // A floor text such as "12楼" gives "12"; without digits mFloor is left as create() made it.
      if (std::optional<std::string> number = site::digitsAfter(floorDigits, "", floorText)) {
        post->mFloor = number;
      }
    }
    std::optional<std::string> userId;
    if (user) {
      if (std::optional<std::string> href = user->getAttributeNamed("href")) {
        userId = site::digitsAfter(spaceId, "space/", *href);
      }
    }
    // Tried when the user node is missing, has no "href" or has no id in it, so name and id may
    // come from different nodes.
    if (!userId && profile) {
      if (std::optional<std::string> href = profile->getAttributeNamed("href")) {
        userId = site::digitsAfter(spaceId, "space/", *href);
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
  ThreadPageQueries queries(*root);
  ThreadPageFacts& facts = factsFor(ThreadPageGetter::pageLinks, queries);
  // Set only when there is a body. kivBBSLink::getPageLink needs this address, so the record of a
  // page without a body builds no page addresses.
  link->oldPageURL = mHtmlUrl();
  // currentPage is still 1 at this point and serves as the lower bound for both numbers: a missing
  // pager link reads as 0 and becomes 1. Changing the order of these two lines would let the
  // current page raise the total.
  link->totalPage = std::max(pageNumberOf(facts.lastPageLink()), link->currentPage);
  link->currentPage = std::max(pageNumberOf(facts.currentPageLink()), link->currentPage);
  return link;
}

BBSHtmlParser::OptString kivContentParser::getReplyURL() { return std::nullopt; }

std::optional<Dictionary> kivContentParser::getReplyParams() {
  std::optional<HTMLNode> root = body();
  if (!root) return std::nullopt;
  ThreadPageQueries queries(*root);
  ThreadPageFacts& facts = factsFor(ThreadPageGetter::replyForm, queries);
  Dictionary params;
  // An element that lacks the attribute yields an empty string under its key, while a missing
  // element leaves the key out.
  if (std::optional<HTMLNode> subject = facts.subjectField()) {
    params.set("subjectId", subject->getAttributeNamed("value").value_or(""));
  }
  if (std::optional<HTMLNode> form = facts.replyFormField()) {
    params.set("currformid", form->getAttributeNamed("currformid").value_or(""));
    params.set("fmtoken", form->getAttributeNamed("fmtoken").value_or(""));
    // A thread whose replies need a verification code marks its reply form so.
    if (std::optional<std::string> code = form->getAttributeNamed("needcap")) {
      // Unlike the keys above, this one is left out when the attribute is missing, so its presence
      // alone carries meaning.
      params.set("needcap", *code);
    }
  }
  return params;
}

}  // namespace qimu
