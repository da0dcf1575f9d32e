/*
 * Edits the text of one phrase, which the opener sets before showing the screen. The text is
 * loaded into the text view in viewWillAppear(), and save() alone carries it back into the phrase
 * and closes the screen, so leaving another way keeps the phrase as it was. Nothing here writes a
 * file; that is left to the opener.
 */
#include "screens/account/edit_com_words_view_controller.h"

#include "engine/app/settings.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_screen.h"
#include "screens/account/account_bar_buttons.h"
#include "screens/account/com_word_text.h"

namespace qimu {
namespace {

std::vector<ObjectPtr> buildEditComWordsInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Leaves 10 points on either side: a 320-point screen gives a text view 300 points wide.
  auto text = std::make_shared<UITextView>(CGRectMake(10, 10, bounds.size.width - 20, 140));
  text->setTag(EditComWordsViewController::kTextViewTag);
  text->setFont(UIFont::systemFontOfSize(16));
  text->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  root->addSubview(text);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> EditComWordsViewController::interfaceFileObjects() {
  return buildEditComWordsInterface();
}

void EditComWordsViewController::loadView() {
  BaseModalViewController::loadView();
  if (UIView* found = view()->viewWithTag(kTextViewTag)) {
    // Null when the tagged view is of another kind; the other methods therefore check mTextView_
    // before using it.
    mTextView_ = std::dynamic_pointer_cast<UITextView>(found->shared_from_this());
  }
  if (!mTextView_) qlog("The phrase editor's interface file has no text view");
}

void EditComWordsViewController::viewDidLoad() {
  BaseModalViewController::viewDidLoad();
  auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(accountPictureBarItem(
      self, "nav_btn_done.png", 36, BarPicture::Image, "save:", [](UIViewController& screen) {
        static_cast<EditComWordsViewController&>(screen).save(nullptr);
      }));
  auto settings = Settings::defaultSetting();
  view()->setBackgroundColor(settings->backgroundColor2());
  if (mTextView_) {
    mTextView_->setBackgroundColor(settings->backgroundColor2());
    mTextView_->setTextColor(settings->frontColor());
    mTextView_->traits().keyboardAppearance =
        static_cast<UIKeyboardAppearance>(settings->keyboardAppearance());
  }
}

void EditComWordsViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  if (mTextView_) mTextView_->becomeFirstResponder();
  setUpImageBackButton(*this);
  // Filled from content, while the list's rows show des; save() keeps the two equal. Without a
  // phrase the text is cleared.
  if (mTextView_) mTextView_->setText(mItem_ ? comWordText(mItem_->content) : std::nullopt);
  // A title set from outside wins; otherwise isAdd_ chooses between the adding and the editing
  // title.
  setTitle(mTitle_ ? *mTitle_ : std::string(isAdd_ ? kAddTitle : kEditTitle));
}

void EditComWordsViewController::viewDidAppear(bool animated) {
  BaseModalViewController::viewDidAppear(animated);
  // The platform makes a view first responder only once it is in a window: a pushed editor's
  // text view gets there after viewWillAppear.
  if (mTextView_ && !mTextView_->isFirstResponder()) mTextView_->becomeFirstResponder();
}

void EditComWordsViewController::viewDidDisappear(bool animated) {
  BaseModalViewController::viewDidDisappear(animated);
  // Gives up the focus so that the keyboard does not outlast the editor.
  if (mTextView_) mTextView_->resignFirstResponder();
}

std::string EditComWordsViewController::editTextString() const {
  return mTextView_ ? mTextView_->text() : std::string();
}

// Both fields get the same text, or the list and a reopened editor would show different versions.
// The phrase is changed before the pop, since the opener stores it on being told of the closing.
// Without a phrase the screen just closes.
void EditComWordsViewController::save(const ObjectPtr&) {
  if (mItem_) {
    const std::string text = editTextString();
    mItem_->des = Value(text);
    mItem_->content = Value(text);
  }
  popViewControllerAnimated(true, true);
}

}  // namespace qimu
