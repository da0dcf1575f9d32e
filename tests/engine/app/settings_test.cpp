// Settings: defaults, theme colours, setters with effects, observation and derived answers.
#include "engine/app/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings_test_support.h"
#include "platform/foundation/app_context.h"
#include "platform/ui/ui_device.h"

namespace qimu::test {
namespace {

// Checks what a Settings object answers and what its setters set off. A setter stores its value,
// corrected where needed, refreshes the colours that depend on it, saves in some cases and then
// tells the observers. The tests compare the getters with colours built by hex and grey. Text
// colours follow the brightness only at night, so the tests switch the theme before they look at
// them. Most tests work on their own object from create(), but the login bridge is shared by all
// objects and has to be reset after use.
UIColor hex(const char* text) {
  return kw_colorWithString(text);
}
// White is a fraction from 0 to 1, so callers divide levels of 0 to 255 by 255.
UIColor grey(double white) {
  return UIColor::colorWithWhite(white, 1.0);
}

using ColorGetter = const UIColor& (Settings::*)() const;

TEST_F(SettingsTest, FirstStartGivesTheDefaultsAndWritesNothing) {
  SettingsPtr s = Settings::defaultSetting();
  ASSERT_TRUE(s);
  EXPECT_EQ(Settings::defaultSetting(), s);  // one shared object
  EXPECT_EQ(s->fontType(), 1);
  EXPECT_EQ(s->brightness(), 80);
  EXPECT_FALSE(s->night());
  EXPECT_TRUE(s->loadImage());
  EXPECT_TRUE(s->autoFullScreen());
  EXPECT_TRUE(s->enableFastOperation());
  EXPECT_TRUE(s->hasWeather());
  EXPECT_TRUE(s->useGPSToLocalCity());
  EXPECT_TRUE(s->enableFilter());
  EXPECT_EQ(s->webSliderLeft(), 0);
  EXPECT_EQ(s->cacheModal(), 0);
  EXPECT_EQ(s->threadBKOption(), 0);
  EXPECT_EQ(s->historyEntry(), 0);
  EXPECT_FALSE(s->showTip1());
  EXPECT_FLOAT_EQ(s->favorVersion(), 0.0f);
  EXPECT_FALSE(s->username().has_value());
  EXPECT_FALSE(s->password().has_value());
  EXPECT_FALSE(s->bbsArray().has_value());
  // The user's areas start as an empty list, whereas the board tree above is absent until it is
  // set.
  ASSERT_TRUE(s->bbsDynamicArray().has_value());
  EXPECT_TRUE(s->bbsDynamicArray()->empty());
  EXPECT_EQ(s->backgroundColor(), hex("F7F7F7FF"));
  EXPECT_EQ(s->backgroundColor2(), hex("FFFFFFFF"));
  // The position in this list is the background option, 0 to 3. The default option 0 gives the
  // FFFFFFFF seen in backgroundColor2 above.
  EXPECT_EQ(s->threadBKColors(), (std::vector<UIColor>{hex("FFFFFFFF"), hex("FCFFFCFF"),
                                                     hex("F9F9EBFF"), hex("FDF7FCFF")}));
  // Building the settings saves nothing.
  EXPECT_TRUE(storedSetting().isAbsent());
  EXPECT_FALSE(fileExists(filterPostersPath()));
}

// Each row is checked by day, at night and by day again. The night text colours come from the
// brightness: at 120, frontColor is 120 / 255, about 0.471, and frontGrayColor is 120 * 0.667 /
// 255, about 0.314.
TEST_F(SettingsTest, ThemeColoursByDayAndNight) {
  struct Row {
    const char* name;
    ColorGetter get;
    UIColor day;
    UIColor night;  // at brightness 120
  };
  const Row rows[] = {
      {"frontColor", &Settings::frontColor, grey(10.0 / 255), grey(120.0 / 255)},
      {"frontGrayColor", &Settings::frontGrayColor, grey(30.0 / 255), grey(120 * 0.667 / 255)},
      {"hightLightColor", &Settings::hightLightColor, grey(220.0 / 255), hex("282828FF")},
      {"blockColor", &Settings::blockColor, UIColor::whiteColor(), hex("202020FF")},
      {"borderColor", &Settings::borderColor, grey(202.0 / 255), hex("282828FF")},
      {"seperateColor", &Settings::seperateColor, hex("C8C8C8FF"), hex("282828FF")},
      {"backgroundColor", &Settings::backgroundColor, hex("f7f7e0FF"), hex("121212FF")},
      {"backgroundColor2", &Settings::backgroundColor2, hex("F9F9EBFF"), hex("181818FF")},
      {"line3D1", &Settings::line3D1, hex("DEDEDEFF"), hex("0A0A0AFF")},
      {"line3D2", &Settings::line3D2, hex("FFFFFFFF"), hex("1D1D1DFF")},
      {"navLine", &Settings::navLine, hex("B2B2B2FF"), hex("282828FF")},
      {"tabLine", &Settings::tabLine, hex("B2B2B2FF"), hex("282828FF")},
  };
  SettingsPtr s = Settings::create();
  s->setBrightness(120);
  // The day values expected for backgroundColor and backgroundColor2 are those of option 2;
  // another option would fail these two rows.
  s->setThreadBKOption(2);
  // Rebuilds the colours from the brightness and option just set, so the day check does not depend
  // on what each setter refreshes by itself.
  s->udpateColors();
  // The getter is called through a member pointer. The outer parentheses are needed because a call
  // binds tighter than the .* operator.
  for (const Row& row : rows) EXPECT_EQ((*s.*row.get)(), row.day) << "day " << row.name;
  s->setNight(true);
  for (const Row& row : rows) EXPECT_EQ((*s.*row.get)(), row.night) << "night " << row.name;
  // Going back has to restore each day colour, with nothing left over from the night theme.
  s->setNight(false);
  for (const Row& row : rows) EXPECT_EQ((*s.*row.get)(), row.day) << "day again " << row.name;
}

// Both ends, 50 and 255, are accepted. A value outside is replaced by 80 and not moved to the
// nearer end, so 256 gives 80 and not 255.
TEST_F(SettingsTest, BrightnessOutsideItsRangeBecomes80) {
  struct Case {
    int64_t given;
    int64_t stored;
  };
  const Case cases[] = {{49, 80}, {50, 50}, {120, 120}, {255, 255}, {256, 80}, {-1, 80}, {0, 80}};
  SettingsPtr s = Settings::create();
  // By day the text colours are fixed and would not show the brightness.
  s->setNight(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    s->setBrightness(c.given);
    EXPECT_EQ(s->brightness(), c.stored);
    // The colours must come from the corrected value: for 49 the expected white is 80 / 255, not
    // 49 / 255.
    EXPECT_EQ(s->frontColor(), grey(c.stored / 255.0));
    EXPECT_EQ(s->frontGrayColor(), grey(c.stored * 0.667 / 255.0));
    // Visited titles take three quarters of the brightness and an alpha of 0.55. At 120 the white
    // is 90 / 255, about 0.353.
    EXPECT_EQ(s->cellTitleTextAtNightVisitedColor(),
              UIColor::colorWithWhite(c.stored * 0.75 / 255.0, 0.55));
  }
  // By day the text colours stay the day ones.
  s->setNight(false);
  s->setBrightness(200);
  EXPECT_EQ(s->frontColor(), grey(10.0 / 255));
  EXPECT_EQ(s->frontGrayColor(), grey(30.0 / 255));
}

TEST_F(SettingsTest, ThreadBackgroundOptionSetsThePageAndListBackgrounds) {
  struct Case {
    int64_t option;
    UIColor page;
    UIColor list;  // expected backgroundColor after the setter (starting from option 1's list)
  };
  const Case cases[] = {
      {0, hex("FFFFFFFF"), hex("F7F7F7FF")},      {1, hex("FCFFFCFF"), hex("F8FDF8FF")},
      {2, hex("F9F9EBFF"), hex("f7f7e0FF")},      {3, hex("FDF7FCFF"), hex("F4E8F2FF")},
      {7, UIColor::whiteColor(), hex("F8FDF8FF")},  // out of range: list background unchanged
      {-1, UIColor::whiteColor(), hex("F8FDF8FF")},
  };
  SettingsPtr s = Settings::create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Puts the list background back to F8FDF8FF before each case. Without this the row for 7 would
    // still show F4E8F2FF from option 3, since an option out of range leaves that colour alone.
    s->setThreadBKOption(1);
    s->setThreadBKOption(c.option);
    // Unlike the brightness, an option out of range is stored as given; only the colours fall
    // back.
    EXPECT_EQ(s->threadBKOption(), c.option);
    EXPECT_EQ(s->backgroundColor2(), c.page);
    EXPECT_EQ(s->backgroundColor(), c.list);
  }
  // Rebuilding the colours with an out-of-range option gives the plain list background.
  s->setThreadBKOption(7);
  s->udpateColors();
  EXPECT_EQ(s->backgroundColor(), hex("F7F7F7FF"));
  EXPECT_EQ(s->backgroundColor2(), UIColor::whiteColor());

