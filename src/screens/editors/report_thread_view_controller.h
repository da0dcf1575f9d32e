#pragma once
// ReportThreadViewController: the editor that reports a post to the site. It is the post
// editor with a title row naming the reported member, the poster row and a text row that
// starts with "广告"; no keyboard bar and no pictures. Its sender (ReportThreadProtocol, held
// weakly) logs in, builds the report request and reads the site's answer.
//
// A report counts as sent only when the sender's login step let it go on, the request step
// gave a request, that request ran to an answer of the site (no network error, not
// cancelled, a status below 400) and the result step said done. Anything else keeps the
// draft, keeps the editor open, puts the text on the pasteboard and says why in an alert.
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
  void sendmessage(const std::string& text) override;
  std::optional<std::string> failureText(int state) const override;
  void showSendFailure(const std::string& message) override;
  void backAction(const ObjectPtr& sender) override;
  void autoPopViewController() override;

  // ---- The sender's steps (nothing without a sender) ----
  std::optional<std::string> PostNewThreadHandleLogin(int* state);
  std::shared_ptr<HttpRequest> ReportThreadMessage(const std::string& text,
                                                   std::optional<std::string>* message, int* state);
  std::optional<std::string> PostNewThreadHandleResult(HttpRequest* request, int* state);

  // Whether the request ran to an answer of the site.
  static bool requestSucceeded(const HttpRequest& request);

 private:
  std::weak_ptr<ReportThreadProtocol> reportDelegate_;
  std::shared_ptr<BBSPost> reportPoster_;
  int reportType_ = -1;
  bool isCanceled_ = false;
};

}  // namespace qimu
