#include "site/parse/thread_page_walk.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/parse/html_raw_xml.h"
#include "engine/parse/post_content_sanitizer.h"
#include "site/parse/thread_page_queries.h"

namespace qimu {

// What the walk found: the nodes the queries select, and the facts deciding its sureness.
struct ThreadPageWalk::Found {
  struct Reply {
    const xmlNode* node = nullptr;
    std::vector<const xmlNode*> texts;
    const xmlNode* trailing = nullptr;
    // A text block of an element the sanitising turns into a div: after the rewriting it can
    // be the trailing block of an earlier text.
    bool textBecomesDiv = false;
    const xmlNode* user = nullptr;
    const xmlNode* profile = nullptr;
    const xmlNode* date = nullptr;
    const xmlNode* floor = nullptr;
  };

  const xmlNode* access = nullptr;           // first count span's text
  const xmlNode* reply = nullptr;            // second count span's text
  const xmlNode* accessFallback = nullptr;   // basic-message block
  const xmlNode* replyFallback = nullptr;
  const xmlNode* compactHeader = nullptr;
  const xmlNode* compactAccess = nullptr;
  const xmlNode* compactReply = nullptr;
  const xmlNode* title = nullptr;
  const xmlNode* ownerContent = nullptr;
  const xmlNode* ownerName = nullptr;
  const xmlNode* ownerNameFallback = nullptr;
  const xmlNode* ownerHome = nullptr;
  const xmlNode* ownerDate = nullptr;
  const xmlNode* compactContent = nullptr;
  const xmlNode* compactDate = nullptr;
  std::vector<Reply> replies;
  const xmlNode* lastPage = nullptr;
  const xmlNode* currentPage = nullptr;
  size_t lastPageOrder = 0;
  size_t currentPageOrder = 0;
  const xmlNode* subject = nullptr;
  const xmlNode* form = nullptr;

  bool sure[5] = {};
};

namespace {

using Found = ThreadPageWalk::Found;

constexpr int kGetters = 5;
constexpr int index(ThreadPageGetter getter) { return static_cast<int>(getter); }

// ---- Reading a node in place ----

// The element names the queries step through.
enum class Tag { other, div, span, a, p, h1, strong, ul, li, input };

Tag tagOf(const xmlNode* e) {
  const char* n = reinterpret_cast<const char*>(e->name);
  if (e->ns || !n) return Tag::other;
  switch (n[0]) {
    case 'd':
      return n[1] == 'i' && n[2] == 'v' && !n[3] ? Tag::div : Tag::other;
    case 's':
      if (std::strcmp(n, "span") == 0) return Tag::span;
      return std::strcmp(n, "strong") == 0 ? Tag::strong : Tag::other;
    case 'a':
      return !n[1] ? Tag::a : Tag::other;
    case 'p':
      return !n[1] ? Tag::p : Tag::other;
    case 'h':
      return n[1] == '1' && !n[2] ? Tag::h1 : Tag::other;
    case 'u':
      return n[1] == 'l' && !n[2] ? Tag::ul : Tag::other;
    case 'l':
      return n[1] == 'i' && !n[2] ? Tag::li : Tag::other;
    case 'i':
      return std::strcmp(n, "input") == 0 ? Tag::input : Tag::other;
    default:
      return Tag::other;
  }
}

using walk::attributeNamed;
using walk::has;
using walk::valueOf;

bool isText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// contains(text(), part): the first text child holds the part.
bool firstTextHas(const xmlNode* node, std::string_view part) {
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (!isText(c)) continue;
    return c->content && has(reinterpret_cast<const char*>(c->content), part);
  }
  return false;
}

bool hasLineBreakChild(const xmlNode* node) {
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && !c->ns && c->name &&
        std::strcmp(reinterpret_cast<const char*>(c->name), "br") == 0) {
      return true;
    }
  }
  return false;
}

// ---- The walk ----

