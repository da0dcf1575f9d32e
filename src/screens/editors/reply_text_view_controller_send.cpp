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
    if (!image->mImageLocalPath && !image->mImageServerURL) continue;
    images.push_back(std::move(image));
  }
  return images;
}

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
  return "_global_" + className() + "_" + field + "_post_cache_";
}

bool ReplyTextViewController::needSaveCacheData() {
  if (cacheTitle()) {
    std::optional<std::string> title = postTitle();
    if (title && !title->empty()) return true;
  }
  if (cacheInitContent()) {
    const std::string text = initContent_.value_or(std::string()) +
                             (textView() ? textView()->text() : std::string());
    if (!text.empty()) return true;
  }
  return cachePostImages() && !mBBSPostImages_.empty();
}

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
  if (cachePostImages()) {
    const Value value = defaults.objectForKey(cacheKeyFor("mBBSPostImages"));
    if (const Array* list = value.array()) mBBSPostImages_ = imagesOfDraft(*list);
  }
}

void ReplyTextViewController::saveCacheData() {
  UserDefaults& defaults = UserDefaults::standard();
  if (cacheTitle()) {
    std::optional<std::string> title = postTitle();
    defaults.setObject(title ? Value(*title) : Value(), cacheKeyFor("postTitle"));
  }
  if (cacheInitContent()) {
    if (std::shared_ptr<UITextView> field = textView()) initContent_ = field->text();
    defaults.setObject(initContent_ ? Value(*initContent_) : Value(), cacheKeyFor("initContent"));
  }
  if (cachePostImages()) defaults.setObject(draftOfImages(mBBSPostImages_), cacheKeyFor("mBBSPostImages"));
  defaults.synchronize();
}

void ReplyTextViewController::deleteCacheData() {
  UserDefaults& defaults = UserDefaults::standard();
  if (cacheTitle()) defaults.removeObjectForKey(cacheKeyFor("postTitle"));
  if (cacheInitContent()) defaults.removeObjectForKey(cacheKeyFor("initContent"));
  if (cachePostImages()) defaults.removeObjectForKey(cacheKeyFor("mBBSPostImages"));
  defaults.synchronize();
}

bool ReplyTextViewController::exitCancelAtSaveCacheData() {
  if (!needSaveCacheData()) return false;
  // The question runs the main loop: the editor stays alive until it is answered.
  std::shared_ptr<Object> keep = shared_from_this();
  const long answer = NLBaseAlert::ActionSheet(
      sheetStyleOfSetting(Settings::defaultSetting()->actionSheetStyle()), std::string(),
      std::string("取消"), std::string("删除草稿"), view(),
      std::vector<std::string>{"存储草稿"});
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

void ReplyTextViewController::leaveEditor() {
  if (std::shared_ptr<ReplyTextThreadProtocal> sender = delegate()) sender->ReplyPostCancel(*this);
  if (mReplyRequest_ && mReplyRequest_->isExecuting()) mReplyRequest_->cancel();
  hideMBActive();
  autoPopViewController();
}

void ReplyTextViewController::popCurrentViewController() {
  if (exitCancelAtSaveCacheData()) return;
  if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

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
  const std::optional<std::string> text = postMessage();
  if (!text || text->empty()) {
    showAlert("回复内容不能为空");
    return;
  }
  resentForCode_ = false;
  showMBActive();
  // The overlay is drawn before the send holds up the main thread.
  std::weak_ptr<Object> weak = weak_from_this();
  const std::string message = *text;
  RunLoop::main().performAfter(0.1, this, "sendmessage:", [weak, message] {
    if (auto self = std::static_pointer_cast<ReplyTextViewController>(weak.lock())) {
      self->sendmessage(message);
    }
  });
}

void ReplyTextViewController::runSendRequest(const std::shared_ptr<HttpRequest>& request) {
  mReplyRequest_ = request;
  request->setTimeOutSeconds(60);
  setRequestCurrentUserAgent(*request);
  request->startSynchronous();
}

void ReplyTextViewController::sendmessage(const std::string& text) {
  // The editor lives until the send is over, whatever the sender does meanwhile.
  std::shared_ptr<Object> keep = shared_from_this();
  std::shared_ptr<ReplyTextThreadProtocal> sender = delegate();
  int state = kReplySendGoOn;
  std::optional<std::string> message;
  std::shared_ptr<HttpRequest> request;
  if (sender) request = sender->postReplyContentToServer(text, &state);
  if (!request && sender && sender->respondsToReplyPostWithHandleLogin()) {
    message = sender->ReplyPost(*this, &state);
    if (!message && state != kReplySendGoOn) message = std::string("登录失败");
  }
  // The request step runs once: a sender that gives no request and leaves the state at 1
  // ends the send with "不能回复".
  if (state == kReplySendGoOn) {
    message.reset();
    request = sender ? sender->ReplyPost(*this, std::optional<std::string>(text), &message, &state)
                     : nullptr;
  }
  if (request) {
    runSendRequest(request);
    if (sender) message = sender->ReplyPost(*this, request.get(), &state);
    mReplyRequest_.reset();
  } else if (!message && state == kReplySendGoOn) {
    message = std::string("不能回复");
  }
  hideMBActive();

  if (state == kReplySendNeedsVerifyCode) {
    // One more send for the code, never a loop of them.
    if (sender && !resentForCode_ && sender->getVerifyCode(*this)) {
      resentForCode_ = true;
      sendmessage(text);
    }
    return;
  }
  if (state == kReplySendDone) {
    if (sender) sender->ReplyPostFinish(*this);
    deleteCacheData();
    autoPopViewController();
    if (message) showStatusBarMessage(Value(*message));
    return;
  }
  if (!text.empty()) UIPasteboard::generalPasteboard().setString(text);
  if (!message) message = failureText(state);
  if (message) showSendFailure(*message);
}

std::optional<std::string> ReplyTextViewController::failureText(int state) const {
  switch (state) {
    case kReplySendLoginFailed:
      return std::string("登录失败");
    case kReplySendInputMissing:
    case kReplySendInputMissingToo:
      return std::string("不能回复");
    case kReplySendNetworkError:
      return std::string("网络错误");
    case kReplySendCancelled:
      return std::nullopt;
    case kReplySendCannotReply:
      return std::string("帖子不能回复");
    default:
      return std::string("失败!");
  }
}

void ReplyTextViewController::showSendFailure(const std::string& message) {
  showStatusBarMessage(Value(message));
}

}  // namespace qimu

namespace qimu {

void ReplyTextViewController::showAlert(const std::string& message) {
  NLBaseAlert::SystemAlert(std::string(), message,
                           std::static_pointer_cast<UIViewController>(shared_from_this()));
}

}  // namespace qimu
