/*
 * Holds the favourites and history sources in one slot per application context, and implements the
 * thread record that reads from them. The two halves meet in getHistoryUrl: it installs the
 * default sources if none are set, looks the item's address up in the favourites and then the
 * history, and copies the reading state of the match. Access to the slot goes through a single
 * mutex, which is released before a source is called. The archive methods pair up key by key, so a
 * field added to one has to be added to the other under the same name.
 */
#include "engine/model/bbs_item.h"

#include <mutex>
#include <utility>

#include "engine/model/bbs_post.h"
#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

// The context's stores.
struct StoresSlot {
  // Guards both stores and defaults, so a reader sees the favourites and history functions of one
  // assignment and not a mix of two.
  std::mutex mutex;
  ReadingStateStores stores;
  ReadingStateStores defaults;
};

std::mutex& storesMutex() {
  return AppContext::current().state<StoresSlot>().mutex;
}

// Hands out a reference into the shared slot, so the caller must hold storesMutex() for as long as
// it uses the result.
ReadingStateStores& storesSlot() {
  return AppContext::current().state<StoresSlot>().stores;
}

// The first entry of `list` with exactly this address.
BBSItemPtr findByUrl(const std::vector<BBSItemPtr>& list, const std::string& url) {
  // Null entries and entries without an address are passed over. The match is exact text: a
  // trailing slash or another letter case makes a different thread.
  for (const auto& entry : list) {
    if (entry && entry->urlString && *entry->urlString == url) return entry;
  }
  return nullptr;
}

}  // namespace

void setReadingStateStores(ReadingStateStores stores) {
  std::lock_guard lock(storesMutex());
  storesSlot() = std::move(stores);
}

ReadingStateStores readingStateStores() {
  std::lock_guard lock(storesMutex());
  return storesSlot();
}

void setDefaultReadingStateStores(ReadingStateStores stores) {
  std::lock_guard lock(storesMutex());
  AppContext::current().state<StoresSlot>().defaults = std::move(stores);
}

namespace {

// Sets the default sources while neither source is set; answers the sources then in place.
ReadingStateStores installDefaultStoresIfUnset() {
  // The test and the assignment share one lock, so sources set by another thread in between cannot
  // be overwritten by the defaults.
  std::lock_guard lock(storesMutex());
  StoresSlot& slot = AppContext::current().state<StoresSlot>();
  // One source is enough to keep the defaults out: with favourites set and history empty, history
  // stays empty and is simply not searched.
  if (!slot.stores.favourites && !slot.stores.history) slot.stores = slot.defaults;
  return slot.stores;
}

}  // namespace

std::shared_ptr<BBSItem> BBSItem::create() {
  auto item = std::make_shared<BBSItem>();
  item->init();
  return item;
}

void BBSItem::init() {
  // Pages count from 1, so a new item opens on the first page. Only these three fields are
  // touched; calling init on a used item leaves its other fields as they were.
  mLastPageIndex = 1;
  setMAccessNumber(0);
  setMReplyNumber(kBBSItemUnknownReplyNumber);
}

OptString BBSItem::getHistoryUrl() {
  if (urlString) {
    // The sources are copied out of the lock: a store may call back into this module.
    ReadingStateStores stores = installDefaultStoresIfUnset();
    BBSItemPtr match;
    if (stores.favourites) match = findByUrl(stores.favourites(), *urlString);
    // The history is asked only when the favourites gave no match, so a favourite's state wins
    // even if the history entry is newer.
    if (!match && stores.history) match = findByUrl(stores.history(), *urlString);
    // The match can be this very object when the item itself sits in a list; it then already holds
    // the state and there is nothing to copy.
    if (match && match.get() != this) {
      mLastPageIndex = match->mLastPageIndex;
      mLastScrollOffset = match->mLastScrollOffset;
      mLastAccessURL = match->mLastAccessURL;
      setMAccessNumber(match->mAccessNumber());
      setMReplyNumber(match->mReplyNumber());
      // The author is replaced along with the state, even by a missing one. Title, dates and
      // mTotalPages stay the item's own.
      author = match->author;
    }
  }
  // Without an address or a match this is the value the item already had, possibly nothing.
  return mLastAccessURL;
}

bool BBSItem::isValid() const {
  return hasText(title) && hasText(author) && updateDateString.has_value();
}

