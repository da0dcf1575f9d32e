#pragma once
// ThreadViewController_iPhone: the thread reader bound to the forum site. It reads the site's
// pages with the site's parser, shows members as the site's member records, adds the site's
// rules for quotes and font sizes to the page, follows and unfollows a thread on the site when
// the user adds or removes it from the favourites, shows the site's feedback page instead of a
// report editor, and is the reply editor's sender: the site's reply exchange
// (site/post/reply_exchange.h) with the page, the thread's address and the quoted post.
//
// The list screens create it by the name "ThreadViewController_iPhone". Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post.h"
#include "platform/net/http_request.h"
#include "reader/thread_view_controller.h"

namespace qimu {

class ThreadViewController_iPhone : public ThreadViewController {
 public:
  ThreadViewController_iPhone() = default;
  explicit ThreadViewController_iPhone(std::string nibName)
      : ThreadViewController(std::move(nibName)) {}

  std::string className() const override { return "ThreadViewController_iPhone"; }

  // ---- The site's hooks ----
  std::string parserClass() override { return "kivContentParser"; }
  std::string authorClass() override { return "kivBBSAuthor"; }
  std::string customCss() override;
  // "FLOOR&nbsp;&nbsp;" for a post with a floor, else the reader's answer.
  std::string customFloorText(const std::shared_ptr<BBSPost>& post) override;
  // Follows the thread on the site (after the reader added it to the favourites); the site's
  // answer comes later and is not shown, so this answers NO whenever a request went out.
  bool customFavoryThread(const BBSItemPtr& item) override;
  // Stops following the thread on the site; NO when there is no site id to send.
  bool removeFavoryThread(const BBSItemPtr& item) override;
  // A quoted reply starts: the post is kept and its quote heading is the editor's first text.
  std::optional<std::string> doCustomReply(const std::shared_ptr<BBSPost>& post) override;
  // The site takes reports on its feedback page, shown in the in-app browser (with the
  // session's cookies when the user is logged in).
  void doCustomReport(const std::shared_ptr<BBSPost>& post) override;
  // The site's reply editor ("kivReplyTextViewController_iPhone" with the interface file
  // "ReplyTextViewController").
  UIViewControllerPtr replyViewController() override;

  // ---- The reply sender ----
  // The site's reply request for the editor's text (ReplyExchange::requestStep); a cancelled
  // verification code also marks the reply cancelled.
  SendStep ReplyPostRequestMessage(Object& editor, const std::string& text) override;
  // The site's answer to the reply (ReplyExchange::resultStep).
  SendStep ReplyPostHandleResult(Object& editor, HttpRequest& request) override;
  // The editor was left without sending, or the send ended: the quoted post is dropped.
  void ReplyPostCancel(Object& editor) override;
  void ReplyPostFinish(Object& editor) override;

  bool mReplyCancelled() const { return mReplyCancelled_; }
  void setMReplyCancelled(bool cancelled) { mReplyCancelled_ = cancelled; }

  // The site's feedback page.
  static std::string feedbackAddress();
  // The class of the site's reply editor.
  static constexpr char kReplyEditorClass[] = "kivReplyTextViewController_iPhone";
  // The interface file it is made with.
  static constexpr char kReplyEditorInterfaceFile[] = "ReplyTextViewController";

 private:
  bool mReplyCancelled_ = false;
};

}  // namespace qimu
