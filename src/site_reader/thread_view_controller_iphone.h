#pragma once
// ThreadViewController_iPhone: the thread reader bound to the forum site. It reads the site's
// pages with the site's parser, shows members as the site's member records, adds the site's
// rules for quotes and font sizes to the page, follows and unfollows a thread on the site when
// the user adds or removes it from the favourites, shows the site's feedback page instead of a
// report editor, and sends replies: it builds the site's reply form (with the verification
// code when the page asks for one) for the reply editor and reads the site's answer.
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
  // The signature line every reply ends with.
  static constexpr char kReplySignature[] = "<p>[发自iPhone客户端 • 栖木漫阅]</p>";
  // The form id a reply is sent under when the page gives none.
  static constexpr char kDefaultReplyFormId[] = "fmRpley";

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
  using ThreadViewController::ReplyPost;
  // The site's reply request for the editor's text, or none. `state` (when given) becomes 1
  // (go on) with a request, 3 when the page or the account lacks what a reply needs, 6 when
  // the user cancelled the verification code; a text of one character, or one that is empty
  // once the quote heading is taken out, gives no request and leaves `state` alone. The
  // description is not written.
  std::shared_ptr<HttpRequest> ReplyPost(Object& editor, const std::optional<std::string>& message,
                                         std::optional<std::string>* description,
                                         int* state) override;
  // The message for the user from the site's answer to the reply; `result` (when given)
  // becomes 0 for a reply taken, -1 otherwise.
  std::optional<std::string> ReplyPost(Object& editor, HttpRequest* request, int* result) override;
  // The editor was left without sending, or the send ended: the quoted post is dropped.
  void ReplyPostCancel(Object& editor) override;
  void ReplyPostFinish(Object& editor) override;

  bool mReplyCancelled() const { return mReplyCancelled_; }
  void setMReplyCancelled(bool cancelled) { mReplyCancelled_ = cancelled; }

  // The address a reply to this thread goes to: the second board host's when the thread is on
  // it, else the main board host's.
  std::string replyAddress() const;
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