  s->setNight(true);
  // Neither a valid option nor 9, which is out of range, changes the page background at night.
  for (int64_t option : {0, 2, 3, 9}) {
    s->setThreadBKOption(option);
    EXPECT_EQ(s->backgroundColor2(), hex("181818FF")) << option;
  }
}

TEST_F(SettingsTest, DerivedAnswersFollowTheTheme) {
  SettingsPtr s = Settings::create();
  s->setThreadBKOption(3);
  // By day the name is "day" followed by the background option, so option 3 gives "day3". At night
  // the option plays no part.
  EXPECT_EQ(s->threadCssModel(), "day3");
  EXPECT_EQ(s->keyboardAppearance(), 0);
  EXPECT_EQ(s->actionSheetStyle(), 0);
  EXPECT_EQ(s->activityIndicatorViewStyle(), 2);
  EXPECT_EQ(s->barStyle(), 0);
  EXPECT_EQ(s->placeholderImageName(), "bbs_thumbnail_placeholder.png");
  s->setNight(true);
  EXPECT_EQ(s->threadCssModel(), "night");
  EXPECT_EQ(s->keyboardAppearance(), 1);
  EXPECT_EQ(s->actionSheetStyle(), 1);
  EXPECT_EQ(s->activityIndicatorViewStyle(), 1);
  EXPECT_EQ(s->barStyle(), 1);
  EXPECT_EQ(s->placeholderImageName(), "bbs_thumbnail_placeholder_nt.png");

  // These are read while night is still on, and cellNameDayColor gives its grey all the same.
  EXPECT_EQ(s->titleSelectedColor(), hex("A54A00FF"));
  EXPECT_EQ(s->cellNameDayColor(), lightGrayExColor());
  EXPECT_EQ(s->readedTextFont(), UIFont::systemFontOfSize(15));
}

// An empty text counts as missing just as nil does, for either of the two.
TEST_F(SettingsTest, UserNameAndPasswordBothNeeded) {
  struct Case {
    OptString name, password;
    bool both;
  };
  const Case cases[] = {
      {"ann", "secret", true},    {"ann", "", false},           {"", "secret", false},
      {std::nullopt, "x", false}, {"ann", std::nullopt, false}, {std::nullopt, std::nullopt, false},
  };
  SettingsPtr s = Settings::create();
  for (const Case& c : cases) {
    s->setUsername(c.name);
    s->setPassword(c.password);
    EXPECT_EQ(s->isHaveUserNameAndPwd(), c.both);
  }
}

TEST_F(SettingsTest, ObserversAreToldAfterTheSetterHasDoneItsWork) {
  SettingsPtr s = Settings::create();
  // Only the address matters: it identifies the observers that removeObserver drops later.
  int owner = 0;
  std::vector<std::string> seen;
  UIColor frontAtBrightness, backgroundAtNight;
  bool savedBeforeNightObserver = false;
  // The lambda captures the pointer s by reference. A copy held by an observer of the same object
  // would keep that object alive. The colour is read inside the call to catch the state at the
  // moment of notification.
  s->addObserver("brightness", &owner, [&](const Value& now, const Value& old) {
    seen.push_back("brightness " + now.stringValue() + " from " + old.stringValue());
    frontAtBrightness = s->frontColor();
  });
  s->addObserver("night", &owner, [&](const Value& now, const Value&) {
    seen.push_back("night " + now.stringValue());
    backgroundAtNight = s->backgroundColor();
    // create() writes nothing, so a stored value at this point can only come from the setNight
    // call that is still running.
    savedBeforeNightObserver = !storedSetting().isAbsent();
  });
  for (const char* key : {"threadBKOption", "fontType", "webSliderLeft"}) {
    // key is captured by value because the loop variable is gone by the time the observer runs.
    s->addObserver(key, &owner, [&seen, key](const Value& now, const Value&) {
      seen.push_back(std::string(key) + " " + now.stringValue());
    });
  }

  // Night comes first, since the brightness observer reads frontColor, which follows the
  // brightness only at night.
  s->setNight(true);
  EXPECT_EQ(backgroundAtNight, hex("121212FF"));
  EXPECT_TRUE(savedBeforeNightObserver);
  s->setBrightness(200);
  EXPECT_EQ(frontAtBrightness, grey(200.0 / 255));
  s->setThreadBKOption(2);
  s->setFontType(3);
  s->setWebSliderLeft(2);
  // Plain setters notify nothing.
  s->setHasWeather(false);
  s->setHistoryEntry(2);
  // A true value reads as "1" in stringValue, and the old brightness 80 is the default.
  EXPECT_EQ(seen, (std::vector<std::string>{"night 1", "brightness 200 from 80", "threadBKOption 2",
                                            "fontType 3", "webSliderLeft 2"}));
  // One call drops all five registrations of this owner, so the font change below adds no sixth
  // entry.
  s->removeObserver(&owner);
  s->setFontType(1);
  EXPECT_EQ(seen.size(), 5u);
}

// setNight saves even when the value stays the same, while setLoadImage saves only on a change.
// The steps share one object, so their order matters: "pictures off again" needs the step before
// it.
TEST_F(SettingsTest, OnlyThemeAndPictureChangesSave) {
  SettingsPtr s = Settings::create();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool saves;
  };
  const Step steps[] = {
      {"night on", [&] { s->setNight(true); }, true},
      {"night again", [&] { s->setNight(true); }, true},
      {"pictures off", [&] { s->setLoadImage(false); }, true},
      {"pictures off again", [&] { s->setLoadImage(false); }, false},
      {"brightness", [&] { s->setBrightness(150); }, false},
      {"background", [&] { s->setThreadBKOption(1); }, false},
      {"font", [&] { s->setFontType(2); }, false},
      {"weather", [&] { s->setHasWeather(false); }, false},
  };
  for (const Step& step : steps) {
    // Empties the store so that a save by an earlier step is not taken for one by this step.
    forgetStoredSetting();
    step.change();
    EXPECT_EQ(!storedSetting().isAbsent(), step.saves) << step.what;
  }
  forgetStoredSetting();
  s->didChangeUpdate();
  EXPECT_FALSE(storedSetting().isAbsent());
  // The black list file is written as well, although this test adds no poster.
  EXPECT_TRUE(fileExists(filterPostersPath()));
}

