#pragma once
// BBSPostImage: a picture an editor attaches to a post: written to a temporary file (PNG or
// JPEG) before upload; after upload, its address and markup on the site. Not archived.
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class BBSPostImage : public Object {
 public:
  OptString mImageDes;
  OptString mImageLocalPath;
  OptString mImageServerURL;
  OptString mImageServerHTMLNode;

  // A new UUID in its standard text form.
  static std::string UUID();
  // Encodes the picture as PNG and writes it atomically into the temporary folder as
  // "<UUID>.png"; on success sets mImageLocalPath and answers true. A picture that does not
  // encode or a failed write answers false and leaves mImageLocalPath as it was.
  bool saveImageToLocalTemp(const UIImage& image);
  // The same as JPEG at quality 0.75, "<UUID>.jpg".
  bool saveJPEGImageToLocalTemp(const UIImage& image);
  // "<img src="URL">" for the server address (escaped for the attribute); nothing without one.
  OptString imgNodeForServerURL() const;

  std::string className() const override { return "BBSPostImage"; }

 private:
  bool saveData(const std::optional<Data>& data, const char* extension);
};

}  // namespace qimu
