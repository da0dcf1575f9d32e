/*
 * Builds and lays out the image picker's screen and passes what happens on it to the picker. The
 * cancel button calls the picker's cancel(), and a chosen file goes to its choose(), whose result
 * is handed back unchanged. The picker is held weakly throughout, so the screen can outlive it.
 */
#include "platform/services/image_picker_view.h"

#include <algorithm>

#include "platform/services/ui_image_picker_controller.h"
#include "platform/ui/target_action.h"
#include "platform/ui/platform_texts.h"

namespace qimu {

namespace {

std::string titleFor(UIImagePickerControllerSourceType source) {
  switch (source) {
    case UIImagePickerControllerSourceType::Camera: return platformText(PlatformText::Camera);
    case UIImagePickerControllerSourceType::SavedPhotosAlbum:
      return platformText(PlatformText::CameraRoll);
    case UIImagePickerControllerSourceType::PhotoLibrary: break;
  }
  return platformText(PlatformText::Photos);
}

}  // namespace

ImagePickerView::ImagePickerView(const CGRect& frame, std::weak_ptr<UIImagePickerController> picker)
    : UIView(frame), picker_(std::move(picker)) {
  setBackgroundColor(UIColor::whiteColor());
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  bar_ = std::make_shared<UIView>();
  bar_->setBackgroundColor(UIColor(247.0 / 255.0, 1.0));
  addSubview(bar_);

  title_ = std::make_shared<UILabel>();
  // The title is read once, here: a source type set on the picker later does not change it. With
  // the picker already gone, the photo library's title is used.
  auto owner = picker_.lock();
  title_->setText(titleFor(owner ? owner->sourceType()
                                 : UIImagePickerControllerSourceType::PhotoLibrary));
  title_->setFont(UIFont::boldSystemFontOfSize(17));
  title_->setTextAlignment(NSTextAlignment::Center);
  bar_->addSubview(title_);

  cancel_ = UIButton::buttonWithType(UIButtonType::System);
  cancel_->setTitle(platformText(PlatformText::Cancel), UIControlStateNormal);
  std::weak_ptr<UIImagePickerController> weak = picker_;
  cancel_->addTarget(TargetAction([weak](const ObjectPtr&) {
                       if (auto picker = weak.lock()) picker->cancel();
                     }),
                     UIControlEventTouchUpInside);
  bar_->addSubview(cancel_);

  hint_ = std::make_shared<UILabel>();
  hint_->setText("请选择一张图片");
  hint_->setTextColor(UIColor(0.5, 1.0));
  hint_->setTextAlignment(NSTextAlignment::Center);
  addSubview(hint_);
  // Gives the subviews their frames at once; they were all made above, which layoutSubviews()
  // relies on.
  layoutSubviews();
}

Result<void> ImagePickerView::chooseFile(const std::string& path) {
  auto picker = picker_.lock();
  if (!picker) return Error::withDescription("UIImagePickerController", 2, "the picker is gone");
  return picker->choose(path);
}

void ImagePickerView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGRect b = bounds();
  bar_->setFrame(CGRectMake(0, 0, b.size.width, kBarHeight));
  // The top 20 points of the bar stay free, leaving 44 for title and button. At a width of 320 the
  // title spans 80 to 240 and the button 250 to 310; narrower views clamp at zero instead of
  // giving negative sizes.
  title_->setFrame(CGRectMake(80, 20, std::max(0.0, b.size.width - 160), kBarHeight - 20));
  cancel_->setFrame(CGRectMake(std::max(0.0, b.size.width - 70), 20, 60, kBarHeight - 20));
  hint_->setFrame(CGRectMake(20, kBarHeight + 16, std::max(0.0, b.size.width - 40), 24));
}

}  // namespace qimu