bool BBSItem::isEqual(const Object& other) const {
  if (&other == this) return true;
  // className() is virtual, so the test uses the receiver's runtime class: a subclass receiver
  // asks for its own class, not for BBSItem.
  if (!other.isKindOfClass(className())) return false;
  const auto* item = dynamic_cast<const BBSItem*>(&other);
  if (!item) return false;
  // A receiver with an address is decided by the address alone; equal titles do not help when the
  // addresses differ.
  if (urlString) return sameText(urlString, item->urlString);
  return sameText(item->title, title);
}

std::string BBSItem::description() const {
  std::string out = BBSBase::description();
  out += "title:" + title.value_or("") + "\n";
  out += "author:" + author.value_or("") + "\n";
  out += "authorLink:" + authorLink.value_or("") + "\n";
  out += "postDateString:" + postDateString.value_or("") + "\n";
  out += "updateDateString:" + updateDateString.value_or("") + "\n";
  return out;
}

void BBSItem::encodeWithCoder(KeyedArchiver& coder) const {
  BBSBase::encodeWithCoder(coder);
  coder.encodeObject(textValue(title), "title");
  coder.encodeObject(textValue(author), "author");
  coder.encodeObject(textValue(authorid), "authorid");
  coder.encodeObject(textValue(authorLink), "authorLink");
  coder.encodeObject(textValue(postDateString), "postDateString");
  coder.encodeObject(textValue(updateDateString), "updateDateString");
  // The counters are written as full 64-bit values because the unknown reply count is UINT64_MAX,
  // which a narrower type would lose.
  coder.encodeUInt64(mAccessNumber(), "mAccessNumber");
  coder.encodeUInt64(mReplyNumber(), "mReplyNumber");
  coder.encodeInt32(mLastPageIndex, "mLastPageIndex");
  coder.encodeObject(textValue(mHeadDes), "mHeadDes");
  coder.encodeObject(textValue(mLastAccessURL), "mLastAccessURL");
  coder.encodeInt32(mLastScrollOffset, "mLastScrollOffset");
  coder.encodeInt32(mTotalPages, "mTotalPages");
  coder.encodeObject(textValue(threadID), "threadID");
  coder.encodeObject(textValue(categoryID), "categoryID");
  coder.encodeBool(topItem, "topItem");
  coder.encodeObject(textValue(detail), "detail");
  coder.encodeObject(textValue(thumbnail), "thumbnail");
  coder.encodeObject(textValue(content), "content");
  coder.encodeBool(unread, "unread");
}

void BBSItem::initWithCoder(KeyedUnarchiver& coder) {
  BBSBase::initWithCoder(coder);
  title = decodeText(coder, "title");
  author = decodeText(coder, "author");
  // Keys tested with containsValueForKey may be absent from an archive; the field then keeps the
  // value it had before decoding. The untested keys are assigned regardless.
  if (coder.containsValueForKey("authorid")) authorid = decodeText(coder, "authorid");
  authorLink = decodeText(coder, "authorLink");
  postDateString = decodeText(coder, "postDateString");
  updateDateString = decodeText(coder, "updateDateString");
  setMAccessNumber(coder.decodeUInt64("mAccessNumber"));
  setMReplyNumber(coder.decodeUInt64("mReplyNumber"));
  mLastPageIndex = coder.decodeInt32("mLastPageIndex");
  mHeadDes = decodeText(coder, "mHeadDes");
  mLastAccessURL = decodeText(coder, "mLastAccessURL");
  mLastScrollOffset = coder.decodeInt32("mLastScrollOffset");
  mTotalPages = coder.decodeInt32("mTotalPages");
  if (coder.containsValueForKey("threadID")) threadID = decodeText(coder, "threadID");
  if (coder.containsValueForKey("categoryID")) categoryID = decodeText(coder, "categoryID");
  if (coder.containsValueForKey("topItem")) topItem = coder.decodeBool("topItem");
  if (coder.containsValueForKey("detail")) detail = decodeText(coder, "detail");
  if (coder.containsValueForKey("thumbnail")) thumbnail = decodeText(coder, "thumbnail");
  if (coder.containsValueForKey("content")) content = decodeText(coder, "content");
  if (coder.containsValueForKey("unread")) unread = coder.decodeBool("unread");
}

}  // namespace qimu
