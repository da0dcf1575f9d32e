#pragma once
// What a view whose content a person selects by pressing and dragging over it (a web view's
// page) offers the touch injection: the text they selected becomes its selection.
#include <string>

namespace qimu {

class SelectableContent {
 public:
  virtual ~SelectableContent() = default;
  // The person's selection ("" when they cleared it).
  virtual void selectContent(const std::string& text) = 0;
};

}  // namespace qimu