// Flags of a node on the walk's path. The chains hold for the node and everything below it
// (the node or an ancestor passed the step); the others hold for the node alone and are read
// by its children.
enum : uint64_t {
  // chains
  kReadMain = 1ull << 0,
  kArticleBac = 1ull << 1,       // div article r-bac below readMain
  kCountTop = 1ull << 2,         // div article-top below that
  kPagerTop = 1ull << 3,         // div article-top below readMain
  kPageBlock = 1ull << 4,        // div *page* below readMain
  kBasicMessage = 1ull << 5,
  kReadCont = 1ull << 6,
  kTitleArea = 1ull << 7,
  kTabArea = 1ull << 8,
  kTabName = 1ull << 9,
  kLandlord = 1ull << 10,
  kArticle = 1ull << 11,
  kArticleBottom = 1ull << 12,
  kPostReply = 1ull << 13,
  kInner = 1ull << 14,           // div *inner* below a reply
  kInnerFl = 1ull << 15,         // div class "fl" below that
  kProfilePara = 1ull << 16,     // p child of such a div, and below
  kCompactFr = 1ull << 17,       // div *fr* child of the compact header, and below
  kOwnerBlock = 1ull << 18,      // in the starter's content (rewritten by getOwner)
  kReplyBlock = 1ull << 19,      // in a reply's text or trailing block (rewritten by getAllPost)
  kChains = (1ull << 20) - 1,
  kBlocks = kOwnerBlock | kReplyBlock,
  // the node alone
  kFirstCount = 1ull << 20,
  kSecondCount = 1ull << 21,
  kClickSpan = 1ull << 22,
  kReplySpan = 1ull << 23,
  kCompactHeader = 1ull << 24,
  kClickNum = 1ull << 25,
  kReplyNum = 1ull << 26,
  kArticleNew = 1ull << 27,
  kArticleNewFl = 1ull << 28,
  kArticleNewFlDiv = 1ull << 29,
  kNameBox = 1ull << 30,         // div class "c666"
  kNamePara = 1ull << 31,
  kLandlordDiv = 1ull << 32,
  kLandlordPara = 1ull << 33,
  kDateBox = 1ull << 34,         // div class "fr" reading 时间
  kListOut = 1ull << 35,
  kList = 1ull << 36,
  kListUl = 1ull << 37,
  kFlBox = 1ull << 38,           // div class "fl" below *inner*
  kPagerLast = 1ull << 39,       // div class "m-page" below article-top
  kPagerCurrent = 1ull << 40,    // div class "m-page" below *page*
};

// The steps of each getter's queries: a node that takes one of them where the rewriting may
// change it (in a block, or in a reply for the other getters) leaves the getter unsure, as a
// node it selects there does: the rewriting may make the step reach nodes it does not reach
// now (an element it drops puts its children in its place).
constexpr uint64_t kGetterSteps[kGetters] = {
    // titleAndCounts
    kReadMain | kArticleBac | kCountTop | kBasicMessage | kReadCont | kTitleArea | kFirstCount |
        kSecondCount | kClickSpan | kReplySpan | kCompactHeader | kClickNum | kReplyNum |
        kCompactFr | kArticleNew,
    // owner
    kReadMain | kReadCont | kTabArea | kTabName | kLandlord | kArticle | kArticleBottom |
        kArticleNew | kArticleNewFl | kArticleNewFlDiv | kNameBox | kNamePara | kLandlordDiv |
        kLandlordPara | kDateBox,
    // replies
    kReadMain | kListOut | kList | kListUl | kInner | kInnerFl | kFlBox | kProfilePara,
    // pageLinks
    kReadMain | kPagerTop | kPageBlock | kPagerLast | kPagerCurrent,
    // replyForm
    kPostReply,
};

struct Frame {
  const xmlNode* node = nullptr;
  uint64_t flags = 0;
  int reply = -1;           // the nearest reply at or above the node
  uint32_t countSpans = 0;  // count spans among the children so far
  uint32_t listOuts = 0;    // reply-listOut divs among the children so far
  bool textSeen = false;    // a reply text among the children so far
  const xmlNode* lastPage = nullptr;  // the last pager link among the children
  const xmlNode* currentPage = nullptr;
  size_t lastPageOrder = 0;
  size_t currentPageOrder = 0;
};

// Walks the body once, finding every node and deciding which getters it is sure of.
//
// Rewriting a content block for display changes only the block and what lies inside it, so a
// query may select otherwise after a rewrite only through a node inside a block: the walk
// marks the blocks on its path and calls a getter unsure when a node it selects lies in one,
// or when its own block meets another block (nested, or one element in two roles).
class Walker {
 public:
  Walker(Found& found, std::optional<std::string> profileNeedle)
      : found_(found), needle_(std::move(profileNeedle)) {}

