/*
 * Exercises a persistent key-value store that is saved as a property list in the Preferences
 * folder of the current home. The fixture gives each test a home of its own; tests set values,
 * look at the file directly, then restart and read again to see what a new process would find. A
 * change is written at once unless a hold is active, and the file it replaces is kept beside it as
 * the last good copy. Much of the code damages, blocks or litters that folder behind the store's
 * back and then checks the values, the log and the files left over. Log captures are created just
 * before the step whose messages they count.
 */
#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace qimu {
namespace {

// An object of a kind a property list has no form for; used below as a value the store must
// refuse.
struct OpaqueDefaultsObject : Object {
  std::string className() const override { return "Opaque"; }
};

class UserDefaultsTest : public ::testing::Test {
 protected:
  // Asks for the store on each call instead of keeping a reference, because standard() answers for
  // the home in force: inside a nested ScopedTestHome the same call gives another store.
  UserDefaults& defaults() { return UserDefaults::standard(); }
  std::string storePath() const {
    return home_.path() + "/Library/Preferences/" + Bundle::main().bundleIdentifier() + ".plist";
  }
  // What a new process would find: the store reloaded from the file.
  void restart() { home_.restart(); }
  // Reads the file without going through the store, so a test can tell what is on disk from what
  // is only in memory.
  std::optional<Value> fileContents() const { return propertyListFromFile(storePath()); }

