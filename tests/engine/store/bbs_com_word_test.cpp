// Common phrases: reading a phrase set, editing it, writing it back, and bad files.
#include "engine/store/bbs_com_word.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/store/bbs_com_word_manager.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace qimu::test {
namespace {

// GoogleTest builds a new fixture object for each test, so `home_` is created afresh and files
// left by one test are not meant to be seen by the next. Tests take their file paths from
// `path()`, which keeps them under that home.
class ComWordTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return home_.path() + "/" + name; }

  // A failed write is recorded by EXPECT_TRUE but does not end the test, since a helper that
  // returns a value cannot use ASSERT. The path comes back either way.
  std::string writePlist(const std::string& name, const Value& root) const {
    std::string file = path(name);
    EXPECT_TRUE(writePropertyListToFile(root, file));
    return file;
  }
  // Bytes go to disk without passing through the property list writer, so a test can plant
  // truncated XML or an empty file.
  std::string writeBytes(const std::string& name, const std::string& text) const {
    std::string file = path(name);
    EXPECT_TRUE(writeFileAtomically(file, Data(text.begin(), text.end())));
    return file;
  }
  // A file with no bytes gives an engaged optional holding empty data, which differs from an empty
  // optional. The empty file case below depends on that difference.
  static std::optional<Data> bytesOf(const std::string& file) {
    return FileManager::defaultManager().contentsAtPath(file);
  }
  static bool exists(const std::string& file) {
    return FileManager::defaultManager().fileExistsAtPath(file);
  }
  // Reduces a set to its content texts in list order, so one comparison checks both membership and
  // order. The other fields need checks of their own.
  static std::vector<std::string> contents(BBSComWordManager& manager) {
    std::vector<std::string> out;
    for (const auto& word : manager.getWords()) out.push_back(word->content.stringValue());
    return out;
  }
  // Fills all six keys. The use count of 5000000000 lies above the 32-bit limit of 4294967295, so
  // a reader that narrowed it would give a different number.
  static Value phrase(const std::string& content, const std::string& des = "label") {
    return Value(Dictionary{{"des", Value(des)},
                            {"content", Value(content)},
                            {"notes", Value("n")},
                            {"filename", Value("f.png")},
                            {"favor_count", Value(3)},
                            {"use_count", Value(int64_t{5000000000})}});
  }

  ScopedTestHome home_;
};

using Texts = std::vector<std::string>;

// Input and expected output are paired per case. The second case carries the extra key `other`,
// which must be missing from the written dictionary, and keeps a number as `des` and a text as
// `favor_count` without conversion.
TEST_F(ComWordTest, PhraseTakesThePresentKeysAndWritesAllSix) {
  struct Case {
    const char* name;
    Dictionary input;
    Dictionary written;
  } cases[] = {
      {"only content",
       {{"content", Value("好的")}},
       {{"des", Value("")},
        {"content", Value("好的")},
        {"notes", Value("")},
        {"filename", Value("")},
        {"favor_count", Value(0)},
        {"use_count", Value(0)}}},
      {"every key, with values of other kinds kept as they are",
       {{"use_count", Value(7)},
        {"des", Value(12)},
        {"filename", Value("a.gif")},
        {"notes", Value(Array{Value("x")})},
        {"favor_count", Value("2")},
        {"content", Value("c")},
        {"other", Value("ignored")}},
       {{"des", Value(12)},
        {"content", Value("c")},
        {"notes", Value(Array{Value("x")})},
        {"filename", Value("a.gif")},
        {"favor_count", Value("2")},
        {"use_count", Value(7)}}},
      {"empty",
       {},
       {{"des", Value("")},
        {"content", Value("")},
        {"notes", Value("")},
        {"filename", Value("")},
        {"favor_count", Value(0)},
        {"use_count", Value(0)}}},
  };
  for (const auto& c : cases) {
    auto word = BBSComWord::initWithDictionary(c.input);
    ASSERT_TRUE(word);
    Dictionary written = word->makeDictionary();
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(written.keys(), c.written.keys()) << c.name;
  }
  // Missing keys stay absent in the object itself. The empty texts and zeros expected above appear
  // only when makeDictionary builds its result.
  auto partial = BBSComWord::initWithDictionary({{"content", Value("c")}});
  EXPECT_TRUE(partial->des.isAbsent());
  EXPECT_TRUE(partial->favor_count.isAbsent());
}

// Entries 0 and 2 of the four are dictionaries and become phrases; the text and the number are
// dropped without failing the load.
TEST_F(ComWordTest, LoadsDictionariesOfTheListInOrderAndSkipsTheRest) {
  std::string file = writePlist(
      "words.plist",
      Value(Dictionary{
          {"version", Value("1.2")},
          {"list", Value(Array{phrase("one"), Value("stray text"), phrase("two"), Value(42)})}}));
  auto manager = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(manager);
  EXPECT_EQ(contents(*manager), (Texts{"one", "two"}));
  EXPECT_EQ(manager->getVersion(), Value("1.2"));
  EXPECT_EQ(manager->resourcePath(), file);
  // Indexes count the loaded phrases, not the entries in the file: "two" was entry 2 there and is
  // phrase 1 here.
  EXPECT_EQ(manager->getWords()[1]->use_count, Value(int64_t{5000000000}));
}

