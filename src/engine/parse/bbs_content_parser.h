#pragma once
// BBSContentParser: the thread-page parser the reader talks to. The site binds it by
// subclassing; every base getter answers nothing (nullptr, nullopt, NO) and never fails.
//
// The reader calls, after each page arrives: getLinkInfo, getAllPost,
// getPostsTitleAndPostsReplyInfo (with both counts pre-filled with the item's values; it
// copies a count back only when it is not zero, and takes the title only when the item has
// none), then getOwner; getReplyParams when a reply is sent; isInnerItem when a link of the
// thread page is tapped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_post.h"
#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSContentParser : public BBSHtmlParser {
 public:
  using PostList = std::vector<std::shared_ptr<BBSPost>>;

  // init: isXMLContent YES.
  BBSContentParser();
  std::string className() const override { return "BBSContentParser"; }

  // The thread starter's post.
  virtual std::shared_ptr<BBSPost> getOwner();
  // The posts of this page in page order.
  virtual std::optional<PostList> getAllPost();
  // The page links and numbers.
  virtual std::shared_ptr<BBSLink> getLinkInfo();
  // A reply address.
  virtual OptString getReplyURL();
  // The hidden fields of the page's reply form (name -> value).
  virtual std::optional<Dictionary> getReplyParams();
  // The thread's title; writes the counts it finds through the pointers (either may be null).
  virtual OptString getPostsTitleAndPostsReplyInfo(uint64_t* accessCount, uint64_t* replyCount);
  // Whether the link leads to another thread of the site that the reader opens itself.
  virtual bool isInnerItem(OptText link);

  bool isXMLContent() const { return isXMLContent_; }
  void setIsXMLContent(bool value) { isXMLContent_ = value; }
  const std::shared_ptr<BBSItem>& mItem() const { return mItem_; }
  void setMItem(std::shared_ptr<BBSItem> item) { mItem_ = std::move(item); }

 private:
  bool isXMLContent_ = true;
  std::shared_ptr<BBSItem> mItem_;
};

}  // namespace qimu
