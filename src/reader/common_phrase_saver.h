#pragma once
// CommonPhraseSaver: keeps a selected text as one of the user's common phrases, for the
// reader's edit menu and the in-app browser's selection menu alike.
//
// The user's phrases are the Documents file "BBSCustomComwords.plist", made from the
// resource file of that name the first time it is missing. A new phrase has the selection as
// its content and as its description the selection with carriage returns, tabs and line feeds
// removed and control characters and blanks trimmed at both ends, cut to its first 10
// characters (and trimmed again) when it is longer than that. It goes to the front of the
// list, and the whole file is written. Main thread.
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/bbs_com_word_manager.h"

namespace qimu {

class CommonPhraseSaver {
 public:
  CommonPhraseSaver() = delete;

  enum class Outcome {
    NothingSelected,  // no selection: nothing done, nothing to say
    NoStore,          // the phrase file could not be prepared or read: nothing changed
    Saved,
    SaveFailed,       // the file could not be written: the file is unchanged
  };

  // The user's phrase list (`bbsCustomWordManager`): the Documents file, copied from the
  // resources when missing; null when it cannot be copied or read.
  static BBSComWordManagerPtr bbsCustomWordManager();
  // The description of a phrase made from the selection.
  static std::string phraseDescription(std::string_view selection);
  // Adds the selection as a phrase and writes the list.
  static Outcome saveSelection(const std::optional<std::string>& selection);
  // What the user is told of Saved and SaveFailed.
  static constexpr char kSavedText[] = "保存到回帖列表成功！";
  static constexpr char kSaveFailedText[] = "保存到回帖列表失败！";
  // The longest description, in characters (UTF-16 units).
  static constexpr size_t kDescriptionLength = 10;
};

}  // namespace qimu
