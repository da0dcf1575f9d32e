// Settings in the user defaults: restart round trip, reading never writes, recovery from
// unusable stored values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "engine/app/settings_test_support.h"
#include "engine/model/model_test_support.h"
#include "platform/foundation/log.h"

namespace qimu::test {
namespace {

// Checks how settings and the black list survive in storage. The round trip tests fill an object
// through changeEverything, save it, call restart() for a newly loaded object and compare that
// through expectEverything, so a value added to one of the two helpers belongs in the other as
// well. The archive lies in the user defaults under kSettingUserDefaultsKey, while the black list
// has its own file at filterPostersPath(). The other tests plant partial or unusable values and
// check what loading makes of them. A raw value has to be in the store before restart() is called,
// because loading happens there.
BBSAreaPtr areaWith(const std::string& name, const std::string& index,
                    std::vector<BBSTopicPtr> boards) {
  auto area = BBSArea::initWithValue(name, index, false);
  area->list = std::move(boards);
  return area;
}

BBSTopicPtr storedBoard(const std::string& name, const std::string& index, bool favor) {
  return BBSTopic::initWithValue(name, "http://bbs.example.com/ajax/page/subList", index, favor,
                                 "s1", "Section");
}

// Every archived value set away from its default.
void changeEverything(Settings& s) {
  s.setUsername("ann");
  s.setPassword("p@ss");
  s.setLoadImage(false);
  s.setAutoFullScreen(false);
  s.setEnableFastOperation(false);
  s.setFontType(3);
  s.setHistoryEntry(2);
  s.setFilterOption(1);
  s.setFavorOption(4);
  s.setBbsArray(
      BBSAreaList{areaWith("Tree", "a1", {storedBoard("One", "1", true), storedBoard("Two", "2", false)})});
  s.setBbsDynamicArray(BBSAreaList{areaWith("Mine", "u1", {storedBoard("Three", "3", false)})});
  s.setNight(true);
  // 120 lies inside the accepted range of 50 to 255. A value outside it would turn into 80, which
  // is also the default, and the round trip would then prove nothing.
  s.setBrightness(120);
  // 2 passes the check made on decoding, whereas 3 would come back as 1.
  s.setWebSliderLeft(2);
  s.setHasWeather(false);
  s.setUseGPSToLocalCity(false);
  s.setFavorVersion(2.5f);
  s.setCacheModal(2);
  s.setThreadBKOption(3);
  s.setShowTip1(true);
  s.setEnableFilter(false);
  s.setFavorTopics(BBSTopicList{storedBoard("One", "1", true)});
}

// Favourites and the black list are not compared here; the restart test checks them itself.
void expectEverything(const Settings& s) {
  EXPECT_EQ(s.username(), "ann");
  EXPECT_EQ(s.password(), "p@ss");
  EXPECT_FALSE(s.loadImage());
  EXPECT_FALSE(s.autoFullScreen());
  EXPECT_FALSE(s.enableFastOperation());
  EXPECT_EQ(s.fontType(), 3);
  EXPECT_EQ(s.historyEntry(), 2);
  EXPECT_EQ(s.filterOption(), 1);
  EXPECT_EQ(s.favorOption(), 4);
  EXPECT_TRUE(s.night());
  EXPECT_EQ(s.brightness(), 120);
  EXPECT_EQ(s.webSliderLeft(), 2);
  EXPECT_FALSE(s.hasWeather());
  EXPECT_FALSE(s.useGPSToLocalCity());
  EXPECT_FLOAT_EQ(s.favorVersion(), 2.5f);
  EXPECT_EQ(s.cacheModal(), 2);
  EXPECT_EQ(s.threadBKOption(), 3);
  EXPECT_TRUE(s.showTip1());
  EXPECT_FALSE(s.enableFilter());
  // Colours rebuilt from the restored theme.
  EXPECT_EQ(s.frontColor(), UIColor::colorWithWhite(120.0 / 255, 1.0));
  // The page background at night is 181818FF whatever the background option. With option 3, set
  // above, the day colour would be FDF7FCFF instead.
  EXPECT_EQ(s.backgroundColor2(), kw_colorWithString("181818FF"));

  auto tree = s.bbsArray();
  // The ASSERT lines guard the dereferences that follow. A failing one leaves only this helper,
  // and the calling test goes on.
  ASSERT_TRUE(tree.has_value());
  ASSERT_EQ(tree->size(), 2u);  // the tree's area, then the user's
  EXPECT_EQ((*tree)[0]->name, "Tree");
  ASSERT_TRUE((*tree)[0]->list.has_value());
  ASSERT_EQ((*tree)[0]->list->size(), 2u);
  EXPECT_EQ((*(*tree)[0]->list)[0]->name, "One");
  EXPECT_TRUE((*(*tree)[0]->list)[0]->favor);
  EXPECT_EQ((*(*tree)[0]->list)[1]->index, "2");
  ASSERT_TRUE(s.bbsDynamicArray().has_value());
  ASSERT_EQ(s.bbsDynamicArray()->size(), 1u);
  EXPECT_EQ((*s.bbsDynamicArray())[0]->name, "Mine");
  EXPECT_EQ((*tree)[1]->name, "Mine");
}

TEST_F(SettingsTest, RestartRestoresEverySettingAndTheBlackList) {
  SettingsPtr s = Settings::defaultSetting();
  changeEverything(*s);
  s->addFilterPoster(std::string("troll"));
  s->addFilterPoster(std::string("spammer"));
  // setBrightness does not save and runs after setNight, which does, so the full state needs this
  // explicit save to be sure of reaching the store.
  s->saveSetting();

  SettingsPtr again = restart();
  // A different object shows that the values below were read from the store and are not those
  // still in memory.
  ASSERT_NE(again, s);
  expectEverything(*again);
  auto& favourites = again->favorTopics();
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0]->name, "One");
  EXPECT_EQ(again->filterPosters(), (std::vector<std::string>{"troll", "spammer"}));
  // Nil texts stay nil.
  again->setUsername(std::nullopt);
  again->saveSetting();
  EXPECT_FALSE(restart()->username().has_value());
}