TEST_F(SettingsTest, ScreenBrightnessFollowsTheSystemVersion) {
  SettingsPtr s = Settings::create();
  s->setScreenBrightness(0.25f);
  EXPECT_FLOAT_EQ(s->screenBrightness(), 0.25f);
  s->setScreenBrightness(3.0f);
  // Values above 1 are cut to 1.
  EXPECT_FLOAT_EQ(s->screenBrightness(), 1.0f);
  s->setScreenBrightness(0.4f);
  {
    DeviceProfile old;
    old.systemVersion = "4.3";
    // Lives only to the end of the block. On system 4.3 the getter answers 1.0 and the setter is
    // ignored; afterwards the earlier device is current again and still holds 0.4.
    AppContext run;  // a new process on an older system
    UIDevice::setCurrent(old);
    EXPECT_FLOAT_EQ(s->screenBrightness(), 1.0f);
    s->setScreenBrightness(0.1f);  // writes nothing
  }
  EXPECT_FLOAT_EQ(s->screenBrightness(), 0.4f);
}

// Each answer differs from the one Settings gives without a bridge, so a question that is not
// passed on shows up.
class FakeLoginBridge : public SettingsLoginBridge {
 public:
  ObjectPtr currentUser() const override { return user; }
  BBSAuthorPtr currentUserAuthor() const override { return author; }
  bool isLogined() const override { return true; }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const override {
    // An empty list that is present, as opposed to the absent one expected when no bridge is set.
    return std::vector<HttpCookie>{};
  }
  OptString EULA() const override { return "http://help.example.com/contract.jsp"; }
  // User and author are separate objects, so an answer taken from the wrong one fails the
  // comparison.
  ObjectPtr user = std::make_shared<BBSAuthor>();
  BBSAuthorPtr author = std::make_shared<BBSAuthor>();
};

