// The editor's keyboard bar, the smiley and phrase panels that take the keyboard's place, and
// the pictures.
#include <cstdio>

#include "common/app/utility.h"
#include "kit/kw_image_picker_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_text_view_controller.h"

namespace qimu {

namespace {

// Both the slide in and the slide out of a panel run under this one name.
constexpr char kPanelAnimation[] = "reflush upview animation";

}  // namespace

// ---- The bar ----

UIViewPtr ReplyTextViewController::keyBoardTopView() {
  // The keyboard item does not count here: with the three inputs off, as this class's own hooks
  // leave them, there is no bar at all.
  if (!enableCameraInput() && !enableWordInput() && !enableSmailInput()) return nullptr;
  auto bar = Utility::loadNib<KWKeyboardExView>(KWKeyboardExView::kInterfaceFile);
  if (!bar) {
    qlog("The keyboard bar has no interface file");
    return nullptr;
  }
  // The bar gets a weak reference, so it does not keep the editor alive. shared_from_this() needs
  // the editor to be owned by a shared_ptr by the time the bar is built.
  bar->setActionDelegate(std::weak_ptr<KWKeyboardExViewActionDelegate>(
      std::static_pointer_cast<ReplyTextViewController>(shared_from_this())));
  std::vector<std::shared_ptr<UIButton>> items;
  // The position handed to the bar is the item count before the push, so positions run from 0
  // without gaps. With pictures off and the other two on, phrases get 0, smilies 1 and the
  // keyboard 2. Because positions shift with the hooks, the tag is what identifies an item later.
  auto add = [&](const char* image, long tag) {
    auto item = bar->buttomItemNormalImage(imageNamed(image), static_cast<long>(items.size()), false);
    item->setTag(tag);
    items.push_back(std::move(item));
  };
  if (enableCameraInput()) add("key_img_photo.png", kCameraItemTag);
  if (enableWordInput()) add("key_img_word.png", kWordItemTag);
  if (enableSmailInput()) add("key_img_emotion.png", kSmileItemTag);
  add("key_img_keyboard.png", kKeyboardItemTag);
  bar->addCustomItem(items);
  return bar;
}

// `index` is a position in the bar's item list, not a tag; the tag is looked up from it.
void ReplyTextViewController::KWKeyboardExViewActionIndex(KWKeyboardExView& bar, long index) {
  // The panels write into the text row, so the bar does nothing while a title field is being
  // edited.
  if (titleCellFirstResponder()) return;
  const auto& items = bar.mItemList();
  if (index < 0 || index >= static_cast<long>(items.size())) return;
  switch (items[static_cast<size_t>(index)]->tag()) {
    case kWordItemTag:
      // The other panel leaves first, since both occupy the same place under the bar.
      // hideAllKeyboard only queues its work, so the bar's frame is read and the panel placed
      // before the keyboard starts to go.
      removeSmailView();
      showWordView(bar.frame());
      hideAllKeyboard();
      break;
    case kSmileItemTag:
      removeWordsView();
      showSmailView(bar.frame());
      hideAllKeyboard();
      break;
    case kCameraItemTag:
      showCamera();
      break;
    // The keyboard item lands here, as does an item with any other tag: both panels go and the
    // text row takes the keyboard back.
    default:
      removeSmailView();
      removeWordsView();
      showKeyBoard();
      break;
  }
}

// ---- The panels ----

void ReplyTextViewController::showWordView(const CGRect& barFrame) {
  // The panel is loaded on first use and then reused. A failed load leaves the member null, so the
  // next tap tries again.
  if (!mWordsView_) {
    mWordsView_ = Utility::loadNib<KWWordsView>("KWWordsView");
    if (!mWordsView_) {
      qlog("The phrase panel has no interface file");
      return;
    }
    mWordsView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                     UIViewAutoresizingFlexibleRightMargin |
                                     UIViewAutoresizingFlexibleTopMargin);
    mWordsView_->update();
  }
  // A second tap while the panel is up changes nothing and does not restart the slide.
  if (mWordsView_->superview()) return;
  // Set at each showing, because removeWordsView clears it.
  mWordsView_->setDelegate(std::weak_ptr<KWWordsViewInputDelegate>(
      std::static_pointer_cast<ReplyTextViewController>(shared_from_this())));
  placePanel(mWordsView_, barFrame);
}