TEST_F(SettingsTest, LoadingNeverSavesAndAStoredSettingSurvivesACrash) {
  SettingsPtr s = Settings::defaultSetting();
  changeEverything(*s);
  s->addFilterPoster(std::string("troll"));
  s->saveSetting();
  // Snapshots of both stores, taken after the last save, so that any write during loading shows up
  // as a difference.
  Value stored = storedSetting();
  Data blackList = fileBytes(filterPostersPath());

  // Load, then "crash" before any save: the store must still hold the full settings.
  SettingsPtr loaded = restart();
  EXPECT_EQ(storedSetting(), stored);
  EXPECT_EQ(fileBytes(filterPostersPath()), blackList);
  expectEverything(*loaded);
  expectEverything(*restart());

  // Building a fresh object does not touch the store either.
  SettingsPtr fresh = Settings::create();
  // A save from create() would have replaced the full archive with one of defaults.
  EXPECT_EQ(storedSetting(), stored);
  (void)fresh;
}

// Each object is decoded from the listed fields alone. Brightness 300 and 49 become 80 while 50,
// the lower bound, is kept, and slider 3 becomes 1. A missing fontType keeps its default 1, but
// one holding a text decodes to 0.
TEST_F(SettingsTest, ArchivedValuesAreCorrectedWhereTheyEnter) {
  struct Case {
    const char* what;
    Dictionary fields;
    int64_t webSliderLeft;
    int64_t brightness;
    int32_t fontType;
  };
  const Case cases[] = {
      {"slider 3", {{"webSliderLeft", Value(int64_t(3))}}, 1, 80, 1},
      {"slider 2", {{"webSliderLeft", Value(int64_t(2))}}, 2, 80, 1},
      {"brightness 300", {{"brightness", Value(int64_t(300))}}, 0, 80, 1},
      {"brightness 49", {{"brightness", Value(int64_t(49))}}, 0, 80, 1},
      {"brightness 50", {{"brightness", Value(int64_t(50))}}, 0, 50, 1},
      {"missing keys keep defaults", {{"fontType", Value(int32_t(4))}}, 0, 80, 4},
      {"mistyped value", {{"fontType", Value("big")}}, 0, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = decodePartial<Settings>("Settings", c.fields);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->webSliderLeft(), c.webSliderLeft);
    EXPECT_EQ(s->brightness(), c.brightness);
    EXPECT_EQ(s->fontType(), c.fontType);
    // No case supplies these keys, so they show the defaults for absent values.
    EXPECT_TRUE(s->loadImage());
    EXPECT_TRUE(s->enableFilter());
    EXPECT_TRUE(s->bbsDynamicArray().has_value());
  }
  // A decoded object saves its later changes.
  auto decoded = decodePartial<Settings>("Settings", {{"night", Value(true)}});
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->night());
  // Nothing has saved so far in this test, so an empty store shows that decoding night did not
  // write, although calling setNight does.
  EXPECT_TRUE(storedSetting().isAbsent());
  decoded->setNight(false);
  EXPECT_FALSE(storedSetting().isAbsent());
}

