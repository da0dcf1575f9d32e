/*
 * Loads the two phrase lists lazily and makes sure the user's list has a file to load from.
 * loadDataSource fills only the lists that are null, so it can be called repeatedly;
 * reloadDataSource clears both first to force a fresh read.
 */
#include "screens/account/kw_words_base_view.h"

#include "common/app/utility.h"
#include "platform/foundation/log.h"

namespace qimu {

bool KWWordsBaseView::copyComWordsToDocumentsDirAtomically(bool atomically) {
  const std::optional<std::string> target = Utility::appDocumentsFile(kCustomComWordsFileName);
  const std::optional<std::string> documents = Utility::appDocumentsDir();
  if (!target || !documents) return false;
  if (!atomically && Utility::FileIsExist(*target)) return true;
  const std::optional<std::string> seed = Utility::appResourceFile(kCustomComWordsFileName);
  // The copy's destination is the Documents directory, not the full target path; the target serves
  // only for the existence test above.
  if (!seed || !Utility::CpFile(*seed, *documents)) {
    qlog("Phrases: cannot copy the phrase list into Documents");
    return false;
  }
  return true;
}

void KWWordsBaseView::loadDataSource() {
  if (!mCWM_) {
    if (auto path = Utility::appResourceFile(kComWordsResourceFileName)) {
      mCWM_ = BBSComWordManager::initWithPath(*path);
    }
  }
  if (!mCustomWM_) {
    // The result is ignored on purpose of order alone: seeding must precede the read, and with NO
    // an existing user's file is left untouched.
    copyComWordsToDocumentsDirAtomically(false);
    if (auto path = Utility::appDocumentsFile(kCustomComWordsFileName)) {
      mCustomWM_ = BBSComWordManager::initWithPath(*path);
    }
  }
}

void KWWordsBaseView::reloadDataSource() {
  mCWM_.reset();
  mCustomWM_.reset();
  loadDataSource();
}

bool KWWordsBaseView::updateCuostomDataSource() {
  // The null test comes first, so a list that never loaded reports false and writes nothing.
  return mCustomWM_ && mCustomWM_->update();
}

std::vector<BBSComWordPtr> KWWordsBaseView::wordsOf(const BBSComWordManagerPtr& manager) {
  if (!manager) return {};
  return manager->getWords();
}

}  // namespace qimu
