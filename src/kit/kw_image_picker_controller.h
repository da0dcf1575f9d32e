#pragma once
// KWImagePickerController: the editors' photo picker, with a Cancel button at the left of
// its navigation item, tests of which picture sources exist, and the base screen's rotation
// rules (phone portrait, tablet every way).
#include <memory>
#include <string>

#include "kit/base_modal_view_controller.h"
#include "platform/services/ui_image_picker_controller.h"

namespace qimu {

class KWImagePickerController : public UIImagePickerController {
 public:
  KWImagePickerController() = default;
  ~KWImagePickerController() override;
  std::string className() const override { return "KWImagePickerController"; }

  static bool isPhotoLibraryAvailable();
  static bool isCameraAvailable();
  static bool isSavePhotosAlbomAvailable();

  std::shared_ptr<BaseModalViewControllerDelegate> dissDelegate() const {
    return dissDelegate_.lock();
  }
  void setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate> delegate) {
    dissDelegate_ = std::move(delegate);
  }

  // A system Cancel item (action cancel:) at the left, then the platform's set-up.
  void viewDidLoad() override;
  // The Cancel button: the delegate hears imagePickerControllerDidCancel:.
  void cancel(const ObjectPtr& sender);
  // The dismiss-delegate pair, as the navigation controllers of the kit send it.
  void ZCDismissModalViewAnimated(bool animated);

  bool isLandscapeMode() const;
  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
  CGSize popPreferredContentSize() const { return {320, 480}; }

 private:
  std::weak_ptr<BaseModalViewControllerDelegate> dissDelegate_;
};

}  // namespace qimu
