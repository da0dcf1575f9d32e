/*
 * Adds a Cancel button and rotation rules to the platform's image picker. Two separate delegates
 * are involved: cancel reports to the picker's own delegate, while ZCDismissModalViewAnimated
 * reports to dissDelegate_. Neither method closes the picker itself; that is left to the delegate
 * called.
 */
#include "kit/kw_image_picker_controller.h"

#include "common/app/utility.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_bar_button_item.h"

namespace qimu {

KWImagePickerController::~KWImagePickerController() { dissDelegate_.reset(); }

bool KWImagePickerController::isPhotoLibraryAvailable() {
  return isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary);
}

bool KWImagePickerController::isCameraAvailable() {
  return isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera);
}

bool KWImagePickerController::isSavePhotosAlbomAvailable() {
  return isSourceTypeAvailable(UIImagePickerControllerSourceType::SavedPhotosAlbum);
}

void KWImagePickerController::viewDidLoad() {
  // The button's action holds the controller weakly. A strong pointer would form a cycle through
  // the navigation item, which belongs to the controller.
  std::weak_ptr<Object> weak = weak_from_this();
  navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(
      UIBarButtonSystemItem::Cancel, TargetAction(weak, "cancel:", [weak](const ObjectPtr& sender) {
        if (auto self = std::static_pointer_cast<KWImagePickerController>(weak.lock())) {
          self->cancel(sender);
        }
      })));
  UIImagePickerController::viewDidLoad();
}

void KWImagePickerController::cancel(const ObjectPtr& /*sender*/) {
  if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void KWImagePickerController::ZCDismissModalViewAnimated(bool /*animated*/) {
  std::shared_ptr<BaseModalViewControllerDelegate> delegate = dissDelegate();
  if (!delegate) return;
  // A delegate may release the last other owner during the first call; this pointer keeps *this
  // valid for the second. It needs the controller to be owned by a shared_ptr.
  std::shared_ptr<Object> keep = shared_from_this();
  delegate->willDissModalViewController(*this);
  delegate->DidDissModalViewController(*this);
}

bool KWImagePickerController::isLandscapeMode() const {
  return UIInterfaceOrientationIsLandscape(
      UIApplication::sharedApplication()->statusBarOrientation());
}

bool KWImagePickerController::shouldAutorotate() const { return Utility::isiPad(); }

UIInterfaceOrientationMask KWImagePickerController::supportedInterfaceOrientations() const {
  // Kept in step with shouldAutorotate: the phone answers no rotation and portrait, the tablet
  // rotation and all orientations.
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

UIInterfaceOrientation KWImagePickerController::preferredInterfaceOrientationForPresentation()
    const {
  if (!Utility::isiPad()) return UIInterfaceOrientation::Portrait;
  return UIImagePickerController::preferredInterfaceOrientationForPresentation();
}

}  // namespace qimu