void ReplyTextViewController::showSmailView(const CGRect& barFrame) {
  if (!mSView_) {
    mSView_ = Utility::loadNib<SmiliesView>("SmiliesView");
    if (!mSView_) {
      qlog("The smiley panel has no interface file");
      return;
    }
    mSView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                 UIViewAutoresizingFlexibleRightMargin |
                                 UIViewAutoresizingFlexibleTopMargin);
  }
  if (mSView_->superview()) return;
  mSView_->setDelegate(std::weak_ptr<SmiliesViewInputDelegate>(
      std::static_pointer_cast<ReplyTextViewController>(shared_from_this())));
  placePanel(mSView_, barFrame);
}

void ReplyTextViewController::placePanel(const UIViewPtr& panel, const CGRect& barFrame) {
  const UIViewPtr& root = view();
  const bool landscape = isLandscapeMode();
  const CGRect keyboard = mKeyboardBounds();
  // In landscape the sides are read swapped: root bounds of 320 by 480 give a panel 480 wide, and
  // keyboard bounds of 162 by 480 give a height of 162.
  const double width = landscape ? root->bounds().size.height : root->bounds().size.width;
  const double height = landscape ? keyboard.size.width : keyboard.size.height;
  root->addSubview(panel);
  root->bringSubviewToFront(panel.get());
  // This frame is set outside the animation block and is the starting point; the one set inside is
  // the target. A bar at y 200 with height 44 puts the panel's top at 244.
  panel->setFrame(CGRectMake(0, kPanelParkingY, width, height));
  UIView::beginAnimations(kPanelAnimation);
  UIView::setAnimationDuration(mKeyBoardAnimationTimer());
  panel->setFrame(CGRectMake(0, barFrame.origin.y + barFrame.size.height, width, height));
  UIView::commitAnimations();
}

void ReplyTextViewController::takeAwayPanel(const UIViewPtr& panel) {
  if (!panel || !panel->superview()) return;
  UIView::beginAnimations(kPanelAnimation);
  UIView::setAnimationDuration(mKeyBoardAnimationTimer());
  CGRect frame = panel->frame();
  frame.origin.y = kPanelParkingY;
  panel->setFrame(frame);
  panel->removeFromSuperview();
  UIView::commitAnimations();
}

void ReplyTextViewController::removeSmailView() {
  if (!mSView_ || !mSView_->superview()) return;
  takeAwayPanel(mSView_);
  // A panel off screen has no delegate and cannot type into the text; showSmailView sets it again.
  mSView_->setDelegate({});
}

void ReplyTextViewController::removeWordsView() {
  if (!mWordsView_ || !mWordsView_->superview()) return;
  takeAwayPanel(mWordsView_);
  mWordsView_->setDelegate({});
}

void ReplyTextViewController::hideAllKeyboard() {
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(0, this, "hideAllKeyboard", [weak] {
    auto self = std::static_pointer_cast<ReplyTextViewController>(weak.lock());
    if (!self) return;
    if (auto text = self->replayTextCellFromTableView()) text->hidKeyBoard();
    // The title row may be a cell of another kind, so the cast is checked and such a row is left
    // alone.
    if (auto title = std::dynamic_pointer_cast<EditorRowCell>(
            self->replayTitleTextCellFromTableView())) {
      title->hidKeyBoard();
    }
  });
}

void ReplyTextViewController::showKeyBoard() {
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(0, this, "showKeyBoard", [weak] {
    auto self = std::static_pointer_cast<ReplyTextViewController>(weak.lock());
    if (!self) return;
    if (auto text = self->replayTextCellFromTableView()) text->showKeyBoard();
  });
}

// ---- Pictures ----

void ReplyTextViewController::showCamera() {
  // The order of the two titles matters: actionSheet reads 0 as the album and 1 as the camera.
  cameraSheet_ = UIActionSheet::create(
      std::string("上传图片"),
      std::weak_ptr<UIActionSheetDelegate>(
          std::static_pointer_cast<ReplyTextViewController>(shared_from_this())),
      std::string("取消"), std::nullopt, {"相册", "拍照"});
  cameraSheet_->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
  cameraSheet_->setTag(kCameraSheetTag);
  cameraSheet_->showInView(view());
}

