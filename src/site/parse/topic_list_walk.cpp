#include "site/parse/topic_list_walk.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/parse/html_raw_xml.h"

namespace qimu {

namespace {

constexpr size_t kAnywhere = std::numeric_limits<size_t>::max();

// A node some query of a row could select: its place in document order, and the place of the
// innermost ancestor the query needs above it (kAnywhere when it needs none). The row's query
// selects it when it lies inside the row and that ancestor lies below the row.
struct Candidate {
  size_t order = 0;
  size_t needs = kAnywhere;
  const xmlNode* node = nullptr;
};

// The facts a row reads, in the order of TopicListFacts.
enum Fact { kLink, kAuthor, kDate, kViews, kReplies, kFacts };

}  // namespace

struct TopicListWalk::Found {
  struct Row {
    const xmlNode* node = nullptr;
    size_t order = 0;  // the row element's place
    size_t end = 0;    // the place after its last descendant
  };
  std::vector<Row> rows;
  std::vector<Candidate> candidates[kFacts];
};

namespace {

using ListFound = TopicListWalk::Found;

enum class ListTag { other, div, span, a, ul, li };

ListTag listTagOf(const xmlNode* e) {
  const char* n = reinterpret_cast<const char*>(e->name);
  if (e->ns || !n) return ListTag::other;
  if (std::strcmp(n, "div") == 0) return ListTag::div;
  if (std::strcmp(n, "span") == 0) return ListTag::span;
  if (std::strcmp(n, "a") == 0) return ListTag::a;
  if (std::strcmp(n, "ul") == 0) return ListTag::ul;
  if (std::strcmp(n, "li") == 0) return ListTag::li;
  return ListTag::other;
}

using walk::attributeNamed;
using walk::has;
using walk::valueOf;

// What a node's ancestors (the node included) hold, for the queries' descendant steps: the
// place of the innermost ancestor of each kind, 0 for none (no element has place 0).
struct ListFrame {
  const xmlNode* node = nullptr;
  ListTag tag = ListTag::other;
  bool underList = false;  // a "ul" at or above the node
  size_t infoR = 0;        // div *info-r*
  size_t lhOh = 0;         // div *lh22* *oh*
  size_t frInLhOh = 0;     // the innermost lh22-oh block above a div class "fr" at or above
  int row = -1;            // the innermost row at or above the node
};

class ListWalker {
 public:
  ListWalker(ListFound& found, TopicListKind kind) : found_(found), kind_(kind) {}