TEST_F(ComWordTest, EditedSetComesBackExactlyFromItsFile) {
  std::string file = writePlist(
      "words.plist",
      Value(Dictionary{{"version", Value(Dictionary{{"major", Value(2)}})},
                       {"list", Value(Array{phrase("one"), phrase("two"), phrase("three")})}}));
  auto manager = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(manager);
  // Quotes, angle brackets and an ampersand have to be escaped in XML, so this text returns intact
  // only if writing and reading agree on the escaping.
  auto added = BBSComWord::initWithDictionary({{"content", Value("回复 \"引用\" <b>&</b>")}});
  manager->addWord(added);
  // A null phrase is ignored. Had it been inserted, the front of the list would no longer be
  // `added`.
  manager->addWord(nullptr);
  EXPECT_EQ(manager->getWords().front(), added);
  // Additions go to the front, so the list is now added, one, two, three, and index 2 removes
  // "two".
  EXPECT_TRUE(manager->deleteWordAtIndex(2));
  // The list handed out is the manager's own.
  manager->getWords().back()->des = Value("changed");
  ASSERT_TRUE(manager->update());

  auto reloaded = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(contents(*reloaded), (Texts{"回复 \"引用\" <b>&</b>", "one", "three"}));
  EXPECT_EQ(reloaded->getVersion(), manager->getVersion());
  ASSERT_EQ(reloaded->getWords().size(), manager->getWords().size());
  for (size_t i = 0; i < reloaded->getWords().size(); ++i) {
    // Compared in written form because the added phrase has only `content` set: its other fields
    // are absent in memory but come back from the file as empty texts and zeros.
    EXPECT_EQ(reloaded->getWords()[i]->makeDictionary(), manager->getWords()[i]->makeDictionary())
        << i;
  }
  EXPECT_EQ(reloaded->getWords().back()->des, Value("changed"));
}

TEST_F(ComWordTest, DeleteOutsideTheListChangesNothing) {
  std::string file = writePlist(
      "words.plist",
      Value(Dictionary{{"version", Value("1")}, {"list", Value(Array{phrase("a"), phrase("b")})}}));
  auto manager = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->deleteWordAtIndex(2));
  // The largest index catches arithmetic that wraps: adding one to it gives 0, and read as a
  // signed number it is -1, which would pass a plain "less than size" check.
  EXPECT_FALSE(manager->deleteWordAtIndex(UINT64_MAX));
  EXPECT_EQ(contents(*manager), (Texts{"a", "b"}));
  EXPECT_TRUE(manager->deleteWordAtIndex(0));
  EXPECT_EQ(contents(*manager), (Texts{"b"}));
}

// An absent version does not block saving. It is written as an empty text, so after one save and
// reload it is present but empty.
TEST_F(ComWordTest, SetWithoutVersionIsWrittenBackWithAnEmptyVersion) {
  std::string file =
      writePlist("words.plist", Value(Dictionary{{"list", Value(Array{phrase("a")})}}));
  auto manager = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(manager);
  EXPECT_EQ(contents(*manager), (Texts{"a"}));
  EXPECT_TRUE(manager->getVersion().isAbsent());
  manager->addWord(BBSComWord::initWithDictionary({{"content", Value("b")}}));
  ASSERT_TRUE(manager->update());

  // The addition survives a new start; the version read back is the empty text.
  auto reloaded = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(contents(*reloaded), (Texts{"b", "a"}));
  EXPECT_EQ(reloaded->getVersion(), Value(""));

  // A manager that loaded nothing never writes either.
  BBSComWordManager bare;
  bare.setResourcePath(path("bare.plist"));
  EXPECT_TRUE(bare.getVersion().isAbsent());
  // Having a path is not enough to save: with nothing loaded, update answers false and creates no
  // file.
  EXPECT_FALSE(bare.update());
  EXPECT_FALSE(exists(path("bare.plist")));
}

TEST_F(ComWordTest, FailedWriteAnswersNoAndKeepsTheList) {
  std::string file =
      writePlist("words.plist",
                 Value(Dictionary{{"version", Value("1")}, {"list", Value(Array{phrase("a")})}}));
  auto manager = BBSComWordManager::initWithPath(file);
  ASSERT_TRUE(manager);
  manager->addWord(BBSComWord::initWithDictionary({{"content", Value("b")}}));
  LogCapture log;
  // The parent folder does not exist, so the write fails; the phrase added just before must still
  // be in the list at the end.
  EXPECT_FALSE(manager->updateToFile(path("missing-folder/words.plist")));
  // A value no property list can hold fails the write instead of writing a broken file.
  manager->getWords().front()->notes = Value::null();
  // The front phrase is "b", the one added last. An object pointer has no property list form, so
  // the whole write has to fail.
  manager->getWords().front()->des = Value(ObjectPtr(std::make_shared<BBSComWord>()));
  // Taken just before the failing update, so the comparison shows that the file on disk was left
  // untouched.
  auto before = bytesOf(file);
  EXPECT_FALSE(manager->update());
  EXPECT_EQ(bytesOf(file), before);
  EXPECT_EQ(contents(*manager), (Texts{"b", "a"}));
}