void ReplyTextViewController::actionSheet(UIActionSheet& sheet, long buttonIndex) {
  if (sheet.tag() != kCameraSheetTag) return;
  if (buttonIndex == 0) insertImageFromAlbumAction(nullptr);
  if (buttonIndex == 1) insertImageFromCameraAction(nullptr);
}

void ReplyTextViewController::insertImageFromCameraAction(const ObjectPtr&) {
  if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
    showAlert("设备无此功能");
    return;
  }
  // Checked after availability, so the user sees one alert at most.
  if (isUploadMaxImage()) return;
  presentPicker(UIImagePickerControllerSourceType::Camera);
}

void ReplyTextViewController::insertImageFromAlbumAction(const ObjectPtr&) {
  if (!UIImagePickerController::isSourceTypeAvailable(
          UIImagePickerControllerSourceType::PhotoLibrary)) {
    showAlert("相册不可用！");
    return;
  }
  if (isUploadMaxImage()) return;
  presentPicker(UIImagePickerControllerSourceType::PhotoLibrary);
}

bool ReplyTextViewController::isUploadMaxImage() {
  const unsigned long limit = defaultMaxImageNumber();
  // With a limit of 5, four pictures let another in and five do not.
  if (mBBSPostImages_.size() < limit) return false;
  // The text takes 39 bytes in UTF-8 plus at most 20 digits and the terminator, so 96 is enough.
  char text[96];
  std::snprintf(text, sizeof text, "提交图片数量已经达到上限(%lu).", limit);
  showAlert(text);
  return true;
}

void ReplyTextViewController::presentPicker(UIImagePickerControllerSourceType source) {
  auto picker = std::make_shared<KWImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(
      std::static_pointer_cast<ReplyTextViewController>(shared_from_this())));
  picker->setAllowsEditing(imageAllowsEditing());
  if (!Utility::isiPad()) presentViewController(picker, true);
}

void ReplyTextViewController::imagePickerController(UIImagePickerController&,
                                                    const UIImagePickerInfo& info) {
  const std::optional<UIImage> picture = info.originalImage;
  showMBActive();
  std::weak_ptr<Object> weak = weak_from_this();
  // The upload holds up the main thread, so the short delay gives the overlay a chance to be drawn
  // first. The picture is captured by value because `info` is only a reference.
  RunLoop::main().performAfter(0.01, this, "performPostImageToServere:", [weak, picture] {
    if (auto self = std::static_pointer_cast<ReplyTextViewController>(weak.lock())) {
      self->performPostImageToServere(picture);
    }
  });
  if (!Utility::isiPad()) dismissViewControllerAnimated(true);
}

void ReplyTextViewController::imagePickerControllerDidCancel(UIImagePickerController&) {
  if (!Utility::isiPad()) dismissViewControllerAnimated(true);
}

// Runs with the overlay already showing, so each way out has to hide it.
void ReplyTextViewController::performPostImageToServere(const std::optional<UIImage>& image) {
  const std::optional<UIImage> picture = handleImageFrom(image);
  if (!picture) {
    hideMBActive();
    return;
  }
  auto postImage = std::make_shared<BBSPostImage>();
  const bool saved = postImagePNGType() ? postImage->saveImageToLocalTemp(*picture)
                                        : postImage->saveJPEGImageToLocalTemp(*picture);
  if (!saved) {
    hideMBActive();
    return;
  }
  // A sender that logs in must let the picture go on; one that takes pictures takes it or not.
  std::optional<SendStep> login = sendLoginStep();
  // An empty login result means the sender has no login step, and the picture goes on.
  if (login && login->outcome != SendOutcome::GoOn) {
    showAlert("登录失败");
  } else if (std::optional<bool> taken = sendInsertImageStep(postImage)) {
    // An empty answer never gets here: the picture is dropped without an alert. Only a picture the
    // sender took joins the list, so a refused one uses up none of the limit.
    if (*taken) {
      mBBSPostImages_.push_back(postImage);
      addImageInfoToReplayTextField(*postImage);
    } else {
      showAlert("上传图片失败！");
    }
  }
  hideMBActive();
}

void ReplyTextViewController::addImageInfoToReplayTextField(const BBSPostImage& image) {
  // The address is read after the sender's picture step, which has to have filled it in by then.
  addTextToReplayTextField(image.mImageServerURL);
}

}  // namespace qimu