  void walk(const xmlNode* top) {
    stack_.reserve(64);
    stack_.push_back(Frame{top});
    const xmlNode* n = top->children;
    while (n) {
      if (n->type == XML_ELEMENT_NODE) {
        enter(n);
        if (n->children) {
          n = n->children;
          continue;
        }
        leave();
      } else if (isText(n)) {
        text(n);
      }
      while (n && !n->next) {
        n = n->parent;
        if (!n || n == top) return finish();
        leave();
      }
      n = n->next;
    }
    finish();
  }

 private:
  Found::Reply* replyOf(const Frame& frame) {
    return frame.reply >= 0 ? &found_.replies[static_cast<size_t>(frame.reply)] : nullptr;
  }

  // A node the getter selects; in a block, rewriting may change what the getter's query
  // selects. Inside a reply, a node may lie in the reply's content as the queries find it
  // even where the walk sees no block (a reply's texts are whatever its inner blocks hold,
  // nested replies and damaged markup included): only the replies' own getter, which
  // follows the reply's blocks itself, is sure of nodes there.
  void selected(ThreadPageGetter getter, bool inBlock) {
    const bool inReply = stack_.back().reply >= 0;
    if (inBlock || (inReply && getter != ThreadPageGetter::replies)) {
      unsure_[index(getter)] = true;
    }
  }

  void text(const xmlNode* n) {
    const uint64_t parent = stack_.back().flags;
    const bool inBlock = parent & kBlocks;
    if ((parent & kFirstCount) && !found_.access) {
      found_.access = n;
      selected(ThreadPageGetter::titleAndCounts, inBlock);
    }
    if ((parent & kSecondCount) && !found_.reply) {
      found_.reply = n;
      selected(ThreadPageGetter::titleAndCounts, inBlock);
    }
  }

