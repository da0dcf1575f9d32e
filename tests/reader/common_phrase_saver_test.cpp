// A selection kept as a common phrase: the description rule, the user's list made from the
// resource file when missing, and the failures that change nothing.
#include "reader/common_phrase_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/app/utility.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "support/test_context.h"

namespace qimu {
namespace {

TEST(CommonPhraseSaverTest, TheDescriptionIsTheCleanedTextCutToTenCharacters) {
  const struct {
    const char* selection;
    const char* description;
  } cases[] = {
      {"一二三四五六七八九十十一", "一二三四五六七八九十"},   // 11 characters: cut to 10
      {"abcdefghij", "abcdefghij"},                         // exactly 10: whole
      {"一二三\r\n四五六\n七八\t", "一二三四五六七八"},     // longer than 10 raw, 8 cleaned: whole
      {"  abcdefghi  k", "abcdefghi"},                      // cut, then trimmed again
      {"\t\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    EXPECT_EQ(CommonPhraseSaver::phraseDescription(c.selection), c.description);
  }
}

TEST(CommonPhraseSaverTest, ThePhraseGoesToTheFrontOfTheUsersListMadeFromTheResource) {
  TestContext context;
  const std::string path = BBSComWordManager::customComWordsPath();
  ASSERT_FALSE(FileManager::defaultManager().fileExistsAtPath(path));

  EXPECT_EQ(CommonPhraseSaver::saveSelection(std::nullopt),
            CommonPhraseSaver::Outcome::NothingSelected);
  EXPECT_EQ(CommonPhraseSaver::saveSelection(std::string()),
            CommonPhraseSaver::Outcome::NothingSelected);
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(path));

  ASSERT_EQ(CommonPhraseSaver::saveSelection(std::string("好帖\r\n要顶")),
            CommonPhraseSaver::Outcome::Saved);
  auto list = BBSComWordManager::initWithPath(path);
  ASSERT_TRUE(list);
  auto seed = BBSComWordManager::initWithPath(*Utility::appResourceFile(kCustomComWordsFileName));
  ASSERT_TRUE(seed);
  ASSERT_EQ(list->getWords().size(), seed->getWords().size() + 1);
  EXPECT_EQ(list->getWords()[0]->content.stringValue(), "好帖\r\n要顶");
  EXPECT_EQ(list->getWords()[0]->des.stringValue(), "好帖要顶");
  EXPECT_EQ(list->getVersion(), seed->getVersion());

  // The list is kept, not copied again.
  ASSERT_EQ(CommonPhraseSaver::saveSelection(std::string("再来")), CommonPhraseSaver::Outcome::Saved);
  list = BBSComWordManager::initWithPath(path);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getWords().size(), seed->getWords().size() + 2);
  EXPECT_EQ(list->getWords()[1]->content.stringValue(), "好帖\r\n要顶");
}

TEST(CommonPhraseSaverTest, AListThatCannotBeMadeOrWrittenStaysAsItWas) {
  TestContext context;
  const std::string path = BBSComWordManager::customComWordsPath();
  FileManager& files = FileManager::defaultManager();

  // No resource to copy: nothing is made and nothing is said.
  const std::string empty = context.homePath() + "/no-resources";
  ASSERT_TRUE(std::filesystem::create_directories(empty));
  Bundle::main().setResourcePath(empty);
  EXPECT_EQ(CommonPhraseSaver::saveSelection(std::string("一")), CommonPhraseSaver::Outcome::NoStore);
  EXPECT_FALSE(files.fileExistsAtPath(path));
  Bundle::main().setResourcePath("");

  // A list without a version is written back with an empty one: the phrase is kept.
  const std::string noVersion =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>list</key>"
      "<array/></dict></plist>";
  ASSERT_TRUE(files.writeFileAtomically(path, Data(noVersion.begin(), noVersion.end())));
  EXPECT_EQ(CommonPhraseSaver::saveSelection(std::string("三")), CommonPhraseSaver::Outcome::Saved);
  auto reread = BBSComWordManager::initWithPath(path);
  ASSERT_TRUE(reread);
  ASSERT_EQ(reread->getWords().size(), 1u);
  EXPECT_EQ(reread->getWords()[0]->content, Value("三"));
  EXPECT_EQ(reread->getVersion(), Value(""));
}

}  // namespace
}  // namespace qimu
