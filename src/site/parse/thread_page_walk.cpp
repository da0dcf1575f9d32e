#include "site/parse/thread_page_walk.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "site/parse/thread_page_queries.h"

namespace qimu {

// What the walk found: the nodes the queries select, and the facts deciding its sureness.
struct ThreadPageWalk::Found {
  struct Reply {
    const xmlNode* node = nullptr;
    std::vector<const xmlNode*> texts;
    const xmlNode* trailing = nullptr;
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
  // Paragraphs a name link of the tab area may be put in (a picture's tap-to-load link is one).
  std::vector<const xmlNode*> nameParagraphs;
  std::vector<Reply> replies;
  bool nestedReplies = false;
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

// ---- Reading a node in place ----

bool named(const xmlNode* node, const char* name) {
  return node->ns == nullptr && node->name &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlAttr* attribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (a->ns == nullptr && a->name &&
        std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0) {
      return a;
    }
  }
  return nullptr;
}

// The string value of an attribute, in place when it is one text (as parsed pages have it),
// else put together in `scratch`.
std::string_view valueOf(const xmlAttr* a, std::string& scratch) {
  if (!a || !a->children) return {};
  const xmlNode* only = a->children;
  if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
    return only->content ? std::string_view(reinterpret_cast<const char*>(only->content))
                         : std::string_view();
  }
  xmlChar* joined = xmlNodeListGetString(a->doc, a->children, 1);
  scratch = joined ? reinterpret_cast<const char*>(joined) : "";
  if (joined) xmlFree(joined);
  return scratch;
}

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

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

bool hasChildNamed(const xmlNode* node, const char* name) {
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && named(c, name)) return true;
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
  kChains = (1ull << 18) - 1,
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
        if (!n || n == top) return;
        leave();
      }
      n = n->next;
    }
  }

 private:
  Found::Reply* replyOf(const Frame& frame) {
    return frame.reply >= 0 ? &found_.replies[static_cast<size_t>(frame.reply)] : nullptr;
  }

  void text(const xmlNode* n) {
    const uint64_t parent = stack_.back().flags;
    if ((parent & kFirstCount) && !found_.access) found_.access = n;
    if ((parent & kSecondCount) && !found_.reply) found_.reply = n;
  }

  void enter(const xmlNode* e) {
    ++order_;
    Frame& p = stack_.back();
    const uint64_t up = p.flags;
    Frame f;
    f.node = e;
    f.flags = up & kChains;
    f.reply = p.reply;
    const bool inReply = p.reply >= 0;
    std::string_view cls = valueOf(attribute(e, "class"), scratch_);

    if (named(e, "div")) {
      if (has(cls, "readMain")) f.flags |= kReadMain;
      if (has(cls, "r-basicMessage")) f.flags |= kBasicMessage;
      if (has(cls, "readCont")) f.flags |= kReadCont;
      if (cls == "postReply-bottom") f.flags |= kPostReply;
      if (up & kReadMain) {
        if (has(cls, "article")) {
          f.flags |= kArticle;
          if (has(cls, "r-bac")) f.flags |= kArticleBac;
        }
        if (has(cls, "article-top")) f.flags |= kPagerTop;
        if (has(cls, "page")) f.flags |= kPageBlock;
        if (has(cls, "titArea")) f.flags |= kTitleArea;
        if (has(cls, "r-tabArea")) f.flags |= kTabArea;
        if (has(cls, "r-landlordMsg")) f.flags |= kLandlord;
        if (has(cls, "article-cont") && !found_.ownerContent) found_.ownerContent = e;
        if (has(cls, "reply-listOut") && ++p.listOuts == 1) f.flags |= kListOut;
      }
      if ((up & kArticleBac) && has(cls, "article-top")) f.flags |= kCountTop;
      if ((up & kTabArea) && has(cls, "tabArea-name")) f.flags |= kTabName;
      if ((up & kArticle) && has(cls, "article-bottom")) f.flags |= kArticleBottom;
      if ((up & kTabName) && cls == "c666") f.flags |= kNameBox;
      if (up & kLandlord) f.flags |= kLandlordDiv;
      if ((up & kArticleBottom) && cls == "fr" && firstTextHas(e, "时间")) f.flags |= kDateBox;
      if (up & kReadCont) {
        if (has(cls, "articleNew") && has(cls, "mt")) {
          f.flags |= kArticleNew;
          if (!found_.compactHeader) {
            found_.compactHeader = e;
            f.flags |= kCompactHeader;
          }
        }
        if (has(cls, "cont") && has(cls, "mt20") && !found_.compactContent) {
          found_.compactContent = e;
        }
      }
      if ((up & kCompactHeader) && has(cls, "fr")) f.flags |= kCompactFr;
      if ((up & kArticleNew) && has(cls, "fl")) f.flags |= kArticleNewFl;
      if (up & kArticleNewFl) f.flags |= kArticleNewFlDiv;
      if ((up & kListOut) && has(cls, "reply-list")) f.flags |= kList;
      if ((up & kPagerTop) && cls == "m-page") f.flags |= kPagerLast;
      if ((up & kPageBlock) && cls == "m-page") f.flags |= kPagerCurrent;
      if (inReply) {
        Found::Reply& r = *replyOf(p);
        if (has(cls, "inner")) f.flags |= kInner;
        if ((up & kInner) && cls == "fl") f.flags |= kInnerFl | kFlBox;
        if (!r.date && has(cls, "fr") && has(cls, "time") && has(cls, "c999")) r.date = e;
        // The trailing block: a div after a text block, bare or holding a line break.
        if (p.textSeen && !r.trailing && (!e->properties || hasChildNamed(e, "br"))) {
          r.trailing = e;
        }
      }
    } else if (named(e, "span")) {
      if ((up & kCountTop) && has(cls, "c999") && has(cls, "mr10")) {
        ++p.countSpans;
        if (p.countSpans == 1) f.flags |= kFirstCount;
        if (p.countSpans == 2) f.flags |= kSecondCount;
      }
      if (up & kBasicMessage) {
        if (has(cls, "click") && firstTextHas(e, "点击")) f.flags |= kClickSpan;
        if (has(cls, "reply") && firstTextHas(e, "回复")) f.flags |= kReplySpan;
      }
      if ((up & kClickSpan) && !found_.accessFallback) found_.accessFallback = e;
      if ((up & kReplySpan) && !found_.replyFallback) found_.replyFallback = e;
      if (up & kCompactFr) {
        if (has(cls, "clickNum")) f.flags |= kClickNum;
        if (has(cls, "replyNum")) f.flags |= kReplyNum;
      }
      if ((up & kArticleNewFlDiv) && has(cls, "c999") && !found_.compactDate) found_.compactDate = e;
      if ((up & kDateBox) && !found_.ownerDate) found_.ownerDate = e;
      if (inReply) {
        Found::Reply& r = *replyOf(p);
        if (!r.floor && cls == "floor") r.floor = e;
      }
    } else if (named(e, "a")) {
      if (up & kNamePara) {
        if (!found_.ownerName) found_.ownerName = e;
        if (!found_.ownerHome && has(valueOf(attribute(e, "href"), scratch_), "space/")) {
          found_.ownerHome = e;
        }
      }
      if ((up & kLandlordPara) && has(cls, "userbyName") && !found_.ownerNameFallback) {
        found_.ownerNameFallback = e;
      }
      if (inReply) {
        Found::Reply& r = *replyOf(p);
        if ((up & kInnerFl) && !r.user && attribute(e, "username")) r.user = e;
        if ((up & kProfilePara) && !r.profile && needle_ &&
            has(valueOf(attribute(e, "href"), scratch_), *needle_)) {
          r.profile = e;
        }
      }
      if ((up & kPagerLast) && has(cls, "m-page-i")) {
        p.lastPage = e;
        p.lastPageOrder = order_;
      }
      if ((up & kPagerCurrent) && has(cls, "m-page-i") && has(cls, "on")) {
        p.currentPage = e;
        p.currentPageOrder = order_;
      }
    } else if (named(e, "p")) {
      if (up & kNameBox) {
        f.flags |= kNamePara;
        found_.nameParagraphs.push_back(e);
      }
      if (up & kLandlordDiv) f.flags |= kLandlordPara;
      if (up & kFlBox) f.flags |= kProfilePara;
    } else if (named(e, "h1")) {
      if ((up & kTitleArea) && has(cls, "subTitle") && !found_.title) found_.title = e;
    } else if (named(e, "strong")) {
      if ((up & kClickNum) && !found_.compactAccess) found_.compactAccess = e;
      if ((up & kReplyNum) && !found_.compactReply) found_.compactReply = e;
    } else if (named(e, "ul")) {
      if (up & kList) f.flags |= kListUl;
    } else if (named(e, "li")) {
      if ((up & kListUl) && has(cls, "mt20") && has(cls, "pb20")) {
        if (inReply) found_.nestedReplies = true;
        f.reply = static_cast<int>(found_.replies.size());
        f.flags &= ~(kInner | kInnerFl | kProfilePara);
        found_.replies.emplace_back().node = e;
      }
    } else if (named(e, "input")) {
      if (cls == "subjectId" && !found_.subject) found_.subject = e;
    }

    // Element steps of any name.
    if ((up & kInner) && inReply && has(cls, "inner-txt")) {
      replyOf(p)->texts.push_back(e);
      p.textSeen = true;
    }
    if ((up & kPostReply) && !found_.form && attribute(e, "currformid") &&
        attribute(e, "fmtoken")) {
      found_.form = e;
    }
    stack_.push_back(f);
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

  Found& found_;
  const std::optional<std::string> needle_;
  std::vector<Frame> stack_;
  std::string scratch_;
  size_t order_ = 0;
};

