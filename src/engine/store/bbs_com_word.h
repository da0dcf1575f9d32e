#pragma once
// BBSComWord: one common phrase - a short label, the text inserted into a reply, a note, a
// file name and two counts. A phrase file holds one dictionary per phrase with the keys
// "des", "content", "notes", "filename", "favor_count" and "use_count". The black-list editor
// reuses it as its row object (content is then the poster's name).
//
// Values are taken from a file as they stand, of whatever kind, so a phrase written back
// keeps them; a missing value is absent.
#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class BBSComWord : public Object {
 public:
  BBSComWord() = default;
  // A phrase taking the value of each of the six keys the dictionary holds; the others
  // stay absent.
  static std::shared_ptr<BBSComWord> initWithDictionary(const Dictionary& dictionary);

  // A dictionary with all six keys: "des", "content", "notes" and "filename" hold their
  // value or "" when it is missing, "favor_count" and "use_count" their value or 0.
  Dictionary makeDictionary() const;

  std::string className() const override { return "BBSComWord"; }

  Value des;
  Value content;
  Value notes;
  Value fileName;  // key "filename"
  Value favor_count;
  Value use_count;
};

using BBSComWordPtr = std::shared_ptr<BBSComWord>;

}  // namespace qimu
