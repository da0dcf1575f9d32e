/*
 * Fills in the reader's hooks for the site: page styling, following threads, and replies. A quoted
 * reply starts in doCustomReply, which keeps the post; ReplyPostRequestMessage hands it to
 * ReplyExchange with the page's form values and address, and ReplyPostHandleResult has the answer
 * read there. ReplyPostCancel and ReplyPostFinish both drop the post, so it does not carry over
 * into a later reply. Following and unfollowing both go through the login centre's FocusOption and
 * need the site's thread id.
 */
#include "site_reader/thread_view_controller_iphone.h"

#include "engine/parse/bbs_content_parser.h"
#include "platform/ui/view_controller_by_name.h"
#include "site/login/bbs_login_center.h"
#include "site/model/kiv_bbs_item.h"
#include "site/post/reply_exchange.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

// A nil entry gives nothing, which removeFavoryThread takes as having no id to send.
OptString stringParam(const Dictionary& params, std::string_view key) {
  const Value& value = params.get(key);
  if (value.isNil()) return std::nullopt;
  return value.stringValue();
}

}  // namespace

// The night rule is a border-left shorthand without a width, so besides the colour it also resets
// the 2px to the CSS default width.
std::string ThreadViewController_iPhone::customCss() {
  return "blockquote{margin-left:5px;padding-left:2px;border-left:2px solid #ccc;color:#444;"
         "font-size:80%;}\n"
         "body.night blockquote{border-left:solid #333;}\n"
         "font[size=\"7\"]{font-size: 95%;}\n"
         "font[size=\"6\"]{font-size: 95%;}\n"
         "font[size=\"5\"]{font-size: 95%;}\n"
         "font[size=\"4\"]{font-size: 95%;}\n"
         ".yyhf{margin-left:5px;font-size:80%;}\n";
}

std::string ThreadViewController_iPhone::customFloorText(const std::shared_ptr<BBSPost>& post) {
  if (post && post->mFloor) return *post->mFloor + "&nbsp;&nbsp;";
  return ThreadViewController::customFloorText(post);
}

// ---- Favourites on the site ----

bool ThreadViewController_iPhone::customFavoryThread(const BBSItemPtr& item) {
  if (!item) return false;
  // The item's threadID comes first; mItemSID is tried only when that is absent and the item is a
  // site item.
  OptString sid = item->threadID;
  if (!sid) {
    auto siteItem = std::dynamic_pointer_cast<kivBBSItem>(item);
    if (siteItem) sid = siteItem->mItemSID;
  }
  if (!sid) return false;
  return BBSLoginCenter::loginCenter()->FocusOption(true, sid, item->urlString);
}

bool ThreadViewController_iPhone::removeFavoryThread(const BBSItemPtr& item) {
  auto siteItem = std::dynamic_pointer_cast<kivBBSItem>(item);
  if (!siteItem) return false;
  if (!siteItem->mItemSID) {
    // The id is taken from the reply form of the page now open, so the item has to be the thread
    // being read. It is then stored on the item, and a later removal needs no parsed page.
    std::optional<Dictionary> params =
        contentParser() ? contentParser()->getReplyParams() : std::nullopt;
    OptString sid = params ? stringParam(*params, "sid") : std::nullopt;
    if (!sid) return false;
    siteItem->mItemSID = sid;
  }
  return BBSLoginCenter::loginCenter()->FocusOption(false, siteItem->mItemSID,
                                                    siteItem->urlString);
}

// ---- Replies ----

std::optional<std::string> ThreadViewController_iPhone::doCustomReply(
    const std::shared_ptr<BBSPost>& post) {
  // Clears the mark left by the reply before, since ReplyPostFinish sets it as well as a cancel.
  mReplyCancelled_ = false;
  // Stored before the null check, so a call without a post also replaces an earlier quoted one.
  setMReplyPost(post);
  if (!post) return std::nullopt;
  return post->referContent();
}

void ThreadViewController_iPhone::doCustomReport(const std::shared_ptr<BBSPost>&) {
  webWillRequestURL(feedbackAddress(), isLogin());
}

UIViewControllerPtr ThreadViewController_iPhone::replyViewController() {
  return viewControllerNamed(kReplyEditorClass, kReplyEditorInterfaceFile);
}

std::string ThreadViewController_iPhone::feedbackAddress() {
  return "http://" + site::helpHost() + "/feedback/add.page";
}

SendStep ThreadViewController_iPhone::ReplyPostRequestMessage(Object&, const std::string& text) {
  ReplyChoice choice;
  // Without a parser replyParams stays empty, and the request step answers InputMissing.
  if (contentParser()) choice.replyParams = contentParser()->getReplyParams();
  choice.threadAddress = currentURL();
  choice.quoted = mReplyPost();
  SendStep step = ReplyExchange::requestStep(choice, text);
  if (step.outcome == SendOutcome::Cancelled) mReplyCancelled_ = true;
  return step;
}

SendStep ThreadViewController_iPhone::ReplyPostHandleResult(Object&, HttpRequest& request) {
  return ReplyExchange::resultStep(request);
}

void ThreadViewController_iPhone::ReplyPostCancel(Object&) {
  mReplyCancelled_ = true;
  setMReplyPost(nullptr);
}

void ThreadViewController_iPhone::ReplyPostFinish(Object& editor) {
  // The base class runs first, while the quoted post is still set.
  ThreadViewController::ReplyPostFinish(editor);
  mReplyCancelled_ = true;
  setMReplyPost(nullptr);
}

}  // namespace qimu