TEST_F(ComWordTest, NoSetWithoutAFile) {
  FileManager::defaultManager().createDirectoryAtPath(path("folder.plist"));
  // An empty path, a missing file and a folder all give no set. The checks after the loop confirm
  // that the missing path gained neither a file nor a `.corrupt` copy.
  for (const std::string& file : {std::string(), path("missing.plist"), path("folder.plist")}) {
    EXPECT_FALSE(BBSComWordManager::initWithPath(file)) << file;
  }
  EXPECT_FALSE(exists(path("missing.plist")));
  EXPECT_FALSE(exists(path("missing.plist.corrupt")));
}

// Each case is rejected at a different point: unparsable bytes, no bytes, a wrong root, a missing
// `list`, or a `list` of the wrong kind. In each, the original bytes must survive under the
// `.corrupt` name.
TEST_F(ComWordTest, BadFileGivesNoSetAndIsMovedAside) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a property list", "<plist><dict><key>list</key>"},
      {"empty file", ""},
      {"array at the root",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
       "<string>a</string></array></plist>"},
      {"no list",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key>"
       "<string>1</string></dict></plist>"},
      {"list is not an array",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
       "<key>version</key><string>1</string><key>list</key>"
       "<string>a</string></dict></plist>"},
  };
  // A valid set in the same folder, compared byte for byte at the end to show that moving bad
  // files aside leaves other files alone.
  std::string neighbour = writePlist(
      "other.plist", Value(Dictionary{{"version", Value("1")}, {"list", Value(Array{})}}));
  auto neighbourBytes = bytesOf(neighbour);
  for (const auto& c : cases) {
    std::string file = writeBytes("words.plist", c.bytes);
    // Created before the load, so the message naming the moved file is captured, and anew for each
    // case.
    LogCapture log;
    EXPECT_FALSE(BBSComWordManager::initWithPath(file)) << c.name;
    EXPECT_FALSE(exists(file)) << c.name;
    auto aside = bytesOf(file + ".corrupt");
    ASSERT_TRUE(aside) << c.name;
    EXPECT_EQ(std::string(aside->begin(), aside->end()), c.bytes) << c.name;
    EXPECT_TRUE(log.contains("words.plist.corrupt")) << c.name;
    // Frees the name for the next case. If it stayed, the next bad file would get a numbered
    // suffix and the check would read the previous case's bytes.
    FileManager::defaultManager().removeItemAtPath(file + ".corrupt");
  }
  // A second bad file does not replace the first one kept aside.
  std::string file = writeBytes("words.plist", "first");
  EXPECT_FALSE(BBSComWordManager::initWithPath(file));
  // The first file has been moved away, so the same name is free again. This time `.corrupt` is
  // taken and the second file goes to `.corrupt-2`.
  writeBytes("words.plist", "second");
  EXPECT_FALSE(BBSComWordManager::initWithPath(file));
  EXPECT_TRUE(exists(file + ".corrupt"));
  EXPECT_TRUE(exists(file + ".corrupt-2"));
  EXPECT_EQ(bytesOf(neighbour), neighbourBytes);
}

TEST_F(ComWordTest, ShippedResourceIsNeverMoved) {
  FileManager::defaultManager().createDirectoryAtPath(path("bundle"));
  // Makes the test folder the bundle's resource folder, so the broken file counts as a shipped one
  // and has to stay where it is.
  Bundle::main().setResourcePath(path("bundle"));
  std::string file = writeBytes(std::string("bundle/") + kComWordsResourceFileName, "broken");
  LogCapture log;
  EXPECT_FALSE(BBSComWordManager::initWithPath(file));
  // Bundle::main() is shared beyond this test, so the path is set again here. Only EXPECT checks
  // come before it, so a failed one cannot return early and skip this step.
  Bundle::main().setResourcePath("");
  EXPECT_TRUE(exists(file));
  EXPECT_FALSE(exists(file + ".corrupt"));
}

TEST_F(ComWordTest, UserSetLivesInDocuments) {
  EXPECT_EQ(BBSComWordManager::customComWordsPath(),
            AppHome::documentsPath() + "/BBSCustomComwords.plist");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // documents path begins with the test home.
  EXPECT_EQ(AppHome::documentsPath().rfind(home_.path(), 0), 0u);
}

}  // namespace
}  // namespace qimu::test
