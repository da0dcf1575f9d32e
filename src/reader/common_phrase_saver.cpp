/*
 * Turns a selected text into a stored phrase by loading the user's list, adding the word and
 * writing the list back. saveSelection drives the two other methods and answers a different
 * outcome for each way it can stop.
 */
#include "reader/common_phrase_saver.h"

#include "common/app/utility.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"

namespace qimu {

BBSComWordManagerPtr CommonPhraseSaver::bbsCustomWordManager() {
  const std::optional<std::string> target = Utility::appDocumentsFile(kCustomComWordsFileName);
  const std::optional<std::string> documents = Utility::appDocumentsDir();
  if (!target || !documents) return nullptr;
  if (!Utility::FileIsExist(*target)) {
    const std::optional<std::string> seed = Utility::appResourceFile(kCustomComWordsFileName);
    // The copy is given the folder rather than the file path, so the load below relies on it
    // keeping the seed's name.
    if (!seed || !Utility::CpFile(*seed, *documents)) {
      qlog("Phrases: cannot copy the phrase list into Documents");
      return nullptr;
    }
  }
  return BBSComWordManager::initWithPath(*target);
}

std::string CommonPhraseSaver::phraseDescription(std::string_view selection) {
  std::string description = filterControlString(selection);
  if (utf16Length(description) > kDescriptionLength) {
    // Filtered again because the cut can leave a blank at the end: "123456789 abc" is cut to
    // "123456789 " and becomes "123456789".
    description = filterControlString(utf16SubstringTo(description, kDescriptionLength));
  }
  return description;
}

CommonPhraseSaver::Outcome CommonPhraseSaver::saveSelection(
    const std::optional<std::string>& selection) {
  // Tested before the list is loaded, so an empty selection never creates the file.
  if (!selection || selection->empty()) return Outcome::NothingSelected;
  BBSComWordManagerPtr manager = bbsCustomWordManager();
  if (!manager) return Outcome::NoStore;
  auto word = std::make_shared<BBSComWord>();
  word->content = Value(*selection);
  word->des = Value(phraseDescription(*selection));
  manager->addWord(word);
  return manager->update() ? Outcome::Saved : Outcome::SaveFailed;
}

}  // namespace qimu