  void enter(const xmlNode* e) {
    ++order_;
    Frame& p = stack_.back();
    const uint64_t up = p.flags;
    const Tag tag = tagOf(e);
    const bool inReply = p.reply >= 0;
    Found::Reply* r = replyOf(p);
    std::string_view cls = valueOf(attributeNamed(e, "class"), scratch_);
    Frame f;
    f.node = e;
    f.flags = up & kChains;
    f.reply = p.reply;

    // The content blocks this element is: the starter's content, a reply text, a reply's
    // trailing block (a div after a text block, bare or holding a line break).
    int roles = 0;
    uint64_t block = 0;
    if (tag == Tag::div) {
      if ((up & kReadMain) && !found_.ownerContent && has(cls, "article-cont")) {
        found_.ownerContent = e;
        block |= kOwnerBlock;
        ++roles;
      }
      if ((up & kReadCont) && !found_.compactContent && has(cls, "cont") && has(cls, "mt20")) {
        found_.compactContent = e;
        block |= kOwnerBlock;
        ++roles;
      }
      if (inReply && p.textSeen && !r->trailing && (!e->properties || hasLineBreakChild(e))) {
        r->trailing = e;
        block |= kReplyBlock;
        ++roles;
      }
    }
    if ((up & kInner) && inReply && has(cls, "inner-txt")) {
      r->texts.push_back(e);
      // (The parser gives element names in lower case.)
      if (!contentElementKept(reinterpret_cast<const char*>(e->name))) r->textBecomesDiv = true;
      p.textSeen = true;
      block |= kReplyBlock;
      ++roles;
    }
    if (block) {
      // A block inside another, or one element rewritten in two roles: the getters of both
      // may rewrite it in either order.
      if ((up & kBlocks) || roles > 1) {
        if ((up | block) & kOwnerBlock) unsure_[index(ThreadPageGetter::owner)] = true;
        if ((up | block) & kReplyBlock) unsure_[index(ThreadPageGetter::replies)] = true;
      }
      f.flags |= block;
    }
    const bool inBlock = f.flags & kBlocks;

    switch (tag) {
      case Tag::div:
        div(e, cls, p, f);
        break;
      case Tag::span:
        if ((up & kCountTop) && has(cls, "c999") && has(cls, "mr10")) {
          ++p.countSpans;
          if (p.countSpans == 1) f.flags |= kFirstCount;
          if (p.countSpans == 2) f.flags |= kSecondCount;
        }
        if (up & kBasicMessage) {
          if (has(cls, "click") && firstTextHas(e, "点击")) f.flags |= kClickSpan;
          if (has(cls, "reply") && firstTextHas(e, "回复")) f.flags |= kReplySpan;
        }
        if ((up & kClickSpan) && !found_.accessFallback) {
          found_.accessFallback = e;
          selected(ThreadPageGetter::titleAndCounts, inBlock);
        }
        if ((up & kReplySpan) && !found_.replyFallback) {
          found_.replyFallback = e;
          selected(ThreadPageGetter::titleAndCounts, inBlock);
        }
        if (up & kCompactFr) {
          if (has(cls, "clickNum")) f.flags |= kClickNum;
          if (has(cls, "replyNum")) f.flags |= kReplyNum;
        }
        if ((up & kArticleNewFlDiv) && !found_.compactDate && has(cls, "c999")) {
          found_.compactDate = e;
          selected(ThreadPageGetter::owner, inBlock);
        }
        if ((up & kDateBox) && !found_.ownerDate) {
          found_.ownerDate = e;
          selected(ThreadPageGetter::owner, inBlock);
        }
        if (inReply && !r->floor && cls == "floor") {
          r->floor = e;
          selected(ThreadPageGetter::replies, inBlock);
        }
        break;
      case Tag::a:
        if (up & kNamePara) {
          if (!found_.ownerName) {
            found_.ownerName = e;
            selected(ThreadPageGetter::owner, inBlock);
          }
          if (!found_.ownerHome && has(valueOf(attributeNamed(e, "href"), scratch_), "space/")) {
            found_.ownerHome = e;
            selected(ThreadPageGetter::owner, inBlock);
          }
        }
        if ((up & kLandlordPara) && !found_.ownerNameFallback && has(cls, "userbyName")) {
          found_.ownerNameFallback = e;
          selected(ThreadPageGetter::owner, inBlock);
        }
        if (inReply) {
          if ((up & kInnerFl) && !r->user && attributeNamed(e, "username")) {
            r->user = e;
            selected(ThreadPageGetter::replies, inBlock);
          }
          if ((up & kProfilePara) && !r->profile && needle_ &&
              has(valueOf(attributeNamed(e, "href"), scratch_), *needle_)) {
            r->profile = e;
            selected(ThreadPageGetter::replies, inBlock);
          }
        }
        if ((up & kPagerLast) && has(cls, "m-page-i")) {
          p.lastPage = e;
          p.lastPageOrder = order_;
          selected(ThreadPageGetter::pageLinks, inBlock);
        }
        if ((up & kPagerCurrent) && has(cls, "m-page-i") && has(cls, "on")) {
          p.currentPage = e;
          p.currentPageOrder = order_;
          selected(ThreadPageGetter::pageLinks, inBlock);
        }
        break;
      case Tag::p:
        if (up & kNameBox) {
          // A hidden picture's tap-to-load link put in this paragraph would become the name.
          f.flags |= kNamePara;
          selected(ThreadPageGetter::owner, inBlock);
        }
        if (up & kLandlordDiv) f.flags |= kLandlordPara;
        if (up & kFlBox) {
          // A plug-in's link left in this paragraph would become the profile link.
          f.flags |= kProfilePara;
          selected(ThreadPageGetter::replies, inBlock);
        }
        break;
      case Tag::h1:
        if ((up & kTitleArea) && !found_.title && has(cls, "subTitle")) {
          found_.title = e;
          selected(ThreadPageGetter::titleAndCounts, inBlock);
        }
        break;
      case Tag::strong:
        if ((up & kClickNum) && !found_.compactAccess) {
          found_.compactAccess = e;
          selected(ThreadPageGetter::titleAndCounts, inBlock);
        }
        if ((up & kReplyNum) && !found_.compactReply) {
          found_.compactReply = e;
          selected(ThreadPageGetter::titleAndCounts, inBlock);
        }
        break;
      case Tag::ul:
        if (up & kList) f.flags |= kListUl;
        break;
      case Tag::li:
        if ((up & kListUl) && has(cls, "mt20") && has(cls, "pb20")) {
          // A reply inside a reply: the outer one's queries see the inner one's nodes.
          if (inReply) unsure_[index(ThreadPageGetter::replies)] = true;
          selected(ThreadPageGetter::replies, inBlock);
          f.reply = static_cast<int>(found_.replies.size());
          f.flags &= ~(kInner | kInnerFl | kProfilePara);
          found_.replies.emplace_back().node = e;
        }
        break;
      case Tag::input:
        if (!found_.subject && cls == "subjectId") {
          found_.subject = e;
          selected(ThreadPageGetter::replyForm, inBlock);
        }
        break;
      case Tag::other:
        break;
    }

    if ((up & kPostReply) && !found_.form && attributeNamed(e, "currformid") &&
        attributeNamed(e, "fmtoken")) {
      found_.form = e;
      selected(ThreadPageGetter::replyForm, inBlock);
    }
    if (const uint64_t steps = f.flags & ~(up & kChains) & ~kBlocks) {
      for (int g = 0; g < kGetters; ++g) {
        if (steps & kGetterSteps[g]) selected(static_cast<ThreadPageGetter>(g), inBlock);
      }
    }
    stack_.push_back(f);
  }