  // Built before the test body runs, so the first call of defaults() in a test already lands in
  // this home.
  ScopedTestHome home_;
  FileManager& files_ = FileManager::defaultManager();
};

TEST_F(UserDefaultsTest, LivesInThePreferencesFolderOfTheHome) {
  EXPECT_EQ(defaults().filePath(), storePath());
  EXPECT_FALSE(files_.fileExistsAtPath(storePath()));  // nothing written until something is set
  // No synchronize() follows: setting a value writes the file by itself.
  defaults().setBool(true, "flag");
  EXPECT_EQ(*fileContents(), Value(Dictionary{{"flag", Value(true)}}));
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform) {
  defaults().setObject(Value("12abc"), "text");
  defaults().setObject(Value("YES"), "yesText");
  defaults().setInteger(3, "int");
  defaults().setDouble(2.5, "double");
  defaults().setBool(true, "bool");
  defaults().setObject(Value(dataFromString("raw")), "data");
  defaults().setObject(Value(Array{Value(1)}), "array");
  defaults().setObject(Value(Dictionary{{"k", Value("v")}}), "dict");
  // Each row asks for one stored value through four getters. Text gives the number it starts with,
  // so "12abc" is 12 and "YES" is 0, yet both are true as flags. A real number loses its fraction
  // as an integer, 2.5 giving 2. Data, arrays and missing keys convert to nothing: no string, zero
  // and false.
  struct Case {
    const char* key;
    std::optional<std::string> string;
    int64_t integer;
    bool boolean;
    double real;
  } cases[] = {
      {"text", "12abc", 12, true, 12},
      {"yesText", "YES", 0, true, 0},
      {"int", "3", 3, true, 3},
      {"double", "2.5", 2, true, 2.5},
      {"bool", "1", 1, true, 1},
      {"data", std::nullopt, 0, false, 0},
      {"array", std::nullopt, 0, false, 0},
      {"missing", std::nullopt, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(defaults().stringForKey(c.key), c.string);
    EXPECT_EQ(defaults().integerForKey(c.key), c.integer);
    EXPECT_EQ(defaults().boolForKey(c.key), c.boolean);
    EXPECT_EQ(defaults().doubleForKey(c.key), c.real);
  }
  // Unlike the getters above, those for data, arrays and dictionaries convert nothing: a value of
  // another kind gives an empty result.
  EXPECT_EQ(defaults().dataForKey("data"), dataFromString("raw"));
  EXPECT_FALSE(defaults().dataForKey("text"));
  EXPECT_EQ(defaults().arrayForKey("array"), Array{Value(1)});
  EXPECT_FALSE(defaults().arrayForKey("dict"));
  EXPECT_EQ(defaults().dictionaryForKey("dict"), (Dictionary{{"k", Value("v")}}));
  EXPECT_FALSE(defaults().dictionaryForKey("array"));
  EXPECT_TRUE(defaults().objectForKey("missing").isAbsent());
}

TEST_F(UserDefaultsTest, ARestartFindsWhatWasStored) {
  const Value archive(dataFromString("<archive bytes>"));
  const Value history(Array{Value(Dictionary{
      {"title", Value("帖子")}, {"time", Value(Date::fromTimeIntervalSince1970(1767225600))}})});
  defaults().setObject(archive, "setting");
  defaults().setObject(history, "historyList");
  defaults().setInteger(1001, "APP_STARTUP");
  // Larger than 32 bits can hold, so a narrowing on the way to the file or back would show. The
  // cast comes before the shift because shifting a plain int by 40 is undefined.
  defaults().setInteger(int64_t(1) << 40, "big");
  defaults().setBool(false, "APP_RATED");
  defaults().setObject(Value("gone soon"), "temp");
  defaults().removeObjectForKey("temp");
  EXPECT_TRUE(defaults().synchronize());

  restart();
  EXPECT_EQ(defaults().objectForKey("setting"), archive);
  EXPECT_EQ(defaults().objectForKey("historyList"), history);
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 1001);
  EXPECT_EQ(defaults().integerForKey("big"), int64_t(1) << 40);
  // Compared as an object, because boolForKey would also give false if the key had been lost.
  EXPECT_EQ(defaults().objectForKey("APP_RATED"), Value(false));
  EXPECT_TRUE(defaults().objectForKey("temp").isAbsent());

  // Setting an absent value removes the key, and the removal survives too.
  defaults().setObject(Value(), "setting");
  restart();
  EXPECT_TRUE(defaults().objectForKey("setting").isAbsent());
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 1001);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerOnlyForMissingKeysAndAreNeverSaved) {
  defaults().registerDefaults(
      Dictionary{{"allowTracking", Value(true)}, {"UserAgent", Value("agent/1")}});
  // A second registration adds to the first: UserAgent takes the new value, while allowTracking,
  // not named here, keeps its own.
  defaults().registerDefaults(Dictionary{{"UserAgent", Value("agent/2")}});
  EXPECT_TRUE(defaults().boolForKey("allowTracking"));
  EXPECT_EQ(defaults().stringForKey("UserAgent"), "agent/2");

  // A stored false must win over a registered true, so the lookup has to go by whether the key is
  // present and not by its value.
  defaults().setBool(false, "allowTracking");
  EXPECT_FALSE(defaults().boolForKey("allowTracking"));
  EXPECT_EQ(*fileContents(), Value(Dictionary{{"allowTracking", Value(false)}}));

  defaults().removeObjectForKey("allowTracking");
  EXPECT_TRUE(defaults().boolForKey("allowTracking"));
  EXPECT_TRUE(defaults().synchronize());
  // Removing the last stored key leaves a file with an empty dictionary, not a missing file, and
  // the registered values are not in it.
  EXPECT_EQ(*fileContents(), Value(Dictionary{}));

  // Registered values live in memory only, so a program has to register them again at each start.
  restart();
  EXPECT_TRUE(defaults().objectForKey("UserAgent").isAbsent());
}

TEST_F(UserDefaultsTest, CorruptFileIsMovedAsideAndTheStoreStaysUsable) {
  const std::string wrongRoot = stringFromData(*propertyListXMLData(Value(Array{Value(1)})));
  // A valid store that the truncated case cuts: without its last 20 bytes the closing tag is gone.
  // The other special case, wrongRoot, is a well-formed property list whose root is not a
  // dictionary, so parsing alone does not reveal it.
  const std::string good = stringFromData(*propertyListXMLData(Value(Dictionary{{"k", Value(1)}})));
  struct Case {
    const char* name;
    std::string contents;
  } cases[] = {
      {"garbage", "\x01\x02 not a plist"},
      {"truncated", good.substr(0, good.size() - 20)},
      {"root is an array", wrongRoot},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTestHome home;  // a fresh home per case
    const std::string path =
        home.path() + "/Library/Preferences/" + Bundle::main().bundleIdentifier() + ".plist";
    ASSERT_TRUE(files_.createDirectoryAtPath(home.path() + "/Library/Preferences"));
    // The damaged file has to be in place before the first defaults() call in this home, which is
    // when the store reads it.
    ASSERT_TRUE(files_.writeFileAtomically(path, dataFromString(c.contents)));

    LogCapture log;
    // There is no last good copy in this home, so the store starts empty.
    EXPECT_TRUE(defaults().objectForKey("k").isAbsent());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("moved aside to " + path + ".corrupt"));
    EXPECT_EQ(stringFromData(*files_.contentsAtPath(path + ".corrupt")), c.contents);

    // The new file takes the path that moving the damaged one has freed. After the restart it
    // loads normally: the log still has its single line and the file put aside is unchanged.
    defaults().setInteger(7, "after");
    home.restart();
    EXPECT_EQ(defaults().integerForKey("after"), 7);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(stringFromData(*files_.contentsAtPath(path + ".corrupt")), c.contents);
  }
}

