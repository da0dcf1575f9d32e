#include "screens/editors/report_thread_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_text_field.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/report_title_cell.h"

namespace qimu {

namespace {

constexpr char kReportTitleText[] = "举报";
constexpr char kReportConfirmTitle[] = "警告";
constexpr char kReportConfirmText[] = "请确保举报信息属实，确认提交？";
constexpr char kReportEmptyText[] = "举报内容不能为空";
constexpr char kReportLoginFailedText[] = "登录失败";
constexpr char kReportFailedText[] = "举报失败";
constexpr char kReportNetworkErrorText[] = "网络错误";
// The send starts this long after the confirmation, so that the overlay is drawn first.
constexpr double kReportSendDelay = 0.1;

// A reused row of that identifier, else one from the interface file of that name without a
// selection highlight; `created` tells which.
template <class Cell>
std::shared_ptr<Cell> reportEditorRow(UITableView& tableView, const std::string& name,
                                      bool* created) {
  *created = false;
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
      const std::optional<std::string>& draft = initContent();
      field->setText(draft && !draft->empty() ? *draft : defaultReportText());
    }
    field->setKeyboardAppearance(
        static_cast<UIKeyboardAppearance>(Settings::defaultSetting()->keyboardAppearance()));
  }
  std::weak_ptr<ReplyTextCell> weakCell = cell;
  RunLoop::main().performAfter(0, this, "showKeyBoard", [weakCell] {
    if (auto row = weakCell.lock()) row->showKeyBoard();
  });
  return cell;
}

std::optional<std::string> ReportThreadViewController::postTitle() {
  const std::optional<std::string>& stored = storedPostTitle();
  if (stored && !stored->empty()) return stored;
  if (auto row = std::dynamic_pointer_cast<ReportTitleCell>(replayTitleTextCellFromTableView())) {
    return row->textString();
  }
  return std::nullopt;
}

bool ReportThreadViewController::titleCellFirstResponder() {
  auto row = std::dynamic_pointer_cast<PostTitleCell>(replayTitleTextCellFromTableView());
  return row && row->rowIsFirstResponder();
}

bool ReportThreadViewController::textFieldShouldEndEditing(UITextField& textField) {
  if (textField.tag() == kTitleFieldTag) setPostTitle(textField.text());
  return true;
}

// ---- The sender's steps ----

std::optional<std::string> ReportThreadViewController::PostNewThreadHandleLogin(int* state) {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  return sender ? sender->ReportPost(*this, state) : std::nullopt;
}

std::shared_ptr<HttpRequest> ReportThreadViewController::ReportThreadMessage(
    const std::string& text, std::optional<std::string>* message, int* state) {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  return sender ? sender->ReportPost(*this, std::optional<std::string>(text), message, state)
                : nullptr;
}

std::optional<std::string> ReportThreadViewController::PostNewThreadHandleResult(
    HttpRequest* request, int* state) {
  std::shared_ptr<ReportThreadProtocol> sender = reportDelegate();
  return sender ? sender->ReportPost(*this, request, state) : std::nullopt;
}

bool ReportThreadViewController::requestSucceeded(const HttpRequest& request) {
  if (request.isCancelled() || request.error()) return false;
  const int status = request.responseStatusCode();
  return status >= 200 && status < 400;
}

// ---- Sending ----

void ReportThreadViewController::sendAction(const ObjectPtr&) {
  const std::optional<std::string> title = postTitle();
  const std::optional<std::string> text = postMessage();
  if (!title || title->empty() || !text || text->empty()) {
    showAlert(kReportEmptyText);
    return;
  }
  // The question runs the main loop: the editor stays alive until it is answered.
  std::shared_ptr<Object> keep = shared_from_this();
  if (NLBaseAlert::ModeAlertTitle(std::string(kReportConfirmTitle), std::string(kReportConfirmText),
                                  std::string("取消"), std::string("继续")) == 0) {
    return;
  }
  showMBActive();
  std::weak_ptr<Object> weak = weak_from_this();
  const std::string message = *text;
  RunLoop::main().performAfter(kReportSendDelay, this, "sendmessage:", [weak, message] {
    if (auto self = std::static_pointer_cast<ReportThreadViewController>(weak.lock())) {
      self->sendmessage(message);
    }
  });
}

void ReportThreadViewController::sendmessage(const std::string& text) {
  // The editor lives until the send is over, whatever the sender does meanwhile.
  std::shared_ptr<Object> keep = shared_from_this();
  int state = kReplySendDone;
  std::optional<std::string> message = PostNewThreadHandleLogin(&state);
  std::shared_ptr<HttpRequest> request;
  if (state == kReplySendGoOn) {
    message.reset();
    request = ReportThreadMessage(text, &message, &state);
  } else {
    // No login step, or one that did not let the report go on: nothing was sent.
    message = std::string(kReportLoginFailedText);
    if (state == kReplySendDone) state = kReplySendLoginFailed;
  }
  if (isCanceled_) {
    hideMBActive();
    return;
  }
  if (request) {
    runSendRequest(request);
    const bool answered = requestSucceeded(*request);
    if (!request->isCancelled()) message = PostNewThreadHandleResult(request.get(), &state);
    dropSendRequest();
    if (isCanceled_) {
      // The user left while the request ran.
      hideMBActive();
      return;
    }
    if (!answered && state == kReplySendDone) {
      // The site never took the report, whatever the result step made of it.
      state = kReplySendNetworkError;
      message = std::string(kReportNetworkErrorText);
    }
  } else if (state == kReplySendDone) {
    // Done without a request: nothing reached the site.
    state = kReplySendInputMissing;
    message = std::string(kReportFailedText);
  } else if (!message && state == kReplySendGoOn) {
    message = std::string(kReportFailedText);
  }
  hideMBActive();

  if (state == kReplySendDone) {
    if (std::shared_ptr<ReportThreadProtocol> sender = reportDelegate()) {
      sender->ReportPostFinish(*this);
    }
    deleteCacheData();
    autoPopViewController();
    // The editor is leaving: the window's root shows the outcome.
    if (message) NLBaseAlert::SystemAlert(*message);
    return;
  }
  if (!text.empty()) UIPasteboard::generalPasteboard().setString(text);
  if (!message) message = failureText(state);
  if (message) showSendFailure(*message);
}

std::optional<std::string> ReportThreadViewController::failureText(int state) const {
  switch (state) {
    case kReplySendLoginFailed:
      return std::string(kReportLoginFailedText);
    case kReplySendInputMissing:
    case kReplySendInputMissingToo:
      return std::string(kReportFailedText);
    case kReplySendNetworkError:
      return std::string(kReportNetworkErrorText);
    case kReplySendCancelled:
      return std::nullopt;
    default:
      return std::string("举报失败!");
  }
}

void ReportThreadViewController::showSendFailure(const std::string& message) {
  showAlert(message);
}

// ---- Leaving ----

void ReportThreadViewController::backAction(const ObjectPtr&) {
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
