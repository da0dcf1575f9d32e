#pragma once
// BBSComWordManager: one set of common phrases loaded from a property-list file, edited in
// memory and written back. The screens use the shipped resource "BBSComwords.plist"
// (read-only) and the user's own "BBSCustomComwords.plist" in the Documents folder.
//
// File format: a dictionary with "version" (any property-list value, written back as read; ""
// when the file had none) and "list" (an array with one dictionary per phrase, see BBSComWord).
//
// Recovery: a file that exists but is not such a set (not a property list, no dictionary at
// its root, no "list" array) gives no manager, and - unless it is a shipped resource - is
// moved aside as "NAME.corrupt" (or the first free "NAME.corrupt-N") with one log line, so
// the user's set can start again without losing the bad file. A file that cannot be read at
// all (permissions) is left where it is.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/bbs_com_word.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

// The shipped phrase set and the user's own set (in Documents).
inline constexpr char kComWordsResourceFileName[] = "BBSComwords.plist";
inline constexpr char kCustomComWordsFileName[] = "BBSCustomComwords.plist";

class BBSComWordManager : public Object {
 public:
  // A bare manager with no list loaded (it never writes).
  BBSComWordManager() = default;

  // The set in the file at `path`; null for an empty path or a file that does not hold a set.
  // Elements of "list" that are not dictionaries are skipped.
  static std::shared_ptr<BBSComWordManager> initWithPath(const std::string& path);

  // Path of the user's own set: Documents/BBSCustomComwords.plist.
  static std::string customComWordsPath();

  std::string className() const override { return "BBSComWordManager"; }

  // The phrases, index 0 first; changes made to the list are the manager's.
  std::vector<BBSComWordPtr>& getWords() { return mDataSource_; }
  // The file's version; absent when no list was loaded or the file had none.
  Value getVersion() const { return loaded_ ? mVersion_ : Value(); }

  // Inserts the phrase at index 0 (nothing for null). Not written.
  void addWord(const BBSComWordPtr& word);
  // Removes the phrase at the index; false (and no change) when the index is not below the
  // number of phrases. Not written.
  bool deleteWordAtIndex(uint64_t index);

  // updateToFile(resourcePath()).
  bool update();
  // Writes {"version", "list"} atomically to `path` ("version" "" when the file had none).
  // False, writing nothing, when no list was loaded; false when the write fails (the list is
  // unchanged).
  bool updateToFile(const std::string& path);

  const std::string& resourcePath() const { return resourcePath_; }
  void setResourcePath(std::string path) { resourcePath_ = std::move(path); }

 private:
  std::vector<BBSComWordPtr> mDataSource_;
  Value mVersion_;
  std::string resourcePath_;
  bool loaded_ = false;
};

using BBSComWordManagerPtr = std::shared_ptr<BBSComWordManager>;

}  // namespace qimu