TEST_F(UserDefaultsTest, ADamagedFileIsRecoveredFromTheLastGoodCopy) {
  // Each write keeps the file it replaces as the last good copy. After these three the file holds
  // all three keys, and the copy holds setting and favoriesList but not historyList.
  defaults().setObject(Value("张三"), "setting");
  defaults().setObject(Value(Array{Value("thread-1")}), "favoriesList");
  defaults().setObject(Value(Array{Value("thread-2")}), "historyList");  // the last write
  ASSERT_TRUE(defaults().synchronize());

  // One damaged byte in the middle of the file.
  Data bytes = *files_.contentsAtPath(storePath());
  // Only the main file is changed, through the file manager, so the copy beside it stays as the
  // last write left it. The damaged bytes are kept in a local to compare with the file put aside
  // later.
  bytes[bytes.size() / 2] = '<';
  ASSERT_TRUE(files_.writeFileAtomically(storePath(), bytes));

  restart();
  LogCapture log;
  EXPECT_EQ(defaults().objectForKey("setting"), Value("张三"));
  EXPECT_EQ(defaults().objectForKey("favoriesList"), Value(Array{Value("thread-1")}));
  // At most the last write is lost.
  EXPECT_TRUE(defaults().objectForKey("historyList").isAbsent());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("recovered from the last good copy " + storePath() + ".lastgood"));
  // The damaged file is kept aside, and the recovered store is on disk again.
  EXPECT_EQ(*files_.contentsAtPath(storePath() + ".corrupt"), bytes);
  // A second start finds a sound file and logs nothing more, which shows that the recovery was
  // saved and not just held in memory.
  restart();
  EXPECT_EQ(defaults().objectForKey("favoriesList"), Value(Array{Value("thread-1")}));
  EXPECT_EQ(log.lines().size(), 1u);

  // Later writes go on keeping a copy.
  defaults().setObject(Value(Array{Value("thread-3")}), "historyList");
  // This second write is needed: it moves the file with thread-3 into the last good copy. With the
  // write before it alone, the copy would still lack that value, and the recovery below could not
  // bring it back.
  defaults().setInteger(1, "other");
  ASSERT_TRUE(files_.writeFileAtomically(storePath(), dataFromString("<?xml garbage")));
  restart();
  EXPECT_EQ(defaults().objectForKey("historyList"), Value(Array{Value("thread-3")}));
}

TEST_F(UserDefaultsTest, UnstorableValuesAreRefusedWithoutHarmingTheStore) {
  defaults().setObject(Value("kept"), "k");
  // The third value hides its null two levels down, so the check has to go through containers. The
  // last is a string with the control character U+0007, so strings are looked at too and not only
  // the kinds of value.
  const Value bad[] = {
      Value::null(),
      Value(std::make_shared<OpaqueDefaultsObject>()),
      Value(Dictionary{{"nested", Value(Array{Value::null()})}}),
      Value("bell\x07"),
  };
  for (const auto& v : bad) {
    LogCapture log;
    // A refusal returns false, logs the key and leaves the earlier value in place; the key is
    // neither emptied nor removed.
    EXPECT_FALSE(defaults().setObject(v, "k")) << v.description();
    EXPECT_TRUE(log.contains("\"k\" is not stored")) << v.description();
    EXPECT_EQ(defaults().objectForKey("k"), Value("kept"));
  }
  LogCapture log;
  // Keys go through the same check on characters. The value here is fine, and the log names the
  // character found in the key.
  EXPECT_FALSE(defaults().setObject(Value(1), "bad\x01key"));
  EXPECT_TRUE(log.contains("U+0001"));
  // Earlier refusals must not block later saves, so a good value is stored and read back after a
  // restart.
  defaults().setObject(Value("later"), "other");
  EXPECT_TRUE(defaults().synchronize());
  restart();
  EXPECT_EQ(defaults().objectForKey("k"), Value("kept"));
  EXPECT_EQ(defaults().objectForKey("other"), Value("later"));
}

