#pragma once
// ReportThreadViewController: the editor that reports a post to the site. It is the post
// editor with a title row naming the reported member, the poster row and a text row that
// starts with "广告"; no keyboard bar and no pictures. Its sender (ReportThreadProtocol, held
// weakly) logs in, builds the report request and reads the site's answer; a sender that sends
// no reports, or none at all, refuses the report at once with kReportsNotTakenText.
//
// The send is the post editor's (sendmessage): a report counts as sent only when the request
// ran to an answer of the site and the result step said Done. Anything else keeps the draft,
// keeps the editor open, puts the text on the pasteboard and says why in an alert.
//
// Made by class name with the interface file "ReportThreadViewController". Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/reply_text_thread_protocal.h"
#include "screens/editors/reply_text_view_controller.h"

namespace qimu {

class ReportThreadViewController : public ReplyTextViewController, public ReportThreadEditing {
 public:
  static constexpr char kInterfaceFile[] = "ReportThreadViewController";
  // A title field with this tag hands its text to postTitle when it stops editing.
  static constexpr long kTitleFieldTag = 98231;
  static constexpr char kDefaultReportText[] = "广告";

  ReportThreadViewController() : ReportThreadViewController(kInterfaceFile) {}
  explicit ReportThreadViewController(std::string nibName);
  ~ReportThreadViewController() override;
  std::string className() const override { return "ReportThreadViewController"; }

  // The root view of the interface file "ReportThreadViewController".
  static UIViewPtr buildReportInterfaceFileView();

  // ---- Values the reader hands over ----
  void setReportDelegate(std::weak_ptr<ReportThreadProtocol> delegate) override {
    reportDelegate_ = std::move(delegate);
  }
  std::shared_ptr<ReportThreadProtocol> reportDelegate() const { return reportDelegate_.lock(); }
  void setReportPoster(std::shared_ptr<BBSPost> post) override { reportPoster_ = std::move(post); }
  const std::shared_ptr<BBSPost>& reportPoster() const { return reportPoster_; }
  int reportType() const { return reportType_; }
  void setReportType(int type) { reportType_ = type; }
  bool isCanceled() const { return isCanceled_; }

  // ---- Hooks ----
  int trackerType() override { return 2; }
  unsigned long defaultMaxImageNumber() override { return 0; }
  bool needMonitorKeyBoard() override { return false; }
  bool needShowKeyBoardTopView() override { return false; }
  virtual std::string defaultReportText() { return kDefaultReportText; }

  // ---- Life cycle and rows ----
  UITableViewCellPtr configureTitleCell(UITableView& tableView) override;
  UITableViewCellPtr configurePostTextCell(UITableView& tableView) override;
  // The stored title when not empty, else the reported member's name from the title row.
  std::optional<std::string> postTitle() override;
  bool titleCellFirstResponder() override;
  bool textFieldShouldEndEditing(UITextField& textField) override;

  // ---- Sending and leaving ----
  // Asks "请确保举报信息属实，确认提交？" and sends after "继续".
  void sendAction(const ObjectPtr& sender) override;
  // "登录失败", "举报失败", "网络错误", "举报失败!", "举报失败!", "举报失败!".
  const SendTexts& sendTexts() const override;
  bool showsSendOutcomeAsAlert() const override { return true; }
  void backAction(const ObjectPtr& sender) override;
  void autoPopViewController() override;

  // ---- The sender's steps ----
  // The login step; nothing when the sender takes no part.
  std::optional<SendStep> PostNewThreadHandleLogin();
  // The request step; Refused with kReportsNotTakenText without a sender.
  SendStep ReportThreadMessage(const std::string& text);
  // The result step.
  SendStep PostNewThreadHandleResult(HttpRequest& request);

 protected:
  std::optional<SendStep> sendLoginStep() override { return PostNewThreadHandleLogin(); }
  // A report takes no pictures.
  std::optional<bool> sendInsertImageStep(const std::shared_ptr<BBSPostImage>&) override {
    return std::nullopt;
  }
  SendStep sendRequestStep(const std::string& text) override { return ReportThreadMessage(text); }
  SendStep sendResultStep(HttpRequest& request) override {
    return PostNewThreadHandleResult(request);
  }
  void sendFinished() override;
  bool sendAgainForCode() override { return false; }
  // The user left (backAction) while the send ran.
  bool sendAbandoned() const override { return isCanceled_; }

 private:
  std::weak_ptr<ReportThreadProtocol> reportDelegate_;
  std::shared_ptr<BBSPost> reportPoster_;
  int reportType_ = -1;
  bool isCanceled_ = false;
};

}  // namespace qimu
