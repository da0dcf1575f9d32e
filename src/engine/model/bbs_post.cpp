/*
 * Builds post records and derives plain text, bytes and a quote from their HTML body. contentText
 * does the conversion and shortening, and referContent wraps its result, so a change to the
 * excerpt also changes the quote. Neither the body nor the local identifier is archived.
 */
#include "engine/model/bbs_post.h"

#include "common/app/utility.h"
#include "common/text/nsstring_filter.h"
#include "engine/model/html_text.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

constexpr size_t kExcerptLength = 100;
// One less than the limit, and the dots come on top: 100 units stay whole, while 101 units become
// 99 plus "...", 102 in all.
constexpr size_t kExcerptCut = 99;

}  // namespace

std::shared_ptr<BBSPost> BBSPost::create() {
  auto post = std::make_shared<BBSPost>();
  post->init();
  return post;
}

void BBSPost::init() {
  bRootWirter = false;
  // Each call gives a new identifier, so calling init() again on a post breaks links that name it
  // by the old one.
  mPostID_ = Utility::UUID();
}

OptString BBSPost::contentText() const {
  if (!mContentString) return std::nullopt;
  std::string text = htmlToText(*mContentString);
  // Characters are counted in UTF-16 units; the cut never splits a surrogate pair.
  std::u16string units = toUTF16(text);
  if (units.size() <= kExcerptLength) return filterControlString(text);
  size_t cut = kExcerptCut;
  // If unit 98, the last one kept, is a high surrogate, its partner would fall beyond the cut; the
  // cut then moves from 99 to 98 and drops the whole character.
  if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
  return filterControlString(fromUTF16(std::u16string_view(units).substr(0, cut))) + "...";
}

std::optional<Data> BBSPost::contentData() const {
  if (!mContentString) return std::nullopt;
  return Data(mContentString->begin(), mContentString->end());
}

// Without a body the result is an empty quote, "[quote][/quote]".
std::string BBSPost::referContent() const {
  return "[quote]" + contentText().value_or("") + "[/quote]";
}

void BBSPost::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeBool(bRootWirter, "bRootWirter");
  coder.encodeObject(textValue(rpUserID), "rpUserID");
  coder.encodeObject(textValue(rpUserName), "rpUserName");
  coder.encodeObject(textValue(rpDateString), "rpDateString");
  coder.encodeObject(textValue(rpUserVCardImageUrl), "rpUserVCardImageUrl");
  coder.encodeObject(textValue(rpUserMainPageUrl), "rpUserMainPageUrl");
  coder.encodeObject(textValue(mFloor), "mFloor");
  coder.encodeObject(textValue(mReplyID), "mReplyID");
  coder.encodeObject(textValue(rpUserAccount), "rpUserAccount");
  coder.encodeObject(textValue(rpPostID), "rpPostID");
}

void BBSPost::initWithCoder(KeyedUnarchiver& coder) {
  bRootWirter = coder.decodeBool("bRootWirter");
  rpUserID = decodeText(coder, "rpUserID");
  rpUserName = decodeText(coder, "rpUserName");
  rpDateString = decodeText(coder, "rpDateString");
  rpUserVCardImageUrl = decodeText(coder, "rpUserVCardImageUrl");
  rpUserMainPageUrl = decodeText(coder, "rpUserMainPageUrl");
  mFloor = decodeText(coder, "mFloor");
  mReplyID = decodeText(coder, "mReplyID");
  // Both of these keys may be absent from an archive; the fields then stay as they were.
  if (coder.containsValueForKey("rpUserAccount"))
    rpUserAccount = decodeText(coder, "rpUserAccount");
  if (coder.containsValueForKey("rpPostID")) rpPostID = decodeText(coder, "rpPostID");
}

}  // namespace qimu
