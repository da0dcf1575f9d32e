// The editor's drafts, leaving and sending.
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_text_view_controller.h"

namespace qimu {

namespace {

// The keys of a picture in a draft.
constexpr char kDraftImageLocalPath[] = "mImageLocalPath";
constexpr char kDraftImageServerURL[] = "mImageServerURL";

// Each picture becomes a dictionary holding just the fields that are set, so a key's absence later
// reads back as an unset optional. Null pictures are dropped; one with neither field leaves an
// empty dictionary, which imagesOfDraft discards.
Value draftOfImages(const std::vector<std::shared_ptr<BBSPostImage>>& images) {
  Array list;
  for (const auto& image : images) {
    if (!image) continue;
    Dictionary entry;
    if (image->mImageLocalPath) entry.set(kDraftImageLocalPath, *image->mImageLocalPath);
    if (image->mImageServerURL) entry.set(kDraftImageServerURL, *image->mImageServerURL);
    list.push_back(Value(std::move(entry)));
  }
  return Value(std::move(list));
}

// Reads back what draftOfImages wrote and tolerates stored data of another shape: an element that
// is not a dictionary is skipped, and a value that is not a string leaves its field unset.
std::vector<std::shared_ptr<BBSPostImage>> imagesOfDraft(const Array& list) {
  std::vector<std::shared_ptr<BBSPostImage>> images;
  for (const Value& value : list) {
    const Dictionary* entry = value.dictionary();
    if (!entry) continue;
    auto image = std::make_shared<BBSPostImage>();
    if (const std::string* path = entry->get(kDraftImageLocalPath).string()) {
      image->mImageLocalPath = *path;
    }
    if (const std::string* address = entry->get(kDraftImageServerURL).string()) {
      image->mImageServerURL = *address;
    }
    // An entry that gave neither field is dropped, so the restored list can be shorter than the
    // stored one.
    if (!image->mImageLocalPath && !image->mImageServerURL) continue;
    images.push_back(std::move(image));
  }
  return images;
}

// 1 and 2 pick the black styles; 0, 3 or a negative number from the settings falls back to
// Default.
UIActionSheetStyle sheetStyleOfSetting(int style) {
  switch (style) {
    case 1:
      return UIActionSheetStyle::BlackOpaque;
    case 2:
      return UIActionSheetStyle::BlackTranslucent;
    default:
      return UIActionSheetStyle::Default;
  }
}

}  // namespace

// ---- Drafts ----

std::string ReplyTextViewController::cacheKeyFor(const std::string& field) const {
  // className() is virtual, so every editor class that overrides it keeps its own draft: a
  // report's title lies under "_global_ReportThreadViewController_postTitle_post_cache_". The key
  // names no thread, so editors of one class share one draft. A renamed class or field no longer
  // finds the drafts saved before.
  return "_global_" + className() + "_" + field + "_post_cache_";
}

// Content counts only when its cache hook is on, and one non-empty piece is enough to make the
// draft worth asking about.
bool ReplyTextViewController::needSaveCacheData() {
  if (cacheTitle()) {
    std::optional<std::string> title = postTitle();
    if (title && !title->empty()) return true;
  }
  if (cacheInitContent()) {
    // The two texts are joined only to test for emptiness, so text kept in initContent_ counts
    // even while there is no text view.
    const std::string text = initContent_.value_or(std::string()) +
                             (textView() ? textView()->text() : std::string());
    if (!text.empty()) return true;
  }
  return cachePostImages() && !mBBSPostImages_.empty();
}

// Title and text are filled in only while unset, so values handed to the editor beforehand win
// over the draft. An editor that copies initContent_ into its field when the row is created needs
// this call to come first.
void ReplyTextViewController::loadCacheData() {
  UserDefaults& defaults = UserDefaults::standard();
  if (cacheTitle() && !postTitle_) {
    const Value value = defaults.objectForKey(cacheKeyFor("postTitle"));
    if (const std::string* title = value.string()) postTitle_ = *title;
  }
  if (cacheInitContent() && !initContent_) {
    const Value value = defaults.objectForKey(cacheKeyFor("initContent"));
    if (const std::string* text = value.string()) initContent_ = *text;
  }
  // Pictures have no such guard: a stored array, even an empty one, replaces the current list,
  // while a missing or foreign value leaves the list alone.
  if (cachePostImages()) {
    const Value value = defaults.objectForKey(cacheKeyFor("mBBSPostImages"));
    if (const Array* list = value.array()) mBBSPostImages_ = imagesOfDraft(*list);
  }
}

void ReplyTextViewController::saveCacheData() {
  UserDefaults& defaults = UserDefaults::standard();
  if (cacheTitle()) {
    std::optional<std::string> title = postTitle();
    // An unset title is stored as an empty Value, so it overwrites an older title instead of
    // leaving that one to return.
    defaults.setObject(title ? Value(*title) : Value(), cacheKeyFor("postTitle"));
  }
  if (cacheInitContent()) {
    // The field's current text goes into initContent_ first, so the member and the stored draft
    // agree. Without a text view the text already held there is what gets stored.
    if (std::shared_ptr<UITextView> field = textView()) initContent_ = field->text();
    defaults.setObject(initContent_ ? Value(*initContent_) : Value(), cacheKeyFor("initContent"));
  }
  // Written even when the list is empty; otherwise pictures removed since the last save would come
  // back with the draft.
  if (cachePostImages()) defaults.setObject(draftOfImages(mBBSPostImages_), cacheKeyFor("mBBSPostImages"));
  defaults.synchronize();
}

// Clears the stored keys only. postTitle_, initContent_ and mBBSPostImages_ keep their values, so
// a saveCacheData after this would store them again.
void ReplyTextViewController::deleteCacheData() {
  UserDefaults& defaults = UserDefaults::standard();
  if (cacheTitle()) defaults.removeObjectForKey(cacheKeyFor("postTitle"));
  if (cacheInitContent()) defaults.removeObjectForKey(cacheKeyFor("initContent"));
  if (cachePostImages()) defaults.removeObjectForKey(cacheKeyFor("mBBSPostImages"));
  defaults.synchronize();
}

// Returns true when the user chose to stay, and callers must then stop leaving. With nothing worth
// saving it returns false without asking.
bool ReplyTextViewController::exitCancelAtSaveCacheData() {
  if (!needSaveCacheData()) return false;
  // The question runs the main loop: the editor stays alive until it is answered.
  std::shared_ptr<Object> keep = shared_from_this();
  const long answer = NLBaseAlert::ActionSheet(
      sheetStyleOfSetting(Settings::defaultSetting()->actionSheetStyle()), std::string(),
      std::string("取消"), std::string("删除草稿"), view(),
      std::vector<std::string>{"存储草稿"});
  // Button 0 is "删除草稿" and 1 is "存储草稿"; both let the editor close. Any other answer, such as "取消",
  // keeps the editor open but still stores the draft.
  switch (answer) {
    case 0:
      deleteCacheData();
      return false;
    case 1:
      saveCacheData();
      return false;
    default:
      saveCacheData();
      return true;
  }
}

// ---- Leaving ----

void ReplyTextViewController::backAction(const ObjectPtr&) {
  if (exitCancelAtSaveCacheData()) return;
  leaveEditor();
}

// Asks nothing about the draft, so callers settle that first through exitCancelAtSaveCacheData.
// The sender hears of the cancel before the request is stopped and the screen closes.
void ReplyTextViewController::leaveEditor() {
  if (std::shared_ptr<ReplyTextThreadProtocal> sender = delegate()) sender->ReplyPostCancel(*this);
  // mReplyRequest_ is set only while sendmessage has a request under way. Cancelling it makes
  // sendmessage skip the result step, and the Cancelled outcome has no failure text of its own.
  if (mReplyRequest_ && mReplyRequest_->isExecuting()) mReplyRequest_->cancel();
  hideMBActive();
  autoPopViewController();
}

// Asks about the draft as backAction does, then just pops one screen, without calling the sender
// or touching a request.
void ReplyTextViewController::popCurrentViewController() {
  if (exitCancelAtSaveCacheData()) return;
  if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

// The first way that applies closes the editor: through dissDelegate, through the navigation
// controller, or by itself. The navigation controller is dismissed here, not popped; a subclass
// that is pushed overrides this.
void ReplyTextViewController::autoPopViewController() {
  if (dissDelegate()) {
    ZCDismissModalViewControllerAnimated(true);
    return;
  }
  if (UINavigationController* navigation = navigationController()) {
    navigation->dismissViewControllerAnimated(true);
    return;
  }
  dismissViewControllerAnimated(true);
}

// ---- Sending ----

void ReplyTextViewController::sendAction(const ObjectPtr&) {
  // A missing or empty text stops here, before the activity indicator appears or a request is
  // built.
  const std::optional<std::string> text = postMessage();
  if (!text || text->empty()) {
    showAlert("回复内容不能为空");
    return;
  }
  startSend(*text);
}

// Allows one fresh resend for a verification code per send. The 0.1 s delay returns control to the
// main loop, so the indicator can be drawn before the synchronous request starts.
void ReplyTextViewController::startSend(const std::string& text) {
  resentForCode_ = false;
  showMBActive();
  // The pending send holds the editor weakly: if it is gone when the delay ends, nothing is sent.
  // The text is captured by copy because the caller's string may no longer exist by then.
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(0.1, this, "sendmessage:", [weak, text] {
    if (auto self = std::static_pointer_cast<ReplyTextViewController>(weak.lock())) {
      self->sendmessage(text);
    }
  });
}

void ReplyTextViewController::runSendRequest(const std::shared_ptr<HttpRequest>& request) {
  // Stored before the start, since leaveEditor can cancel only the request it finds here;
  // sendmessage clears it after the result step.
  mReplyRequest_ = request;
  request->setTimeOutSeconds(60);
  setRequestCurrentUserAgent(*request);
  request->startSynchronous();
}

bool ReplyTextViewController::requestAnswered(const HttpRequest& request) {
  if (request.isCancelled() || request.error()) return false;
  const int status = request.responseStatusCode();
  // 200 to 399 counts as an answer, so a 302 passes while 404 and 500 do not. A cancelled or
  // failed request never gets as far as its status.
  return status >= 200 && status < 400;
}

void ReplyTextViewController::sendmessage(const std::string& text) {
  // The editor lives until the send is over, whatever the sender does meanwhile.
  std::shared_ptr<Object> keep = shared_from_this();
  SendStep step;
  if (std::optional<SendStep> login = sendLoginStep()) {
    step = std::move(*login);
    // A login step cannot end a send: anything but GoOn is a failed login.
    if (step.outcome == SendOutcome::Done) step.outcome = SendOutcome::LoginFailed;
    // Only a missing message is filled in. As finishSend prefers the step's message, this text
    // takes the place of sendTexts().loginFailed for a login step that failed.
    if (step.outcome != SendOutcome::GoOn && !step.message) step.message = std::string("登录失败");
  }
  // The request step runs once: one that gives no request and says nothing more ends the
  // send with the editor's "cannot send" text.
  if (step.outcome == SendOutcome::GoOn) step = sendRequestStep(text);
  // Leaving during the login or request step ends here with nothing sent. An abandoned send
  // bypasses finishSend: no message, no pasteboard, and the draft stays as it is.
  if (sendAbandoned()) {
    hideMBActive();
    return;
  }
  // The request is moved out of step because step is overwritten below while the request is still
  // in use.
  if (std::shared_ptr<HttpRequest> request = std::move(step.request)) {
    runSendRequest(request);
    // Judged before the result step, which receives the request by non-const reference.
    const bool answered = requestAnswered(*request);
    // The result step also runs for a request that failed, so a sender must cope with an error or
    // a bad status. Only a cancelled request skips it.
    step = request->isCancelled() ? SendStep{SendOutcome::Cancelled} : sendResultStep(*request);
    mReplyRequest_.reset();
    if (sendAbandoned()) {
      hideMBActive();
      return;
    }
    // Example: a status of 500 with Done becomes NetworkError and loses the step's message, so the
    // draft survives. The same 500 with Refused keeps both its outcome and its message.
    if (!answered && step.outcome == SendOutcome::Done) {
      // The site never took the post, whatever the result step made of it.
      step = SendStep{SendOutcome::NetworkError};
    }
  } else if (step.outcome == SendOutcome::Done || step.outcome == SendOutcome::GoOn) {
    // Nothing reached the site.
    step.outcome = SendOutcome::InputMissing;
  }
  hideMBActive();

  // resentForCode_ is tested before sendAgainForCode(), so the sender is asked for a code at most
  // once per startSend. A second NeedsVerifyCode goes on to finishSend.
  if (step.outcome == SendOutcome::NeedsVerifyCode && !resentForCode_ && sendAgainForCode()) {
    // One more send for the code, never a loop of them.
    resentForCode_ = true;
    // Runs the login and request steps again with the same text, so the new request can carry the
    // code; the flag keeps this recursion one level deep.
    sendmessage(text);
    return;
  }
  finishSend(text, std::move(step));
}

void ReplyTextViewController::finishSend(const std::string& text, SendStep step) {
  const bool asAlert = showsSendOutcomeAsAlert();
  if (step.outcome == SendOutcome::Done) {
    // The sender hears of the success first, then the draft goes, and the editor closes without
    // the draft question.
    sendFinished();
    deleteCacheData();
    autoPopViewController();
    if (!step.message) return;
    // The editor is leaving: the window's root shows an alert.
    if (asAlert) {
      NLBaseAlert::SystemAlert(*step.message);
    } else {
      showStatusBarMessage(Value(*step.message));
    }
    return;
  }
  // Every outcome but Done lands here, Cancelled included, and the text replaces what the
  // pasteboard held. The editor and any stored draft are left alone.
  if (!text.empty()) UIPasteboard::generalPasteboard().setString(text);
  // The step's own message wins over the general text for its outcome. With neither, as for a
  // plain Cancelled, the send ends silently.
  const std::optional<std::string> message = step.message ? step.message : failureText(step.outcome);
  if (!message) return;
  if (asAlert) {
    showAlert(*message);
  } else {
    showStatusBarMessage(Value(*message));
  }
}

const ReplyTextViewController::SendTexts& ReplyTextViewController::sendTexts() const {
  // A null slot means no message: failureText turns it into nullopt. Static storage keeps the
  // returned reference valid after the call.
  static constexpr SendTexts kReplyTexts{"登录失败", "不能回复", "网络错误",
                                         "帖子不能回复", nullptr, "失败!"};
  return kReplyTexts;
}

// Refused and Done keep the starting text, `other`. GoOn shares inputMissing, since a send that
// ends there got no further decision.
std::optional<std::string> ReplyTextViewController::failureText(SendOutcome outcome) const {
  const SendTexts& texts = sendTexts();
  const char* text = texts.other;
  switch (outcome) {
    case SendOutcome::LoginFailed:
      text = texts.loginFailed;
      break;
    case SendOutcome::GoOn:
    case SendOutcome::InputMissing:
      text = texts.inputMissing;
      break;
    case SendOutcome::NetworkError:
      text = texts.networkError;
      break;
    case SendOutcome::Cancelled:
      text = nullptr;
      break;
    case SendOutcome::CannotReply:
      text = texts.cannotReply;
      break;
    case SendOutcome::NeedsVerifyCode:
      text = texts.needsVerifyCode;
      break;
    case SendOutcome::Done:
    case SendOutcome::Refused:
      break;
  }
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// ---- The reply's sender ----

std::optional<SendStep> ReplyTextViewController::sendLoginStep() {
  // The local pointer keeps the sender alive through the call, as in the other steps below.
  // Without a sender there is no login step, and sendmessage decides from its default step.
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  return sender ? sender->ReplyPostWithHandleLogin(*this) : std::nullopt;
}

std::optional<bool> ReplyTextViewController::sendInsertImageStep(
    const std::shared_ptr<BBSPostImage>& image) {
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  return sender ? sender->ReplyPostInsertImage(*this, image) : std::nullopt;
}

SendStep ReplyTextViewController::sendRequestStep(const std::string& text) {
  // Without a sender the step carries no request, so nothing is sent.
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  return sender ? sender->ReplyPostRequestMessage(*this, text) : SendStep{};
}

SendStep ReplyTextViewController::sendResultStep(HttpRequest& request) {
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  // With the sender gone, even an answered request ends as Refused, so the draft is kept.
  return sender ? sender->ReplyPostHandleResult(*this, request) : SendStep{SendOutcome::Refused};
}

void ReplyTextViewController::sendFinished() {
  if (std::shared_ptr<ReplyTextThreadProtocal> sender = delegate()) sender->ReplyPostFinish(*this);
}

bool ReplyTextViewController::sendAgainForCode() {
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  return sender && sender->getVerifyCode(*this);
}

}  // namespace qimu

namespace qimu {

// The editor stays on screen after this alert, so it can present it itself, unlike the success
// message in finishSend.
void ReplyTextViewController::showAlert(const std::string& message) {
  NLBaseAlert::SystemAlert(std::string(), message,
                           std::static_pointer_cast<UIViewController>(shared_from_this()));
}

}  // namespace qimu