  void div(const xmlNode* e, std::string_view cls, Frame& p, Frame& f) {
    const uint64_t up = p.flags;
    if (cls.empty()) {
      if (up & kLandlord) f.flags |= kLandlordDiv;
      if (up & kArticleNewFl) f.flags |= kArticleNewFlDiv;
      return;
    }
    if (has(cls, "readMain")) f.flags |= kReadMain;
    if (has(cls, "r-basicMessage")) f.flags |= kBasicMessage;
    if (has(cls, "readCont")) f.flags |= kReadCont;
    if (cls == "postReply-bottom") f.flags |= kPostReply;
    if (up & kReadMain) {
      if (has(cls, "article")) {
        f.flags |= kArticle;
        if (has(cls, "r-bac")) f.flags |= kArticleBac;
        if (has(cls, "article-top")) f.flags |= kPagerTop;
      }
      if (has(cls, "page")) f.flags |= kPageBlock;
      if (has(cls, "titArea")) f.flags |= kTitleArea;
      if (has(cls, "r-tabArea")) f.flags |= kTabArea;
      if (has(cls, "r-landlordMsg")) f.flags |= kLandlord;
      if (has(cls, "reply-listOut") && ++p.listOuts == 1) f.flags |= kListOut;
    }
    if ((up & kArticleBac) && has(cls, "article-top")) f.flags |= kCountTop;
    if ((up & kTabArea) && has(cls, "tabArea-name")) f.flags |= kTabName;
    if ((up & kArticle) && has(cls, "article-bottom")) f.flags |= kArticleBottom;
    if ((up & kTabName) && cls == "c666") f.flags |= kNameBox;
    if (up & kLandlord) f.flags |= kLandlordDiv;
    if ((up & kArticleBottom) && cls == "fr" && firstTextHas(e, "时间")) f.flags |= kDateBox;
    if ((up & kReadCont) && has(cls, "articleNew") && has(cls, "mt")) {
      f.flags |= kArticleNew;
      if (!found_.compactHeader) {
        found_.compactHeader = e;
        f.flags |= kCompactHeader;
      }
    }
    if ((up & kCompactHeader) && has(cls, "fr")) f.flags |= kCompactFr;
    if ((up & kArticleNew) && has(cls, "fl")) f.flags |= kArticleNewFl;
    if (up & kArticleNewFl) f.flags |= kArticleNewFlDiv;
    if ((up & kListOut) && has(cls, "reply-list")) f.flags |= kList;
    if ((up & kPagerTop) && cls == "m-page") f.flags |= kPagerLast;
    if ((up & kPageBlock) && cls == "m-page") f.flags |= kPagerCurrent;
    if (p.reply >= 0) {
      Found::Reply& r = *replyOf(p);
      if (has(cls, "inner")) f.flags |= kInner;
      if ((up & kInner) && cls == "fl") f.flags |= kInnerFl | kFlBox;
      if (!r.date && has(cls, "fr") && has(cls, "time") && has(cls, "c999")) {
        r.date = e;
        selected(ThreadPageGetter::replies, f.flags & kBlocks);
      }
    }
  }

  void leave() {
    const Frame& f = stack_.back();
    // [last()]: the last pager link of this block; the first such in page order wins.
    if (f.lastPage && (!found_.lastPage || f.lastPageOrder < found_.lastPageOrder)) {
      found_.lastPage = f.lastPage;
      found_.lastPageOrder = f.lastPageOrder;
    }
    if (f.currentPage && (!found_.currentPage || f.currentPageOrder < found_.currentPageOrder)) {
      found_.currentPage = f.currentPage;
      found_.currentPageOrder = f.currentPageOrder;
    }
    stack_.pop_back();
  }

  void finish() {
    while (stack_.size() > 1) leave();
    for (int g = 0; g < kGetters; ++g) found_.sure[g] = !unsure_[g];
  }

  Found& found_;
  const std::optional<std::string> needle_;
  std::vector<Frame> stack_;
  std::string scratch_;
  size_t order_ = 0;
  bool unsure_[kGetters] = {};
};

}  // namespace