// ---- Sureness ----

// The content blocks rewritten for display, and where they stand.
class ContentBlocks {
 public:
  ContentBlocks(const Found& found, const xmlNode* top) : top_(top) {
    add(found.ownerContent);
    add(found.compactContent);
    for (const Found::Reply& r : found.replies) {
      for (const xmlNode* text : r.texts) add(text);
      add(r.trailing);
    }
    for (const auto& [block, count] : blocks_) {
      for (const xmlNode* n = block->parent; n && n != top_; n = n->parent) {
        if (!above_.insert(n).second) break;
      }
    }
  }

  // The node is a block or lies inside one: rewriting may change it.
  bool touches(const xmlNode* node) const {
    for (const xmlNode* n = node; n && n != top_; n = n->parent) {
      if (blocks_.count(n)) return true;
    }
    return false;
  }
  // A block rewritten again inside another one, or with another inside it.
  bool nested(const xmlNode* block) const {
    if (!block) return false;
    auto it = blocks_.find(block);
    if (it != blocks_.end() && it->second > 1) return true;
    return above_.count(block) || touches(block->parent);
  }

 private:
  void add(const xmlNode* block) {
    if (block) ++blocks_[block];
  }

  const xmlNode* top_;
  std::unordered_map<const xmlNode*, int> blocks_;
  std::unordered_set<const xmlNode*> above_;  // ancestors of blocks
};