TEST_F(UserDefaultsTest, FailedSaveIsReportedAndRetriedBySynchronize) {
  const std::string folder = home_.path() + "/prefs";
  const std::string path = folder + "/store.plist";
  // A store of its own at a path the test can block, apart from the one defaults() gives.
  UserDefaults store(path);
  // A file where the folder should be: saving cannot succeed.
  ASSERT_TRUE(files_.writeFileAtomically(folder, dataFromString("in the way")));
  LogCapture log;
  // True means the value was accepted, not that it reached the disk: the failed save shows only in
  // the log, and the value can be read from memory.
  EXPECT_TRUE(store.setObject(Value("v"), "k"));
  EXPECT_TRUE(log.contains("saving " + path + " failed"));
  EXPECT_EQ(store.objectForKey("k"), Value("v"));
  // Tries the save again and reports the outcome, so it keeps returning false while the folder
  // cannot be made.
  EXPECT_FALSE(store.synchronize());

  ASSERT_TRUE(files_.removeItemAtPath(folder));
  // No value is set again: the change that failed to save is still pending, and this call writes
  // it, creating the folder as well.
  EXPECT_TRUE(store.synchronize());
  // A second store on the same path starts from the file, so it proves that the value is on disk.
  EXPECT_EQ(UserDefaults(path).objectForKey("k"), Value("v"));
}

TEST_F(UserDefaultsTest, UnreadableFileIsNeverReplaced) {
  // A folder at the store's path cannot be read as a file, nor is it corrupt data to move aside.
  ASSERT_TRUE(files_.createDirectoryAtPath(storePath()));
  LogCapture log;
  defaults().setObject(Value(1), "k");
  // The store goes on working in memory for this run, although nothing it is given will be saved.
  EXPECT_EQ(defaults().objectForKey("k"), Value(1));
  EXPECT_FALSE(defaults().synchronize());
  EXPECT_TRUE(log.contains("settings will not be saved"));
  bool isDirectory = false;
  // The && matters: the flag is filled in by the call on its left, which is evaluated first. The
  // path must still exist and still be a folder.
  EXPECT_TRUE(files_.fileExistsAtPath(storePath(), &isDirectory) && isDirectory);
}

TEST_F(UserDefaultsTest, EachHomeHasItsOwnStore) {
  defaults().setObject(Value("outer"), "k");
  {
    ScopedTestHome inner;
    EXPECT_TRUE(defaults().objectForKey("k").isAbsent());
    defaults().setObject(Value("inner"), "k");
  }
  // The end of the inner scope brings the outer home back, and its store still has its own value
  // under the same key.
  EXPECT_EQ(defaults().objectForKey("k"), Value("outer"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        // Key and value both come from the thread and the round, so no two writes share a key:
        // thread 3 in round 7 stores 307 under "t3-7". A write lost to another thread's save would
        // leave its key missing after the restart.
        defaults().setInteger(t * 100 + i, key);
        EXPECT_EQ(defaults().integerForKey(key), t * 100 + i);
      }
    });
  }
  // The joins come before restart(), so the store is not reloaded while a thread is still writing
  // to it.
  for (auto& th : threads) th.join();
  restart();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(defaults().integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)),
                t * 100 + i);
    }
  }
  // The store and its last good copy; no temporary file is left behind.
  const std::string name = Bundle::main().bundleIdentifier() + ".plist";
  EXPECT_EQ(*files_.contentsOfDirectoryAtPath(home_.path() + "/Library/Preferences"),
            (std::vector<std::string>{name, name + ".lastgood"}));
}

