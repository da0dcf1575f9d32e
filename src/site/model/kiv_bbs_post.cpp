#include "site/model/kiv_bbs_post.h"

#include "engine/model/html_text.h"
#include "platform/foundation/percent_escape.h"

namespace qimu {

std::shared_ptr<kivBBSPost> kivBBSPost::create() {
  auto post = std::make_shared<kivBBSPost>();
  post->init();
  return post;
}

OptString kivBBSPost::quote() const {
  if (!rpUserName || !rpUserID) return std::nullopt;
  // The id goes into a query value inside an attribute: escaped for the query, then for
  // HTML. The name is text. The quoted body is the post's own HTML.
  std::string id =
      addPercentEscapesToQueryComponent(*rpUserID, kCFStringEncodingUTF8).value_or(std::string());
  return "<div class=\"yyhf\"><span class=\"fontyy\">引用 <a class=\"name\" "
         "href=\"/user/ta.do?userId=" +
         escapeHTML(id) + "\">" + escapeHTML(*rpUserName) +
         "</a></span></div><div class=\"tzhfnr\"><blockquote>" + mContentString.value_or("") +
         "</blockquote></div>";
}

std::string kivBBSPost::referContent() const {
  return "[引用：" + rpUserName.value_or("") + "]\n---------------------\n";
}

std::string kivBBSPost::referHideContent() const {
  return "[引用：" + rpUserName.value_or("") + "]\r\n---------------------\r\n";
}

}  // namespace qimu