void decideSureness(Found& found, const xmlNode* top) {
  const ContentBlocks blocks(found, top);
  auto untouched = [&](std::initializer_list<const xmlNode*> nodes) {
    for (const xmlNode* n : nodes) {
      if (n && blocks.touches(n)) return false;
    }
    return true;
  };
  const xmlNode* access =
      found.access ? found.access
                   : (found.accessFallback ? found.accessFallback
                                           : (found.compactHeader ? found.compactAccess : nullptr));
  const xmlNode* reply =
      found.reply ? found.reply
                  : (found.replyFallback ? found.replyFallback
                                         : (found.compactHeader ? found.compactReply : nullptr));
  found.sure[static_cast<int>(ThreadPageGetter::titleAndCounts)] =
      untouched({found.title, access, reply});

  bool owner = !blocks.nested(found.ownerContent) && !blocks.nested(found.compactContent) &&
               untouched({found.ownerName, found.ownerNameFallback, found.ownerHome,
                          found.ownerDate, found.compactDate});
  for (const xmlNode* paragraph : found.nameParagraphs) owner = owner && untouched({paragraph});
  found.sure[static_cast<int>(ThreadPageGetter::owner)] = owner;

  bool replies = !found.nestedReplies;
  for (const Found::Reply& r : found.replies) {
    if (!replies) break;
    replies = untouched({r.node, r.user, r.profile, r.date, r.floor}) && !blocks.nested(r.trailing);
    for (const xmlNode* text : r.texts) replies = replies && !blocks.nested(text);
  }
  found.sure[static_cast<int>(ThreadPageGetter::replies)] = replies;

  found.sure[static_cast<int>(ThreadPageGetter::pageLinks)] =
      untouched({found.lastPage, found.currentPage});
  found.sure[static_cast<int>(ThreadPageGetter::replyForm)] = untouched({found.subject, found.form});
}

}  // namespace

