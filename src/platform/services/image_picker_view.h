#pragma once
// The image picker's screen: a bar with the source's title and a cancel button, and a line
// asking for a picture. The picture itself is a file the person chooses (FileChoosing): a
// display showing the screen offers its file chooser over the view and hands the file here.
// Main thread.
#include <memory>
#include <string>

#include "platform/ui/file_choosing.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UIImagePickerController;

class ImagePickerView : public UIView, public FileChoosing {
 public:
  static constexpr double kBarHeight = 64;

  ImagePickerView(const CGRect& frame, std::weak_ptr<UIImagePickerController> picker);
  std::string className() const override { return "ImagePickerView"; }

  std::string acceptedFileTypes() const override { return "image/*"; }
  // The picker's pick of the file (refused when it is no picture, or the picker has answered).
  Result<void> chooseFile(const std::string& path) override;

  const std::shared_ptr<UILabel>& titleLabel() const { return title_; }
  const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }

  void layoutSubviews() override;

 private:
  std::weak_ptr<UIImagePickerController> picker_;
  std::shared_ptr<UIView> bar_;
  std::shared_ptr<UILabel> title_;
  std::shared_ptr<UIButton> cancel_;
  std::shared_ptr<UILabel> hint_;
};

}  // namespace qimu