TEST_F(SettingsTest, UnusableStoredValuesAreKeptAsideAndDefaultsUsed) {
  // A well-formed archive whose root is a BBSArea, so it can be unarchived but does not yield
  // Settings.
  auto foreignArchive = [] {
    auto data = archivedDataWithRootObject(Value(ObjectPtr(BBSArea::initWithValue("Area"))));
    return Value(*data);
  };
  struct Case {
    const char* what;
    Value stored;
    // Whether the value is still under its key after loading. Bytes that cannot be unarchived are
    // removed, while a readable value of the wrong kind stays until the next save.
    bool staysUnderKey;
  };
  const Case cases[] = {
      {"bytes that are not an archive", Value(dataFromString("not an archive at all")), false},
      {"empty bytes", Value(Data()), false},
      {"an archive of another class", foreignArchive(), true},
      {"a text", Value("night=1"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the copy of the previous case. Otherwise the new value would be kept under a numbered
    // key and the comparison below would see the old one.
    defaults().removeObjectForKey("setting.corrupt");
    defaults().setObject(Value("kept"), "favoriesList");
    defaults().setObject(c.stored, kSettingUserDefaultsKey);
    LogCapture log;
    SettingsPtr s = restart();
    EXPECT_EQ(s->fontType(), 1);
    EXPECT_FALSE(s->night());
    EXPECT_EQ(defaults().objectForKey("setting.corrupt"), c.stored);
    EXPECT_EQ(storedSetting().isAbsent(), !c.staysUnderKey);
    EXPECT_EQ(defaults().objectForKey("favoriesList"), Value("kept"));
    // The next save replaces the bad value; its copy stays aside.
    s->saveSetting();
    // For the text case this also shows the change of type from text to archive data.
    EXPECT_TRUE(storedSetting().isData());
    EXPECT_EQ(restart()->fontType(), 1);
    EXPECT_EQ(defaults().objectForKey("setting.corrupt"), c.stored);
  }
}

// Copies take the first free name: "setting.corrupt", then "setting.corrupt-2", then
// "setting.corrupt-3".
TEST_F(SettingsTest, ASecondBadValueDoesNotOverwriteTheFirstKeptAside) {
  defaults().setObject(Value(dataFromString("first")), kSettingUserDefaultsKey);
  restart();
  defaults().setObject(Value(dataFromString("second")), kSettingUserDefaultsKey);
  restart();
  EXPECT_EQ(defaults().objectForKey("setting.corrupt"), Value(dataFromString("first")));
  EXPECT_EQ(defaults().objectForKey("setting.corrupt-2"), Value(dataFromString("second")));

  // A value left under the key (another class) is kept aside once, not at every start.
  defaults().setObject(Value("foreign"), kSettingUserDefaultsKey);
  restart();
  restart();
  EXPECT_EQ(defaults().objectForKey("setting.corrupt-3"), Value("foreign"));
  EXPECT_TRUE(defaults().objectForKey("setting.corrupt-4").isAbsent());
}

}  // namespace
}  // namespace qimu::test