TEST_F(UserDefaultsTest, HeldWritesWriteTheStoreOnceWhenTheLastHoldEnds) {
  defaults().setObject(Value("before"), "kept");  // the file the held writes replace
  // Counts are compared with this starting point, since the write above has already been counted.
  const uint64_t written = defaults().writeCount();
  {
    UserDefaults::HeldWrites outer(defaults());
    {
      UserDefaults::HeldWrites inner(defaults());
      defaults().setInteger(1, "a");
      // Returns true under a hold although nothing is written yet; the unchanged count below
      // confirms it.
      EXPECT_TRUE(defaults().synchronize());
      defaults().setObject(Value("two"), "b");
      // Removals are held back like new values, so the file keeps this key until the outer hold
      // ends.
      defaults().removeObjectForKey("kept");
      EXPECT_TRUE(defaults().synchronize());
    }
    // Read while held: the values, not yet the file.
    EXPECT_EQ(defaults().integerForKey("a"), 1);
    // The inner hold has ended here, but the outer one has not, so the writes stay held: only the
    // last hold to end lets them go.
    EXPECT_EQ(defaults().writeCount(), written);
    EXPECT_EQ(*fileContents(), Value(Dictionary{{"kept", Value("before")}}));
  }
  // Two values set, one key removed and two synchronize() calls come to one write.
  EXPECT_EQ(defaults().writeCount(), written + 1);
  EXPECT_EQ(*fileContents(), Value(Dictionary{{"a", Value(1)}, {"b", Value("two")}}));
  // The file replaced is still the last good copy, and a change after the hold writes at once.
  EXPECT_EQ(*propertyListFromFile(storePath() + ".lastgood"),
            Value(Dictionary{{"kept", Value("before")}}));
  defaults().setBool(true, "after");
  EXPECT_EQ(defaults().writeCount(), written + 2);
  restart();
  EXPECT_EQ(defaults().integerForKey("a"), 1);
  EXPECT_TRUE(defaults().boolForKey("after"));
}

TEST_F(UserDefaultsTest, AHoldWithNothingChangedWritesNothing) {
  { UserDefaults::HeldWrites hold(defaults()); }
  // The store is new in this home, so its count starts at 0 and the end of the hold must not raise
  // it.
  EXPECT_EQ(defaults().writeCount(), 0u);
  EXPECT_FALSE(files_.fileExistsAtPath(storePath()));
}

// A value set to what the store holds is no change; one of another kind (a flag for a number,
// an integer for a real number) or deep inside a container is.
TEST_F(UserDefaultsTest, SettingTheValueTheStoreHoldsWritesNothing) {
  const Value nested(Dictionary{{"list", Value(Array{Value(1), Value("x")})}, {"on", Value(true)}});
  defaults().setObject(Value(1), "number");
  defaults().setObject(Value(2.5), "real");
  defaults().setObject(Value("text"), "text");
  defaults().setObject(nested, "nested");
  // Everything from here to the next check of the count repeats what the store holds, so the count
  // must stay at this number.
  const uint64_t written = defaults().writeCount();
  defaults().setObject(Value(1), "number");
  defaults().setObject(Value(int64_t{1}), "number");
  defaults().setObject(Value(2.5), "real");
  defaults().setObject(Value("text"), "text");
  // The same dictionary as nested with its keys given in the other order; order is not part of the
  // value.
  defaults().setObject(
      Value(Dictionary{{"on", Value(true)}, {"list", Value(Array{Value(1), Value("x")})}}),
      "nested");
  // Removing a key that is not there counts as no change either.
  defaults().removeObjectForKey("missing");
  EXPECT_TRUE(defaults().synchronize());
  EXPECT_EQ(defaults().writeCount(), written);
  // The rows are applied in order, each on top of the one before. The second "nested" row differs
  // from the first only in holding 1 where that held true, so it counts as a change only if the
  // comparison tells kinds apart inside a container too.
  const struct {
    const char* key;
    Value value;
  } changes[] = {
      {"number", Value(true)},
      {"real", Value(int64_t{2})},
      {"text", Value("Text")},
      {"nested",
       Value(Dictionary{{"list", Value(Array{Value(1), Value("y")})}, {"on", Value(true)}})},
      {"nested", Value(Dictionary{{"list", Value(Array{Value(1), Value("y")})}, {"on", Value(1)}})},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.key);
    const uint64_t before = defaults().writeCount();
    defaults().setObject(change.value, change.key);
    // Exactly one more: the change is neither overlooked nor written twice.
    EXPECT_EQ(defaults().writeCount(), before + 1);
  }
  restart();
  // The kind is checked, because integerForKey gives 1 for a flag and for a number alike. The file
  // therefore keeps the two apart.
  EXPECT_EQ(defaults().objectForKey("number").type(), Value::Type::Bool);
}

