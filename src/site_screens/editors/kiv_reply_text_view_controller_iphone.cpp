/*
 * Writes an attached picture into the reply text. The markup must match what escapePostText looks
 * for, character by character, or it is escaped and shown as text.
 */
#include "site_screens/editors/kiv_reply_text_view_controller_iphone.h"

#include "common/text/nsstring_filter.h"

namespace qimu {

std::string sitePictureMarkup(const std::string& serverAddress) {
  return "<div><img src=\"" + filterControlString(serverAddress) + "\"></div>";
}

void kivReplyTextViewController_iPhone::addImageInfoToReplayTextField(const BBSPostImage& image) {
  addTextToReplayTextField(sitePictureMarkup(image.mImageServerURL.value_or(std::string())));
}

}  // namespace qimu
