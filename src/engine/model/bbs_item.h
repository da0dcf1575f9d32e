#pragma once
// BBSItem: a thread as a list shows it: address, title, author, dates, view and reply counts,
// and the reading state the reader writes back (last page, its address, scroll offset, page
// count). The favourites and the history keep archived lists of them.
//
// Made with create() (the defaults of a new item: last page 1, reply count unknown); the bare
// default constructor is what archive decoding starts from (every field nil, 0 or NO).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/bbs_base.h"

namespace qimu {

class BBSPost;
class BBSItem;

// The reply count that means "unknown" (lists then show no count).
inline constexpr uint64_t kBBSItemUnknownReplyNumber = UINT64_MAX;

// Where getHistoryUrl finds the stored reading state: the favourites' list and the history's
// list, newest first. While neither source is set, getHistoryUrl sets them to the context's
// default sources: the engine's context set-up makes those the shared favourites and history
// (loading those stores on first use), so an item asked before anything opened the stores
// still finds its thread; tests may set sources of their own.
struct ReadingStateStores {
  std::function<std::vector<std::shared_ptr<BBSItem>>()> favourites;
  std::function<std::vector<std::shared_ptr<BBSItem>>()> history;
};
void setReadingStateStores(ReadingStateStores stores);
ReadingStateStores readingStateStores();
void setDefaultReadingStateStores(ReadingStateStores stores);

class BBSItem : public BBSBase {
 public:
  BBSItem() = default;
  // A new item with the defaults of init.
  static std::shared_ptr<BBSItem> create();
  // The defaults of a new item: mLastPageIndex 1, mReplyNumber unknown, the rest nil/0/NO.
  void init();

  OptString title;
  OptString author;
  OptString authorid;
  OptString authorLink;
  OptString mHeadDes;
  OptString postDateString;
  OptString updateDateString;
  OptString mLastAccessURL;
  int32_t mLastPageIndex = 0;
  int32_t mLastScrollOffset = 0;
  int32_t mTotalPages = 0;
  OptString categoryID;
  OptString threadID;
  bool topItem = false;
  OptString detail;
  OptString thumbnail;
  OptString content;
  bool unread = false;
  // The thread starter's post, set by the reader; never archived.
  std::shared_ptr<BBSPost> mainPoster;

  // The two counters are read and written whole (any thread).
  uint64_t mAccessNumber() const { return accessNumber_.load(); }
  void setMAccessNumber(uint64_t n) { accessNumber_.store(n); }
  uint64_t mReplyNumber() const { return replyNumber_.load(); }
  void setMReplyNumber(uint64_t n) { replyNumber_.store(n); }

  // Copies the reading state of the first favourite with this urlString (else of the first
  // history entry) into this item, and answers mLastAccessURL.
  OptString getHistoryUrl();
  // Title and author non-empty and updateDateString present (possibly empty).
  bool isValid() const;
  bool isTopItem() const { return topItem; }
  // The thread's only-author view; nothing in the base (the site has none).
  virtual OptString authorPostUrl() const { return std::nullopt; }
  // Hooks nothing overrides.
  virtual OptString getThumbnail() const { return std::nullopt; }
  virtual OptString getPhoto() const { return std::nullopt; }

  std::string className() const override { return "BBSItem"; }
  // Identity: an object of the receiver's class (or a subclass) with the same urlString;
  // without a urlString on the receiver, the same (present) title.
  bool isEqual(const Object& other) const override;
  std::string description() const override;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

 private:
  std::atomic<uint64_t> accessNumber_{0};
  std::atomic<uint64_t> replyNumber_{0};
};

using BBSItemPtr = std::shared_ptr<BBSItem>;

}  // namespace qimu
