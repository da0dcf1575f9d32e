/*
 * Runs the report editor by overriding hooks of ReplyTextViewController. The rows show the
 * reported member and a text field filled from the draft or the default reason. sendAction checks
 * both, asks for confirmation and passes the text to the inherited startSend; the later
 * sendmessage calls back into the step methods here, which forward to the weakly held report
 * sender or fall back when it is gone. isCanceled_ ties leaving to sending: backAction sets it,
 * and a running send reads it through sendAbandoned.
 */
#include "screens/editors/report_thread_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_text_field.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/report_title_cell.h"

namespace qimu {

namespace {

constexpr char kReportTitleText[] = "举报";
constexpr char kReportConfirmTitle[] = "警告";
constexpr char kReportConfirmText[] = "请确保举报信息属实，确认提交？";
constexpr char kReportEmptyText[] = "举报内容不能为空";

// A reused row of that identifier, else one from the interface file of that name without a
// selection highlight; `created` tells which.
template <class Cell>
std::shared_ptr<Cell> reportEditorRow(UITableView& tableView, const std::string& name,
                                      bool* created) {
  *created = false;
  // A queued row of another type fails the cast and, like an empty queue, leads to a newly loaded
  // row.
  if (auto reused =
          std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(name))) {
    return reused;
  }
  auto cell = Utility::loadNib<Cell>(name);
  if (!cell) {
    qlog("The report editor's row \"" + name + "\" has no interface file");
    return nullptr;
  }
  cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
  *created = true;
  return cell;
}

}  // namespace

ReportThreadViewController::ReportThreadViewController(std::string nibName)
    : ReplyTextViewController(std::move(nibName)) {
  // Left unset rather than empty, because loadCacheData restores a stored text only while
  // initContent_ has no value.
  setInitContent(std::nullopt);
}

ReportThreadViewController::~ReportThreadViewController() = default;

UIViewPtr ReportThreadViewController::buildReportInterfaceFileView() {
  UIViewPtr root = buildInterfaceFileView();
  if (UIView* title = root->viewWithTag(kTitleLabelTag)) {
    if (auto* label = dynamic_cast<UILabel*>(title)) label->setText(std::string(kReportTitleText));
  }
  return root;
}

// ---- Rows ----

UITableViewCellPtr ReportThreadViewController::configureTitleCell(UITableView& tableView) {
  bool created = false;
  auto cell = reportEditorRow<ReportTitleCell>(tableView, "ReportTitleCell", &created);
  if (!cell) return nullptr;
  if (cell->mNameValue()) {
    // Set on every call, since a reused row may still show an earlier name. Without a poster the
    // label gets no text, and sendAction then refuses unless a title is stored.
    cell->mNameValue()->setText(reportPoster_ ? reportPoster_->rpUserName : std::nullopt);
  }
  cell->updateBackground();
  return cell;
}

UITableViewCellPtr ReportThreadViewController::configurePostTextCell(UITableView& tableView) {
  bool created = false;
  auto cell = reportEditorRow<ReplyTextCell>(tableView, "ReplyTextCell", &created);
  if (!cell) return nullptr;
  if (const auto& field = cell->mTextView()) {
    // A kept draft comes back; a new report starts from the usual reason.
    if (created) {
      // An empty draft counts as none: "" gives defaultReportText(), which is "广告" unless
      // overridden. A reused row skips this and keeps what the user typed.
      const std::optional<std::string>& draft = initContent();
      field->setText(draft && !draft->empty() ? *draft : defaultReportText());
    }
    field->setKeyboardAppearance(
        static_cast<UIKeyboardAppearance>(Settings::defaultSetting()->keyboardAppearance()));
  }
  // The keyboard is asked for on a later turn of the main loop, after the row has been returned to
  // the table. The weak pointer lets a row discarded before then go.
  std::weak_ptr<ReplyTextCell> weakCell = cell;
  RunLoop::main().performAfter(0, this, "showKeyBoard", [weakCell] {
    if (auto row = weakCell.lock()) row->showKeyBoard();
  });
  return cell;
}