TEST_F(SettingsTest, LoginQuestionsGoToTheBridge) {
  SettingsPtr s = Settings::create();
  EXPECT_EQ(s->currentUser(), nullptr);
  EXPECT_EQ(s->currentUserAuthor(), nullptr);
  EXPECT_FALSE(s->isLogined());
  EXPECT_FALSE(s->requestUseCustomCookies().has_value());
  EXPECT_FALSE(s->EULA().has_value());

  auto bridge = std::make_shared<FakeLoginBridge>();
  // The bridge belongs to the class, so it also serves s, which was created before it was set.
  Settings::setLoginBridge(bridge);
  EXPECT_EQ(s->currentUser(), bridge->user);
  EXPECT_EQ(s->currentUserAuthor(), bridge->author);
  EXPECT_TRUE(s->isLogined());
  ASSERT_TRUE(s->requestUseCustomCookies().has_value());
  EXPECT_TRUE(s->requestUseCustomCookies()->empty());
  EXPECT_EQ(s->EULA(), "http://help.example.com/contract.jsp");
  // Takes the shared bridge away again, which would otherwise remain for later code, and brings
  // back the answers given without one.
  Settings::setLoginBridge(nullptr);
  EXPECT_FALSE(s->isLogined());
}

}  // namespace
}  // namespace qimu::test
