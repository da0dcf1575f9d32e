#pragma once
// NewThreadViewController: the new-topic composer on the post editor. It adds the title row
// and the send of a new topic through its sender (PostNewThreadProtocal, held weakly), whose
// messages show as alerts. The draft keeps the title, the text and the pictures. It lives on
// a navigation controller: the send button is the right bar item and the image back button
// asks the draft question. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_bar_button_item.h"
#include "screens/editors/post_new_thread_protocal.h"
#include "screens/editors/post_title_cell.h"
#include "screens/editors/reply_text_view_controller.h"

namespace qimu {

class NewThreadViewController : public ReplyTextViewController {
 public:
  // The tag of the title field.
  static constexpr long kTitleFieldTag = 98231;

  NewThreadViewController() = default;
  ~NewThreadViewController() override;
  std::string className() const override { return "NewThreadViewController"; }

  std::shared_ptr<PostNewThreadProtocal> mPostDelegate() const { return mPostDelegate_.lock(); }
  void setMPostDelegate(std::weak_ptr<PostNewThreadProtocal> delegate) {
    mPostDelegate_ = std::move(delegate);
  }

  // ---- Hooks ----
  int trackerType() override { return 1; }
  bool cacheTitle() override { return true; }
  virtual std::shared_ptr<UIBarButtonItem> leftBackBtn() { return nullptr; }
  // A 40 x 40 button ("nav_btn_sent_nt.png" at night, "nav_btn_sent.png" by day) that sends.
  virtual std::shared_ptr<UIBarButtonItem> rightSendBtn();
  virtual bool needReloadTopicList() { return false; }
  virtual void reloadTopicList() {}
  bool titleCellFirstResponder() override;

  // The title field's text as it stands, else the stored title; nothing without either.
  std::optional<std::string> postTitle() override;
  std::shared_ptr<PostTitleCell> postTitleTextCellFromTableView();
  // The navigation title "发表新帖".
  virtual void customTitle();

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The title row takes the keyboard on the next turn.
  void showDefaultKeyBoard() override;

  // ---- Rows ----
  UITableViewCellPtr configureTitleCell(UITableView& tableView) override;
  bool textFieldShouldEndEditing(UITextField& textField) override;

  // ---- Leaving and sending ----
  void backAction(const ObjectPtr& sender) override;
  void popCurrentViewController() override;
  void autoPopViewController() override;
  // Checks the title ("标题不能为空") and the text ("内容不能为空") and starts the send.
  void sendAction(const ObjectPtr& sender) override;
  // "登录失败", "不能发帖", "网络错误", "失败!", nothing, "失败!".
  const SendTexts& sendTexts() const override;
  // The composer's outcomes show as alerts.
  bool showsSendOutcomeAsAlert() const override { return true; }

 protected:
  // The new-topic sender's steps (mPostDelegate). A verification code is asked of the reply
  // sender slot, which the composer never fills.
  std::optional<SendStep> sendLoginStep() override;
  std::optional<bool> sendInsertImageStep(const std::shared_ptr<BBSPostImage>& image) override;
  SendStep sendRequestStep(const std::string& text) override;
  SendStep sendResultStep(HttpRequest& request) override;
  void sendFinished() override;

 private:
  std::weak_ptr<PostNewThreadProtocal> mPostDelegate_;
};

}  // namespace qimu
