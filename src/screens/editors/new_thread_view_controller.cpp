/*
 * Runs the new-topic editor on top of ReplyTextViewController, which owns the table, the draft and
 * the order of the send. Control comes in through the bar buttons, the table's title row and the
 * base class's life cycle. The title exists twice: live in the row's text field, and stored when
 * the field ends editing; postTitle joins the two. sendAction checks title and text and then calls
 * startSend. The step methods at the end pass each stage to the weakly held sender and give a
 * fallback answer when it has gone.
 */
#include "screens/editors/new_thread_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_navigation_controller.h"
#include "screens/editors/reply_text_cell.h"

namespace qimu {

NewThreadViewController::~NewThreadViewController() { mPostDelegate_.reset(); }

// ---- Hooks and title ----

std::shared_ptr<UIBarButtonItem> NewThreadViewController::rightSendBtn() {
  // The image is chosen once, when the button is built, so a later change of the night setting
  // does not reach a button that already exists.
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 0, 40, 40));
  button->setImage(
      imageNamed(Settings::defaultSetting()->night() ? "nav_btn_sent_nt.png" : "nav_btn_sent.png"),
      UIControlStateNormal);
  // The button hangs on this controller's own navigation item. A strong capture in its action
  // would close a cycle and keep the controller alive, so the action holds a weak pointer and does
  // nothing once the controller is gone.
  std::weak_ptr<NewThreadViewController> weak =
      std::static_pointer_cast<NewThreadViewController>(shared_from_this());
  button->addTarget(TargetAction(weak, "sendAction:",
                                 [weak](const ObjectPtr& sender) {
                                   if (auto self = weak.lock()) self->sendAction(sender);
                                 }),
                    UIControlEventTouchUpInside);
  return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<PostTitleCell> NewThreadViewController::postTitleTextCellFromTableView() {
  // The cast gives null when the table has no row 0 to hand out, when the two upper rows are
  // hidden, or when the row is another cell type. Callers must test the result. A successful
  // lookup also refreshes the cell's background, so even titleCellFirstResponder and postTitle
  // have that side effect.
  auto cell = std::dynamic_pointer_cast<PostTitleCell>(replayTitleTextCellFromTableView());
  if (cell) cell->updateBackground();
  return cell;
}

bool NewThreadViewController::titleCellFirstResponder() {
  std::shared_ptr<PostTitleCell> cell = postTitleTextCellFromTableView();
  return cell && cell->rowIsFirstResponder();
}

std::optional<std::string> NewThreadViewController::postTitle() {
  // The field as the user sees it first: a title edited and sent while its field still has
  // the keyboard is the one sent.
  std::shared_ptr<PostTitleCell> cell = postTitleTextCellFromTableView();
  std::optional<std::string> typed = cell ? cell->textString() : std::nullopt;
  // An empty field does not count as a title here: with "" in the field and "Hello" stored, the
  // answer is "Hello". With nothing stored either, the field's own value comes back, which may be
  // an empty string or nothing, so callers have to test for both.
  if (typed && !typed->empty()) return typed;
  const std::optional<std::string>& stored = storedPostTitle();
  if (stored && !stored->empty()) return stored;
  return typed;
}

void NewThreadViewController::customTitle() { setTitle(std::string("发表新帖")); }

// ---- Life cycle ----

void NewThreadViewController::viewDidLoad() {
  customTitle();
  ReplyTextViewController::viewDidLoad();
  navigationItem()->setLeftBarButtonItem(leftBackBtn());
  navigationItem()->setRightBarButtonItem(rightSendBtn());
  // The reload waits 0.1 seconds, so it runs after this method has returned. The weak pointer
  // covers a controller that is destroyed in the meantime. Both hooks do nothing in this class; a
  // subclass turns the reload on by overriding them.
  if (needReloadTopicList()) {
    std::weak_ptr<Object> weak = weak_from_this();
    RunLoop::main().performAfter(0.1, this, "reloadTopicList", [weak] {
      if (auto self = std::static_pointer_cast<NewThreadViewController>(weak.lock())) {
        self->reloadTopicList();
      }
    });
  }
  // This has to follow the base viewDidLoad, which gives the root view backgroundColor. Set
  // earlier, backgroundColor2 would be overwritten there.
  const UIColor& background = Settings::defaultSetting()->backgroundColor2();
  view()->setBackgroundColor(background);
  mTableView()->setBackgroundColor(background);
}

void NewThreadViewController::viewWillAppear(bool animated) {
  ReplyTextViewController::viewWillAppear(animated);
  setUpImageBackButton(*this);
}

void NewThreadViewController::showDefaultKeyBoard() {
  std::weak_ptr<Object> weak = weak_from_this();
  // The base viewDidAppear calls this hook. The zero delay moves the work to a later run loop
  // turn, and the title cell is looked up then, not now; without a title cell no keyboard is
  // requested.
  RunLoop::main().performAfter(0, this, "showTitleKeyBoard", [weak] {
    auto self = std::static_pointer_cast<NewThreadViewController>(weak.lock());
    if (!self) return;
    if (auto title = self->postTitleTextCellFromTableView()) title->showKeyBoard();
  });
}

// ---- Rows ----

