#pragma once
// kivReplyTextViewController_iPhone: the site's reply editor. It offers pictures, common
// phrases and smilies in the keyboard bar, takes up to 10 pictures and writes an attached
// picture into the text as the site's picture markup. The thread reader of the site makes it
// by class name with the interface file "ReplyTextViewController". Main thread.
#include <string>

#include "screens/editors/reply_text_view_controller.h"

namespace qimu {

class kivReplyTextViewController_iPhone : public ReplyTextViewController {
 public:
  kivReplyTextViewController_iPhone() = default;
  std::string className() const override { return "kivReplyTextViewController_iPhone"; }

  bool enableCameraInput() override { return true; }
  bool enableWordInput() override { return true; }
  bool enableSmailInput() override { return true; }
  unsigned long defaultMaxImageNumber() override { return 10; }
  // "<div><img src="ADDRESS"></div>" with the picture's server address, control characters
  // taken out.
  void addImageInfoToReplayTextField(const BBSPostImage& image) override;
};

// The site's picture markup for a picture's server address.
std::string sitePictureMarkup(const std::string& serverAddress);

}  // namespace qimu