// A write a kill cut short leaves its temporary file (a whole copy of the store) beside the
// file; the next start removes it, and only it.
TEST_F(UserDefaultsTest, TheTemporaryFilesOfWritesCutShortGoAtTheNextStart) {
  defaults().setObject(Value("kept"), "k");
  // The second write makes the last good copy appear, which the listing at the end expects.
  defaults().setObject(Value("kept too"), "k2");
  const std::string folder = home_.path() + "/Library/Preferences";
  const std::string name = Bundle::main().bundleIdentifier() + ".plist";
  const Data copy = *files_.contentsAtPath(storePath());
  // The names that are cleared away: a dot, the name of the store or of its last good copy,
  // ".tmp-" and six characters.
  const std::vector<std::string> leftovers = {
      "." + name + ".tmp-a1B2c3", "." + name + ".tmp-Zz9Yy8", "." + name + ".lastgood.tmp-QwErTy"};
  // Each of these misses the pattern in one way: five characters after the dash instead of six, an
  // unrelated file, the temporary file of another list, and a name without the dot in front. They
  // must survive.
  const std::vector<std::string> others = {"." + name + ".tmp-short", "other.plist",
                                           ".other.plist.tmp-a1B2c3", name + ".tmp-a1B2c3"};
  for (const std::string& file : leftovers)
    ASSERT_TRUE(files_.writeFileAtomically(folder + "/" + file, copy));
  for (const std::string& file : others)
    ASSERT_TRUE(files_.writeFileAtomically(folder + "/" + file, copy));
  restart();
  // Created after restart() and still in time for the message, because the store is loaded, and
  // the folder cleared, on its first use in the line below.
  LogCapture log;
  EXPECT_EQ(*defaults().stringForKey("k"), "kept");
  std::vector<std::string> expected = {name, name + ".lastgood"};
  expected.insert(expected.end(), others.begin(), others.end());
  // The directory listing comes in sorted order, so the expected names are sorted too; those with
  // a leading dot move to the front.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*files_.contentsOfDirectoryAtPath(folder), expected);
  EXPECT_TRUE(log.contains("removed 3 temporary file(s) of writes cut short"));
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(UserDefaultsKeepAsideTest, EveryValueKeptAsideGetsAPlaceOfItsOwn) {
  ScopedTestHome home;
  UserDefaults& defaults = UserDefaults::standard();
  // With no value under the key there is nothing to keep, and no place is made for it.
  EXPECT_FALSE(defaults.keepValueAside("missing").has_value());
  defaults.setObject(Value("first"), "k");
  EXPECT_EQ(defaults.keepValueAside("k"), "k.corrupt");
  defaults.setObject(Value("second"), "k");
  // The first place is taken by a different value, so the second gets a number, starting at 2. The
  // earlier one is not overwritten.
  EXPECT_EQ(defaults.keepValueAside("k"), "k.corrupt-2");
  EXPECT_EQ(defaults.stringForKey("k.corrupt"), "first");
  EXPECT_EQ(defaults.stringForKey("k.corrupt-2"), "second");
  EXPECT_EQ(defaults.stringForKey("k"), "second");  // the key itself is left to its owner
  // The value under the key is still "second", which already has a place, so that place's name is
  // returned again and no third one is made.
  EXPECT_EQ(defaults.keepValueAside("k"), "k.corrupt-2");  // kept once, not at every start
  EXPECT_TRUE(defaults.objectForKey("k.corrupt-3").isAbsent());
}

}  // namespace
}  // namespace qimu