UITableViewCellPtr NewThreadViewController::configureTitleCell(UITableView& tableView) {
  // A cell is taken from the reuse queue first and built only when there is none. A null return
  // means that the interface file could not be loaded.
  auto cell = std::dynamic_pointer_cast<PostTitleCell>(
      tableView.dequeueReusableCellWithIdentifier("PostTitleCell"));
  if (!cell) {
    cell = Utility::loadNib<PostTitleCell>("PostTitleCell");
    if (!cell) {
      qlog("The composer's title row has no interface file");
      return nullptr;
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // Text, tag and delegate are set once, on a new cell. Writing the stored title on reuse would
    // replace what the user has typed since the field last ended editing.
    if (const auto& field = cell->mTextFiled()) {
      field->setText(storedPostTitle());
      field->setTag(kTitleFieldTag);
      field->setDelegate(std::weak_ptr<UITextFieldDelegate>(
          std::static_pointer_cast<NewThreadViewController>(shared_from_this())));
    }
  }
  // This runs for new and reused cells alike, so the settings' keyboard takes the place of the
  // Dark one from PostTitleCell::awakeFromNib.
  if (const auto& field = cell->mTextFiled()) {
    field->setKeyboardAppearance(
        static_cast<UIKeyboardAppearance>(Settings::defaultSetting()->keyboardAppearance()));
  }
  cell->updateBackground();
  return cell;
}

bool NewThreadViewController::textFieldShouldEndEditing(UITextField& textField) {
  // The tag tells the title field from other text fields that may share this delegate. The title
  // is stored at this moment, not on each keystroke, which is why postTitle looks at the live
  // field first.
  if (textField.tag() == kTitleFieldTag) setPostTitle(textField.text());
  return true;
}

// ---- Leaving ----

void NewThreadViewController::backAction(const ObjectPtr&) {
  // A true answer ends the call here: the sender hears of no cancel and the editor is not left by
  // this call.
  if (exitCancelAtSaveCacheData()) return;
  // The sender is told before leaveEditor, while the editor it receives is still in place.
  if (std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate()) {
    sender->PostNewThreadCancel(*this);
  }
  // The draft question was answered above: it is not asked a second time.
  leaveEditor();
}

void NewThreadViewController::popCurrentViewController() {
  if (exitCancelAtSaveCacheData()) return;
  autoPopViewController();
}

void NewThreadViewController::autoPopViewController() {
  // The ways out are tried in order. A dismiss delegate comes first, then the navigation stack:
  // with two or more controllers this one is popped, and with one there is nothing to pop back to,
  // so the whole navigation controller is dismissed. Without a navigation controller the editor
  // dismisses itself.
  if (dissDelegate()) {
    ZCDismissModalViewControllerAnimated(true);
    return;
  }
  if (UINavigationController* navigation = navigationController()) {
    if (navigation->viewControllers().size() > 1) {
      navigation->popViewControllerAnimated(true);
    } else {
      navigation->dismissViewControllerAnimated(true);
    }
    return;
  }
  dismissViewControllerAnimated(true);
}

// ---- Sending ----

void NewThreadViewController::sendAction(const ObjectPtr&) {
  // Both values are read before either check, and the title is checked first, so a wholly empty
  // form shows the title alert alone. The checks test for emptiness without trimming: a single
  // space passes. Just the text goes to startSend; the sender receives the editor itself in its
  // steps.
  const std::optional<std::string> text = postMessage();
  const std::optional<std::string> title = postTitle();
  if (!title || title->empty()) {
    showAlert("标题不能为空");
    return;
  }
  if (!text || text->empty()) {
    showAlert("内容不能为空");
    return;
  }
  startSend(*text);
}

const ReplyTextViewController::SendTexts& NewThreadViewController::sendTexts() const {
  // The static storage keeps the returned reference valid after the call. The fifth entry is null,
  // so code that reads these texts must allow for a missing one.
  static constexpr SendTexts kComposerTexts{"登录失败", "不能发帖", "网络错误",
                                            "失败!",    nullptr,    "失败!"};
  return kComposerTexts;
}

// ---- The new-topic sender's steps ----

std::optional<SendStep> NewThreadViewController::sendLoginStep() {
  // The locked pointer keeps the sender alive for the whole call. Without a sender the answer is
  // nothing, the same as from a sender that leaves PostNewThreadWithHandleLogin at its default
  // body.
  std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate();
  return sender ? sender->PostNewThreadWithHandleLogin(*this) : std::nullopt;
}

std::optional<bool> NewThreadViewController::sendInsertImageStep(
    const std::shared_ptr<BBSPostImage>& image) {
  std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate();
  return sender ? sender->PostNewThreadInsertImage(*this, image) : std::nullopt;
}

SendStep NewThreadViewController::sendRequestStep(const std::string& text) {
  std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate();
  // A missing sender yields a default-built SendStep, since this step has no empty answer to give.
  return sender ? sender->PostNewThreadRequestMessage(*this, text) : SendStep{};
}

SendStep NewThreadViewController::sendResultStep(HttpRequest& request) {
  std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate();
  // An answer that arrives after the sender has gone counts as Refused, because nobody is left to
  // read it.
  return sender ? sender->PostNewThreadHandleResult(*this, request)
                : SendStep{SendOutcome::Refused};
}

void NewThreadViewController::sendFinished() {
  if (std::shared_ptr<PostNewThreadProtocal> sender = mPostDelegate()) {
    sender->PostNewThreadFinish(*this);
  }
}

}  // namespace qimu