  void walk(const xmlNode* top) {
    stack_.reserve(64);
    stack_.push_back(ListFrame{top, ListTag::other});
    const xmlNode* n = top->children;
    while (n) {
      if (n->type == XML_ELEMENT_NODE) {
        enter(n);
        if (n->children) {
          n = n->children;
          continue;
        }
        leave();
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
  void note(Fact fact, const xmlNode* e, size_t needs) {
    found_.candidates[fact].push_back(Candidate{order_, needs, e});
  }

  void enter(const xmlNode* e) {
    ++order_;
    const ListFrame& p = stack_.back();
    ListFrame f = p;
    f.node = e;
    f.tag = listTagOf(e);
    std::string_view cls = valueOf(attributeNamed(e, "class"), scratch_);
    const bool board = kind_ == TopicListKind::board;

    switch (f.tag) {
      case ListTag::ul:
        f.underList = true;
        break;
      case ListTag::li:
        // A board row: "//ul//li"; a union row: "//ul/li".
        if (board ? p.underList : p.tag == ListTag::ul) {
          f.row = static_cast<int>(found_.rows.size());
          found_.rows.push_back(ListFound::Row{e, order_, 0});
        }
        break;
      case ListTag::a:
        if (board) {
          note(kLink, e, kAnywhere);
          if (p.tag == ListTag::div &&
              has(valueOf(attributeNamed(p.node, "class"), other_), "uname")) {
            note(kAuthor, e, kAnywhere);
          }
        } else {
          if (p.tag == ListTag::div && has(cls, "kiv-title")) note(kLink, e, kAnywhere);
          if (p.lhOh && cls == "mr20" &&
              has(valueOf(attributeNamed(e, "href"), other_), "space")) {
            note(kAuthor, e, p.lhOh);
          }
        }
        break;
      case ListTag::span:
        if (board) {
          if (p.tag == ListTag::div && cls == "c999") {
            // The parent is the count block; the info-r block must be above it.
            const std::string_view block = valueOf(attributeNamed(p.node, "class"), other_);
            const size_t infoR = stack_.size() >= 2 ? stack_[stack_.size() - 2].infoR : 0;
            if (infoR && has(block, "fl")) {
              if (has(block, "view")) note(kViews, e, infoR);
              if (has(block, "com")) note(kReplies, e, infoR);
            }
          }
        } else {
          if (p.lhOh && has(cls, "mr20")) note(kDate, e, p.lhOh);
          if (p.frInLhOh && has(valueOf(attributeNamed(e, "title"), other_), "浏览数量")) {
            note(kViews, e, p.frInLhOh);
          }
        }
        break;
      case ListTag::div:
        if (board) {
          if (has(cls, "time")) note(kDate, e, kAnywhere);
          if (has(cls, "info-r")) f.infoR = order_;
        } else {
          // A "fr" block counts once a lh22-oh block is above it.
          if (cls == "fr" && p.lhOh) f.frInLhOh = std::max(f.frInLhOh, p.lhOh);
          if (has(cls, "lh22") && has(cls, "oh")) f.lhOh = order_;
        }
        break;
      case ListTag::other:
        break;
    }
    stack_.push_back(f);
  }

  void leave() {
    const ListFrame& f = stack_.back();
    if (f.row >= 0 && found_.rows[static_cast<size_t>(f.row)].node == f.node) {
      found_.rows[static_cast<size_t>(f.row)].end = order_ + 1;
    }
    stack_.pop_back();
  }

  void finish() {
    while (stack_.size() > 1) leave();
  }

  ListFound& found_;
  const TopicListKind kind_;
  std::vector<ListFrame> stack_;
  std::string scratch_;  // the element's own class, when not in place
  std::string other_;    // any other attribute read
  size_t order_ = 0;
};

}  // namespace

TopicListWalk::TopicListWalk(HTMLNode body, TopicListKind kind)
    : body_(std::move(body)), found_(std::make_unique<ListFound>()) {
  const xmlNode* top = xmlOf(body_.htmlNode());
  if (!top) return;
  ListWalker(*found_, kind).walk(top);
}

TopicListWalk::~TopicListWalk() = default;

std::vector<HTMLNode> TopicListWalk::rows() {
  std::vector<HTMLNode> out;
  out.reserve(found_->rows.size());
  for (const ListFound::Row& r : found_->rows) out.emplace_back(*handleIn(body_, r.node));
  return out;
}

namespace {

// The first candidate inside the row whose needed ancestor lies below the row.
const xmlNode* firstIn(const std::vector<Candidate>& candidates, const ListFound::Row& row) {
  auto it = std::lower_bound(candidates.begin(), candidates.end(), row.order + 1,
                             [](const Candidate& c, size_t order) { return c.order < order; });
  for (; it != candidates.end() && it->order < row.end; ++it) {
    if (it->needs == kAnywhere || it->needs > row.order) return it->node;
  }
  return nullptr;
}

}  // namespace

std::optional<HTMLNode> TopicListWalk::link(size_t row) {
  if (row >= found_->rows.size()) return std::nullopt;
  return handleIn(body_, firstIn(found_->candidates[kLink], found_->rows[row]));
}

std::optional<HTMLNode> TopicListWalk::author(size_t row) {
  if (row >= found_->rows.size()) return std::nullopt;
  return handleIn(body_, firstIn(found_->candidates[kAuthor], found_->rows[row]));
}

std::optional<HTMLNode> TopicListWalk::date(size_t row) {
  if (row >= found_->rows.size()) return std::nullopt;
  return handleIn(body_, firstIn(found_->candidates[kDate], found_->rows[row]));
}

std::optional<HTMLNode> TopicListWalk::views(size_t row) {
  if (row >= found_->rows.size()) return std::nullopt;
  return handleIn(body_, firstIn(found_->candidates[kViews], found_->rows[row]));
}

std::optional<HTMLNode> TopicListWalk::replies(size_t row) {
  if (row >= found_->rows.size()) return std::nullopt;
  return handleIn(body_, firstIn(found_->candidates[kReplies], found_->rows[row]));
}

}  // namespace qimu
