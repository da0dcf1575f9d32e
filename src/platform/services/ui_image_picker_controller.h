#pragma once
// The system's image picker: a screen, presented modally, where the person picks a picture
// from a source (the photo library, the saved-photos album, the camera) or cancels; its
// delegate hears the answer and dismisses it.
//
// Which sources exist is configuration (the library and the album do; this machine has no
// camera). In the running application a pick is a picture file the person chooses through the
// display (choose()); tests script picks, which are answered on the main loop once the picker
// is on screen. Main thread.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/result.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class UIImagePickerController;

enum class UIImagePickerControllerSourceType : int {
  PhotoLibrary = 0,
  Camera = 1,
  SavedPhotosAlbum = 2,
};

// What a pick hands over.
struct UIImagePickerInfo {
  std::string mediaType;     // "public.image"
  UIImage originalImage;
  std::string referenceURL;  // the picked file, as a file URL
};

class UIImagePickerControllerDelegate {
 public:
  virtual ~UIImagePickerControllerDelegate() = default;
  // `imagePickerController:didFinishPickingMediaWithInfo:`: the delegate dismisses the picker.
  virtual void imagePickerController(UIImagePickerController& picker,
                                     const UIImagePickerInfo& info) = 0;
  // `imagePickerControllerDidCancel:`.
  virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

class UIImagePickerController : public UIViewController {
 public:
  UIImagePickerController() = default;
  std::string className() const override { return "UIImagePickerController"; }

  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
  static void setSourceTypeAvailable(UIImagePickerControllerSourceType type, bool available);

  UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // False (source unchanged) for a source that is not available.
  bool setSourceType(UIImagePickerControllerSourceType type);
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

  std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

  // The person picks the picture file at `path`: the delegate hears it. A file that is not a
  // picture is refused (with the reason) and the picker stays open.
  Result<void> choose(const std::string& path);
  // The person closes the picker without a pick.
  void cancel();

  // Tests: the answers of the next pickers to come on screen, in order (a path to pick, or
  // nothing for a cancel).
  static void scriptPick(std::optional<std::string> path);

 protected:
  // Its screen: the source's bar with a cancel button, taking the person's file
  // (image_picker_view.h).
  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  bool answered_ = false;
  std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

}  // namespace qimu