ThreadPageWalk::ThreadPageWalk(HTMLNode body) : body_(std::move(body)), found_(std::make_unique<Found>()) {
  const xmlNode* top = body_.htmlNode();
  if (!top) return;
  Walker(*found_, threadPageProfileNeedle()).walk(top);
  decideSureness(*found_, top);
}

ThreadPageWalk::~ThreadPageWalk() = default;

bool ThreadPageWalk::sure(ThreadPageGetter getter) const {
  return found_->sure[static_cast<int>(getter)];
}

std::optional<HTMLNode> ThreadPageWalk::handle(const _xmlNode* node) const {
  if (!node) return std::nullopt;
  return HTMLNode(body_.tree(), const_cast<_xmlNode*>(node));
}

std::optional<HTMLNode> ThreadPageWalk::accessCount() {
  if (found_->access) return handle(found_->access);
  if (found_->accessFallback) return handle(found_->accessFallback);
  return found_->compactHeader ? handle(found_->compactAccess) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyCount() {
  if (found_->reply) return handle(found_->reply);
  if (found_->replyFallback) return handle(found_->replyFallback);
  return found_->compactHeader ? handle(found_->compactReply) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::title() { return handle(found_->title); }
std::optional<HTMLNode> ThreadPageWalk::ownerContent() { return handle(found_->ownerContent); }

std::optional<HTMLNode> ThreadPageWalk::ownerName() {
  return handle(found_->ownerName ? found_->ownerName : found_->ownerNameFallback);
}

std::optional<HTMLNode> ThreadPageWalk::ownerHome() { return handle(found_->ownerHome); }
std::optional<HTMLNode> ThreadPageWalk::ownerDate() { return handle(found_->ownerDate); }
std::optional<HTMLNode> ThreadPageWalk::compactContent() { return handle(found_->compactContent); }
std::optional<HTMLNode> ThreadPageWalk::compactDate() { return handle(found_->compactDate); }

std::vector<HTMLNode> ThreadPageWalk::replies() {
  std::vector<HTMLNode> out;
  out.reserve(found_->replies.size());
  for (const Found::Reply& r : found_->replies) out.emplace_back(*handle(r.node));
  return out;
}

std::vector<HTMLNode> ThreadPageWalk::replyTexts(size_t reply) {
  std::vector<HTMLNode> out;
  if (reply >= found_->replies.size()) return out;
  for (const xmlNode* text : found_->replies[reply].texts) out.emplace_back(*handle(text));
  return out;
}

std::optional<HTMLNode> ThreadPageWalk::replyTrailing(size_t reply) {
  return reply < found_->replies.size() ? handle(found_->replies[reply].trailing) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyUser(size_t reply) {
  return reply < found_->replies.size() ? handle(found_->replies[reply].user) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyProfile(size_t reply) {
  return reply < found_->replies.size() ? handle(found_->replies[reply].profile) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyDate(size_t reply) {
  return reply < found_->replies.size() ? handle(found_->replies[reply].date) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::replyFloor(size_t reply) {
  return reply < found_->replies.size() ? handle(found_->replies[reply].floor) : std::nullopt;
}

std::optional<HTMLNode> ThreadPageWalk::lastPageLink() { return handle(found_->lastPage); }
std::optional<HTMLNode> ThreadPageWalk::currentPageLink() { return handle(found_->currentPage); }
std::optional<HTMLNode> ThreadPageWalk::subjectField() { return handle(found_->subject); }
std::optional<HTMLNode> ThreadPageWalk::replyFormField() { return handle(found_->form); }

}  // namespace qimu