ThreadPageWalk::ThreadPageWalk(HTMLNode body) : body_(std::move(body)), found_(std::make_unique<Found>()) {
  const xmlNode* top = xmlOf(body_.htmlNode());
  if (!top) return;
  Walker(*found_, threadPageProfileNeedle()).walk(top);
}

ThreadPageWalk::~ThreadPageWalk() = default;

bool ThreadPageWalk::sure(ThreadPageGetter getter) const {
  return found_->sure[static_cast<int>(getter)];
}

std::optional<HTMLNode> ThreadPageWalk::accessCount() {
  if (found_->access) return handleIn(body_, found_->access);
  if (found_->accessFallback) return handleIn(body_, found_->accessFallback);
  return found_->compactHeader ? handleIn(body_, found_->compactAccess) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyCount() {
  if (found_->reply) return handleIn(body_, found_->reply);
  if (found_->replyFallback) return handleIn(body_, found_->replyFallback);
  return found_->compactHeader ? handleIn(body_, found_->compactReply) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::title() { return handleIn(body_, found_->title); }
std::optional<HTMLNode> ThreadPageWalk::ownerContent() {
  return handleIn(body_, found_->ownerContent);
}

std::optional<HTMLNode> ThreadPageWalk::ownerName() {
  return handleIn(body_, found_->ownerName ? found_->ownerName : found_->ownerNameFallback);
}

std::optional<HTMLNode> ThreadPageWalk::ownerHome() { return handleIn(body_, found_->ownerHome); }
std::optional<HTMLNode> ThreadPageWalk::ownerDate() { return handleIn(body_, found_->ownerDate); }
std::optional<HTMLNode> ThreadPageWalk::compactContent() {
  return handleIn(body_, found_->compactContent);
}
std::optional<HTMLNode> ThreadPageWalk::compactDate() {
  return handleIn(body_, found_->compactDate);
}

std::vector<HTMLNode> ThreadPageWalk::replies() {
  std::vector<HTMLNode> out;
  out.reserve(found_->replies.size());
  for (const Found::Reply& r : found_->replies) out.emplace_back(*handleIn(body_, r.node));
  return out;
}

std::vector<HTMLNode> ThreadPageWalk::replyTexts(size_t reply) {
  std::vector<HTMLNode> out;
  if (reply >= found_->replies.size()) return out;
  for (const xmlNode* text : found_->replies[reply].texts) out.emplace_back(*handleIn(body_, text));
  return out;
}

std::optional<HTMLNode> ThreadPageWalk::replyTrailing(size_t reply) {
  if (reply >= found_->replies.size()) return std::nullopt;
  const Found::Reply& r = found_->replies[reply];
  // The trailing block is looked for after the reply's texts have been rewritten. A text that
  // lost its class meanwhile no longer anchors a trailing block, and one that became a div
  // may be one: then the query answers, on the reply as it stands.
  if (r.textBecomesDiv) return ThreadPageQueries::trailingOf(*handleIn(body_, r.node));
  std::string scratch;
  for (const xmlNode* text : r.texts) {
    if (!has(valueOf(attributeNamed(text, "class"), scratch), "inner-txt")) {
      return ThreadPageQueries::trailingOf(*handleIn(body_, r.node));
    }
  }
  return handleIn(body_, r.trailing);
}

std::optional<HTMLNode> ThreadPageWalk::replyUser(size_t reply) {
  return reply < found_->replies.size() ? handleIn(body_, found_->replies[reply].user)
                                        : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyProfile(size_t reply) {
  return reply < found_->replies.size() ? handleIn(body_, found_->replies[reply].profile)
                                        : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyDate(size_t reply) {
  return reply < found_->replies.size() ? handleIn(body_, found_->replies[reply].date)
                                        : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyFloor(size_t reply) {
  return reply < found_->replies.size() ? handleIn(body_, found_->replies[reply].floor)
                                        : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::lastPageLink() { return handleIn(body_, found_->lastPage); }
std::optional<HTMLNode> ThreadPageWalk::currentPageLink() {
  return handleIn(body_, found_->currentPage);
}
std::optional<HTMLNode> ThreadPageWalk::subjectField() { return handleIn(body_, found_->subject); }
std::optional<HTMLNode> ThreadPageWalk::replyFormField() { return handleIn(body_, found_->form); }

}  // namespace qimu
