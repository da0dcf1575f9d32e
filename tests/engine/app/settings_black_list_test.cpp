// The black list of Settings: its operations, its file and the editor's notification.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/app/settings.h"
#include "engine/app/settings_test_support.h"
#include "platform/foundation/notification_center.h"

namespace qimu::test {
namespace {

using Names = std::vector<std::string>;

// Reads the saved list back through the archive, apart from any Settings object, so a test sees
// what is really on disk. The two bracketed markers keep a missing file or a wrong root from
// looking like an empty list, which gives no names at all.
Names namesInFile(const std::string& path) {
  auto data = FileManager::defaultManager().contentsAtPath(path);
  if (!data) return {"<no file>"};
  auto root = unarchiveObjectWithData(*data);
  if (!root || !root->array()) return {"<not a list>"};
  Names out;
  for (const Value& v : *root->array()) out.push_back(v.stringValue());
  return out;
}

TEST_F(SettingsTest, BlackListOperations) {
  SettingsPtr s = Settings::create();
  EXPECT_TRUE(s->filterPosters().empty());
  EXPECT_FALSE(s->isFilterPoster(std::nullopt));
  EXPECT_FALSE(s->isFilterPoster(std::string("troll")));

  s->addFilterPoster(std::string("troll"));
  s->addFilterPoster(std::string("troll"));  // duplicates are kept
  s->addFilterPoster(std::string("spammer"));
  // An absent name adds nothing: four calls leave three entries.
  s->addFilterPoster(std::nullopt);
  EXPECT_EQ(s->filterPosters(), (Names{"troll", "troll", "spammer"}));
  EXPECT_TRUE(s->isFilterPoster(std::string("troll")));
  // Names match by exact case, so "Troll" is not found by "troll".
  EXPECT_FALSE(s->isFilterPoster(std::string("Troll")));

  // One removal takes every equal entry.
  s->removeFilterPoster(std::string("troll"));
  s->removeFilterPoster(std::nullopt);
  s->removeFilterPoster(std::string("nobody"));
  EXPECT_EQ(s->filterPosters(), (Names{"spammer"}));
  EXPECT_FALSE(s->isFilterPoster(std::string("troll")));

  // Changes stay in memory until saved.
  EXPECT_FALSE(fileExists(filterPostersPath()));
  Names copy = s->getFilterPosters();
  copy.push_back("other");
  EXPECT_EQ(s->filterPosters(), (Names{"spammer"}));

  // An absent list is ignored: it neither clears the names nor creates the file.
  s->upFilterPosters(std::nullopt);
  EXPECT_EQ(s->filterPosters(), (Names{"spammer"}));
  EXPECT_FALSE(fileExists(filterPostersPath()));
  // Unlike the single additions and removals above, replacing the whole list also writes the file,
  // with no separate save.
  s->upFilterPosters(Names{"a", "b"});
  EXPECT_EQ(s->filterPosters(), (Names{"a", "b"}));
  EXPECT_EQ(namesInFile(filterPostersPath()), (Names{"a", "b"}));
}

TEST_F(SettingsTest, BlackListFileStatesOnLoad) {
  struct Case {
    const char* what;
    std::optional<Data> file;  // nothing: no file
    Names loaded;
    // True when the file's bytes are expected under the same path with ".corrupt" added.
    bool keptAside;
  };
  auto archiveOf = [](const Value& root) { return *archivedDataWithRootObject(root); };
  // One wrong element rejects the whole list: "x" beside the number 3 loads as no names, not as
  // "x" alone. An empty file differs from no file, since it is kept aside.
  const Case cases[] = {
      {"no file", std::nullopt, {}, false},
      {"a list of names", archiveOf(Value(Array{Value("x"), Value("y")})), {"x", "y"}, false},
      {"an empty list", archiveOf(Value(Array{})), {}, false},
      {"a dictionary", archiveOf(Value(Dictionary{{"x", Value("y")}})), {}, true},
      {"a list holding a number", archiveOf(Value(Array{Value("x"), Value(int32_t(3))})), {}, true},
      {"a nil root", archiveOf(Value()), {}, true},
      {"bytes that are not an archive", dataFromString("garbage"), {}, true},
      {"an empty file", Data(), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = filterPostersPath();
    // The cases share one path, so both files go first; a ".corrupt" left by an earlier case would
    // otherwise be counted for this one.
    FileManager::defaultManager().removeItemAtPath(path);
    FileManager::defaultManager().removeItemAtPath(path + ".corrupt");
    if (c.file) writeFile(path, *c.file);
    SettingsPtr s = Settings::create();
    EXPECT_EQ(s->filterPosters(), c.loaded);
    EXPECT_EQ(fileExists(path + ".corrupt"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(fileBytes(path + ".corrupt"), *c.file);
    }
    // The next save writes a fresh, readable file.
    s->saveFilterPosters();
    // After a rejected file this expects a readable empty list, not the "<no file>" marker.
    EXPECT_EQ(namesInFile(path), c.loaded);
  }
}

TEST_F(SettingsTest, EditorNotificationReplacesTheList) {
  SettingsPtr s = Settings::create();
  // This also saves, so memory and file both start as "troll", the state the rejected objects
  // below must leave alone.
  s->upFilterPosters(Names{"troll"});
  struct Case {
    const char* what;
    Value object;
    Names after;
  };
  // The order matters, as each case starts from the list the one before it left: four rejected
  // objects keep "troll", then "a" and "b" replace it, then the empty list clears them.
  const Case cases[] = {
      {"a dictionary", Value(Dictionary{{"troll", Value("x")}}), {"troll"}},
      {"a text", Value("spammer"), {"troll"}},
      {"nothing", Value(), {"troll"}},
      {"a list with a number", Value(Array{Value("a"), Value(int32_t(1))}), {"troll"}},
      {"a new list", Value(Array{Value("a"), Value("b")}), {"a", "b"}},
      {"an empty list", Value(Array{}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotificationCenter::defaultCenter().post(kBlackListChangedNotification, c.object);
    // Checked straight after the post, so the change and its save must be done by the time post
    // returns.
    EXPECT_EQ(s->filterPosters(), c.after);
    EXPECT_EQ(namesInFile(filterPostersPath()), c.after);
  }
  // A released settings object no longer listens.
  size_t before = NotificationCenter::defaultCenter().observerCount();
  s.reset();
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before - 1);
}

TEST_F(SettingsTest, UnreadableBlackListFileIsNeverOverwritten) {
  // Something that exists under the name but cannot be read as a file: a folder holding data.
  std::string path = filterPostersPath();
  Data original = *archivedDataWithRootObject(Value(Array{Value("keep")}));
  // Writing beneath the path makes the path itself a folder.
  writeFile(path + "/inside", original);
  SettingsPtr s = Settings::create();
  EXPECT_TRUE(s->filterPosters().empty());
  // Gives the save a changed list that it could wrongly write over the folder.
  s->addFilterPoster(std::string("new"));
  s->saveSetting();
  EXPECT_EQ(fileBytes(path + "/inside"), original);
  EXPECT_FALSE(fileExists(path + ".corrupt"));
  EXPECT_FALSE(storedSetting().isAbsent());  // the settings themselves are still saved
}

TEST_F(SettingsTest, BlackListIsSafeFromSeveralThreads) {
  SettingsPtr s = Settings::create();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([s, t] {
      for (int i = 0; i < 200; ++i) {
        std::string name = "p" + std::to_string(t);
        s->addFilterPoster(name);
        s->isFilterPoster(name);
        // Each thread uses its own name and removes it on odd turns, taking both entries added
        // since the last removal. The last turn, 199, is odd, so every thread ends with none of
        // its names left.
        if (i % 2) s->removeFilterPoster(name);
      }
    });
  }
  // All threads must finish before the list is read, or names still in use could show up.
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(s->filterPosters().empty());
}

}  // namespace
}  // namespace qimu::test
