/*
 * Builds the site's two thread items, derives their only-author address from urlString and
 * archives the short id beside the base fields.
 */
#include "site/model/kiv_bbs_item.h"

namespace qimu {

namespace {

OptString onlyAuthorUrl(const OptString& url) {
  return url.value_or("") + "?only=1&qvyrefer=true";
}

}  // namespace

std::shared_ptr<kivBBSItem> kivBBSItem::create() {
  auto item = std::make_shared<kivBBSItem>();
  // init() runs after construction, so items should come from create() and not from a bare
  // make_shared.
  item->init();
  return item;
}

OptString kivBBSItem::authorPostUrl() const {
  return onlyAuthorUrl(urlString);
}

void kivBBSItem::encodeWithCoder(KeyedArchiver& coder) const {
  BBSItem::encodeWithCoder(coder);
  coder.encodeObject(textValue(mItemSID), "mItemSID");
}

void kivBBSItem::initWithCoder(KeyedUnarchiver& coder) {
  BBSItem::initWithCoder(coder);
  // The key must equal the one in encodeWithCoder(), or the id is lost.
  mItemSID = decodeText(coder, "mItemSID");
}

std::shared_ptr<kivBBSPicItem> kivBBSPicItem::create() {
  auto item = std::make_shared<kivBBSPicItem>();
  item->init();
  return item;
}

OptString kivBBSPicItem::authorPostUrl() const {
  return onlyAuthorUrl(urlString);
}

}  // namespace qimu
