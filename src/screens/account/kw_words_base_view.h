#pragma once
// KWWordsBaseView: a view that holds the two common-phrase lists - the fixed list shipped with
// the application (`mCWM`, the resource "BBSComwords.plist") and the user's own list
// (`mCustomWM`, "BBSCustomComwords.plist" in Documents, first copied from the resource file
// of that name). A list whose file cannot be read stays null and counts as empty.
// Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/bbs_com_word_manager.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class KWWordsBaseView : public UIView {
 public:
  KWWordsBaseView() : KWWordsBaseView(CGRectZero) {}
  explicit KWWordsBaseView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "KWWordsBaseView"; }

  // Makes the lists that are missing (the user's after seeding it).
  void loadDataSource();
  // Drops both lists and makes them again.
  void reloadDataSource();
  // Copies the resource seed over the user's file; with `atomically` NO an existing user's
  // file is kept (YES). The copy's success otherwise.
  bool copyComWordsToDocumentsDirAtomically(bool atomically);
  // Writes the user's list; false when there is none or the write failed.
  bool updateCuostomDataSource();

  const BBSComWordManagerPtr& mCWM() const { return mCWM_; }
  const BBSComWordManagerPtr& mCustomWM() const { return mCustomWM_; }
  // The phrases the view shows (none in the base).
  virtual std::optional<std::vector<BBSComWordPtr>> dataSources() { return std::nullopt; }

  // The phrases of a list, none when it is missing.
  static std::vector<BBSComWordPtr> wordsOf(const BBSComWordManagerPtr& manager);

 private:
  BBSComWordManagerPtr mCWM_;
  BBSComWordManagerPtr mCustomWM_;
};

}  // namespace qimu
