#pragma once
// A view where a person chooses a file of their own (the image picker's screen). A display
// that shows the screens to a person offers its own file chooser over such a view and hands
// the chosen file on; tests hand a file directly.
#include <string>

#include "platform/foundation/result.h"

namespace qimu {

class FileChoosing {
 public:
  virtual ~FileChoosing() = default;
  // The kinds of file it takes, as a browser's accept list ("image/*").
  virtual std::string acceptedFileTypes() const = 0;
  // The person chose the file at `path`: taken, or refused with the reason (the view stays,
  // waiting for another choice).
  virtual Result<void> chooseFile(const std::string& path) = 0;
};

}  // namespace qimu