std::optional<std::string> ReportThreadViewController::postTitle() {
  const std::optional<std::string>& stored = storedPostTitle();
  if (stored && !stored->empty()) return stored;
  // If the title row is absent or of another type there is no title, and sendAction stops the
  // report.
  if (auto row = std::dynamic_pointer_cast<ReportTitleCell>(replayTitleTextCellFromTableView())) {
    return row->textString();
  }
  return std::nullopt;
}

bool ReportThreadViewController::titleCellFirstResponder() {
  // Cast to the base row type; a ReportTitleCell itself answers false, as it takes no keyboard.
  auto row = std::dynamic_pointer_cast<PostTitleCell>(replayTitleTextCellFromTableView());
  return row && row->rowIsFirstResponder();
}

bool ReportThreadViewController::textFieldShouldEndEditing(UITextField& textField) {
  // Once stored, this text wins over the title row in postTitle. Other fields end editing without
  // changing the title.
  if (textField.tag() == kTitleFieldTag) setPostTitle(textField.text());
  return true;
}

// ---- The sender's steps ----

std::optional<SendStep> ReportThreadViewController::PostNewThreadHandleLogin() {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  return sender ? sender->ReportPostWithHandleLogin(*this) : std::nullopt;
}

SendStep ReportThreadViewController::ReportThreadMessage(const std::string& text) {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  // The step holds no request, so sendmessage sends nothing, and its message is shown in place of
  // the one from kReportTexts.
  if (!sender) return SendStep{SendOutcome::Refused, std::string(kReportsNotTakenText), nullptr};
  return sender->ReportPostRequestMessage(*this, text);
}

SendStep ReportThreadViewController::PostNewThreadHandleResult(HttpRequest& request) {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  return sender ? sender->ReportPostHandleResult(*this, request) : SendStep{SendOutcome::Refused};
}

void ReportThreadViewController::sendFinished() {
  if (std::shared_ptr<ReportThreadProtocol> sender = reportDelegate()) {
    sender->ReportPostFinish(*this);
  }
}

// ---- Sending ----

void ReportThreadViewController::sendAction(const ObjectPtr&) {
  // Title and text are read before the question, so what was checked here is what startSend gets.
  const std::optional<std::string> title = postTitle();
  const std::optional<std::string> text = postMessage();
  if (!title || title->empty() || !text || text->empty()) {
    showAlert(kReportEmptyText);
    return;
  }
  // The question runs the main loop: the editor stays alive until it is answered.
  std::shared_ptr<Object> keep = shared_from_this();
  // 0 is "取消" and sends nothing; any other answer goes on to the send.
  if (NLBaseAlert::ModeAlertTitle(std::string(kReportConfirmTitle), std::string(kReportConfirmText),
                                  std::string("取消"), std::string("继续")) == 0) {
    return;
  }
  startSend(*text);
}

const ReplyTextViewController::SendTexts& ReportThreadViewController::sendTexts() const {
  // No slot is null here, unlike the reply's texts: sendAgainForCode gives false for reports, so a
  // needed code ends the send and has to say something.
  static constexpr SendTexts kReportTexts{"登录失败", "举报失败", "网络错误",
                                          "举报失败!", "举报失败!", "举报失败!"};
  return kReportTexts;
}

// ---- Leaving ----

void ReportThreadViewController::backAction(const ObjectPtr&) {
  // Set before the question because that runs the main loop: a send still waiting from startSend
  // may start meanwhile and must find the flag at its next sendAbandoned check.
  isCanceled_ = true;
  if (std::shared_ptr<ReportThreadProtocol> sender = reportDelegate()) {
    sender->ReportPostCancel(*this);
  }
  if (exitCancelAtSaveCacheData()) {
    // The user stays: a later send must run.
    isCanceled_ = false;
    return;
  }
  leaveEditor();
}

void ReportThreadViewController::autoPopViewController() {
  // The navigation controller comes before dissDelegate, the reverse of the base class, and is
  // popped rather than dismissed, so only this screen leaves the stack.
  if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  if (dissDelegate()) {
    ZCDismissModalViewControllerAnimated(true);
    return;
  }
  dismissViewControllerAnimated(true);
}

}  // namespace qimu
