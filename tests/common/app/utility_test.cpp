/*
 * Checks the static helpers of Utility: system version and device tests, folders and file
 * operations, user defaults, interface files, random texts, formatted sizes, JSON, country names
 * and alerts. Utility keeps some answers once it has read them, so useDevice() starts a new
 * application context where a test needs a clean slate, while UIDevice::setCurrent() alone changes
 * the device under a kept answer. File tests work in a temporary home and, where resources matter,
 * point the main bundle at it. The classes and interface files for the loadNib() tests are
 * registered through the hook on the last line.
 */
#include "common/app/utility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/interface_files.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

// Every test starts from the default device, in a fresh application context.
class UtilityTest : public ::testing::Test {
 protected:
  // A new process on the device: a fresh context, so that nothing Utility kept is left.
  void useDevice(const DeviceProfile& profile) {
    // Ends the old context before the new one is built. Assigning the new one directly would
    // construct it while the old one still exists.
    run_.reset();
    run_ = std::make_unique<AppContext>();
    UIDevice::setCurrent(profile);
  }

  // Empty until useDevice() is called; tests that do not call it create no context of their own
  // here.
  std::unique_ptr<AppContext> run_;
};

// Everything but the version keeps its default, so a test sets just the fields it is about.
DeviceProfile deviceWithVersion(std::string version) {
  DeviceProfile d;
  d.systemVersion = std::move(version);
  return d;
}

// Replaces an existing file and is finished on return, as the temporary stream closes with the
// statement. A missing parent folder goes unreported: nothing is written.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Whether `text` has the shape of `pattern`: '9' a decimal digit, '1' a digit 1-9, 'X' an
// upper-case hexadecimal digit; any other character stands for itself.
bool hasShape(const std::string& text, const std::string& pattern) {
  // Equal lengths are what make pattern[i] valid in the loop.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (pattern[i]) {
      case '9':
        if (c < '0' || c > '9') return false;
        break;
      // Since '1', '9' and 'X' stand for classes, a pattern cannot ask for exactly these
      // characters, whereas the "0.00" of a fraction is matched literally.
      case '1':
        if (c < '1' || c > '9') return false;
        break;
      case 'X':
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        break;
      default:
        if (c != pattern[i]) return false;
    }
  }
  return true;
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as "", just like an empty one, so comparisons here expect
  // non-empty text. The stream buffer iterator keeps white space, which formatted reading would
  // skip.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- System version ----

TEST_F(UtilityTest, VersionThresholdsFollowTheScannedSystemVersion) {
  // Flags in order: 32 40 41 42 43 50 51 52 60 70 80.
  struct Case {
    // Only the leading number counts: "6.1.3" reads as 6.1, " 7.1" as 7.1. Some flags switch on
    // below the number in their name, and the rows pin that down: 4.0 already sets 41, 5.08 sets
    // 51, 5.9 sets 60, 6.9 sets 70 and 7.9 sets 80. In contrast, 3.19 does not set 32.
    std::string text;
    float version;
    std::string flags;
  } cases[] = {
      {"8.3", 8.3f, "11111111111"},   {"7.0", 7.0f, "11111111110"},
      {"6.1.3", 6.1f, "11111111100"}, {"5.1.1", 5.1f, "11111110000"},
      {"5.08", 5.08f, "11111110000"}, {"5.0", 5.0f, "11111100000"},
      {"4.3", 4.3f, "11111000000"},   {"4.2", 4.2f, "11110000000"},
      {"4.0", 4.0f, "11100000000"},   {"3.2", 3.2f, "10000000000"},
      {"3.19", 3.19f, "00000000000"}, {"3.1.3", 3.1f, "00000000000"},
      {"10.2", 10.2f, "11111111111"}, {"5.9", 5.9f, "11111111100"},
      {"6.9", 6.9f, "11111111110"},   {"7.9", 7.9f, "11111111111"},
      {" 7.1", 7.1f, "11111111110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    useDevice(deviceWithVersion(c.text));
    // An exact comparison: the scan has to give the very float that the literal gives.
    EXPECT_EQ(Utility::CurrentIOSVersion(), c.version);
    const bool flags[] = {
        Utility::IOSVersion32Late(), Utility::IOSVersion40Late(), Utility::IOSVersion41Late(),
        Utility::IOSVersion42Late(), Utility::IOSVersion43Late(), Utility::IOSVersion50Late(),
        Utility::IOSVersion51Late(), Utility::IOSVersion52Late(), Utility::IOSVersion60Late(),
        Utility::IOSVersion70Late(), Utility::IOSVersion80Late()};
    std::string got;
    // Packed into text like the row's, so a failure shows at which position the flags part.
    for (bool f : flags) got += f ? '1' : '0';
    EXPECT_EQ(got, c.flags);
    EXPECT_EQ(Utility::isIOS4Late(), Utility::IOSVersion40Late());
  }
}

TEST_F(UtilityTest, TheVersionIsKeptOnceReadButAFailedOrSmallReadingIsReadAgain) {
  // No number to scan gives 0, which is not kept either.
  useDevice(deviceWithVersion("beta"));
  EXPECT_EQ(Utility::CurrentIOSVersion(), 0.0f);
  // setCurrent() and not useDevice(): a new context would throw away the kept version, and the
  // cache would go untested.
  UIDevice::setCurrent(deviceWithVersion("0.5"));
  EXPECT_EQ(Utility::CurrentIOSVersion(), 0.5f);  // kept, but not above 1.0: read again
  UIDevice::setCurrent(deviceWithVersion("7.1"));
  EXPECT_EQ(Utility::CurrentIOSVersion(), 7.1f);
  UIDevice::setCurrent(deviceWithVersion("5.0"));
  EXPECT_EQ(Utility::CurrentIOSVersion(), 7.1f);  // served from the cache from now on
  EXPECT_TRUE(Utility::IOSVersion70Late());
}

TEST_F(UtilityTest, TheMajorVersionIsReadOncePerProcess) {
  // The major version is the number before the first dot, so "10.2.1" gives 10 and not 1; text
  // without a number gives 0.
  struct Case {
    std::string text;
    int major;
  } cases[] = {{"8.3", 8}, {"10.2.1", 10}, {"7", 7}, {"beta", 0}, {"", 0}};
  for (const auto& c : cases) {
    // A new context per row, because the first reading would otherwise answer for the rows after
    // it.
    useDevice(deviceWithVersion(c.text));
    EXPECT_EQ(Utility::DeviceSystemMajorVersion(), c.major) << c.text;
  }
  useDevice(deviceWithVersion("8.3"));
  EXPECT_EQ(Utility::DeviceSystemMajorVersion(), 8);
  UIDevice::setCurrent(deviceWithVersion("9.1"));
  EXPECT_EQ(Utility::DeviceSystemMajorVersion(), 8);
}

// ---- UIDevice kind and screen ----

TEST_F(UtilityTest, DeviceKindComesFromTheIdiomWhenAskableElseFromTheModel) {
  using I = UserInterfaceIdiom;
  // The idiom counts from 3.2 on and when the device answers it; otherwise isiPad() says no and
  // isiPhone() yes, even for the model "iPad". isIPadDevice() accepts either sign, the idiom or
  // the model, and ignores case, so "IPAD" passes. A pod is told by its model and still counts as
  // a phone.
  struct Case {
    std::string name;
    std::string version;
    bool answersIdiom;
    I idiom;
    std::string model;
    bool iPad, iPhone, iPadDevice, iPhoneDevice, iPodDevice;
  } cases[] = {
      {"phone", "8.3", true, I::Phone, "iPhone", false, true, false, true, false},
      {"pad", "8.3", true, I::Pad, "iPad", true, false, true, false, false},
      {"pod counts as phone", "6.1", true, I::Phone, "iPod touch", false, true, false, true, true},
      {"before 3.2 the idiom is not asked", "3.1.3", true, I::Pad, "iPad", false, true, true, true,
       false},
      {"device without the idiom", "4.0", false, I::Pad, "IPAD", false, true, true, true, false},
      {"pad idiom, odd model", "8.3", true, I::Pad, "Simulator", true, false, true, false, false},
      {"empty model", "8.3", true, I::Pad, "", true, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceProfile d = deviceWithVersion(c.version);
    d.answersIdiom = c.answersIdiom;
    d.idiom = c.idiom;
    d.model = c.model;
    useDevice(d);
    EXPECT_EQ(Utility::isiPad(), c.iPad);
    EXPECT_EQ(Utility::isiPhone(), c.iPhone);
    EXPECT_EQ(Utility::isIPadDevice(), c.iPadDevice);
    EXPECT_EQ(Utility::isIPhoneDevice(), c.iPhoneDevice);
    EXPECT_EQ(Utility::isIPodDevice(), c.iPodDevice);
  }
}

TEST_F(UtilityTest, ScreenTestsNeedModesACurrentModeAndTheExactPixelSize) {
  // Scale and mode are separate tests. The 3.1 row has scale 2.0, which is not asked before 3.2,
  // so double scale is false, yet its 640 by 960 mode still makes it retina. The scale must exceed
  // 1.2, and a scale of 3.0 counts as double too.
  struct Case {
    std::string name;
    std::string version;
    double scale;
    bool offersModes;
    // nullopt stands for a screen without a current mode, for which all five size tests fail.
    std::optional<CGSize> mode;
    bool doubleScale;
    std::string modes;  // normal, retina, 5, 6, 6 plus
  } cases[] = {
      {"6", "8.3", 2.0, true, CGSize{750, 1334}, true, "00010"},
      {"6 plus", "8.3", 3.0, true, CGSize{1242, 2208}, true, "00001"},
      {"5", "7.0", 2.0, true, CGSize{640, 1136}, true, "00100"},
      {"retina", "4.0", 2.0, true, CGSize{640, 960}, true, "01000"},
      {"first phones", "4.0", 1.0, true, CGSize{320, 480}, false, "10000"},
      {"scale just above 1.2", "8.3", 1.21, true, CGSize{320, 480}, true, "10000"},
      {"scale 1.2 is not double", "8.3", 1.2, true, CGSize{320, 480}, false, "10000"},
      {"scale unasked before 3.2", "3.1", 2.0, true, CGSize{640, 960}, false, "01000"},
      {"landscape size does not count", "8.3", 2.0, true, CGSize{1334, 750}, true, "00000"},
      {"no modes offered", "8.3", 2.0, false, CGSize{750, 1334}, true, "00000"},
      {"no current mode", "8.3", 2.0, true, std::nullopt, true, "00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceProfile d = deviceWithVersion(c.version);
    d.screenScale = c.scale;
    d.offersScreenModes = c.offersModes;
    d.currentModePixelSize = c.mode;
    useDevice(d);
    EXPECT_EQ(Utility::isScreenDoubleScale(), c.doubleScale);
    std::string got;
    // The order of the calls is the order of the digits in the modes column.
    for (bool f :
         {Utility::isNormalIPhoneDevice(), Utility::isRetainDevice(), Utility::isRetain5Device(),
          Utility::isRetain6Device(), Utility::isRetain6PlusDevice()})
      got += f ? '1' : '0';
    EXPECT_EQ(got, c.modes);
  }
}

// ---- Folders and files ----

TEST_F(UtilityTest, FolderGettersJoinWithOneSeparatorAndCreateWhatTheyPromise) {
  ScopedTestHome home;
  const std::string docs = home.path() + "/Documents";
  EXPECT_EQ(Utility::appDocumentsDir(), docs);
  EXPECT_EQ(Utility::appDocumentsFile("filterposters"), docs + "/filterposters");
  // An empty name gives the folder itself, without a trailing separator.
  EXPECT_EQ(Utility::appDocumentsFile(""), docs);
  EXPECT_EQ(Utility::appCacheDir(), home.path() + "/Library/Caches");
  EXPECT_EQ(Utility::appCacheFile("x.db"), home.path() + "/Library/Caches/x.db");

  // The getters run while this table is being filled, so the folders must exist by the time the
  // loop looks for them. With no project chosen yet, calendarProjectDir() falls back to "Default".
  struct Created {
    std::optional<std::string> path;
    std::string expected;
  } created[] = {
      {Utility::AppDocumentSmileDir(), docs + "/smiles"},
      {Utility::AppDocumentPhotoDir(), docs + "/photos"},
      {Utility::calendarProjectDir(), docs + "/Calendars/Default"},
      {Utility::calendarPaperDir(), docs + "/Calendars/Papers"},
      {Utility::calendarContainerDir(), docs + "/Calendars/Containers"},
      {Utility::calendarBackgroundDir(), docs + "/Calendars/Backgrounds"},
      {Utility::calendarPhotosDir(), docs + "/Calendars/Photos"},
  };
  for (const auto& c : created) {
    EXPECT_EQ(c.path, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }

  // The project name is the last part of the folder's path, and the getter creates the new folder
  // when asked for it.
  Utility::setCurrentCalendarProject("Work");
  EXPECT_EQ(Utility::getCurrentCalendarProject(), "Work");
  EXPECT_EQ(Utility::calendarProjectDir(), docs + "/Calendars/Work");
  EXPECT_TRUE(fs::is_directory(docs + "/Calendars/Work"));
  // Clearing the choice brings the fallback name back rather than an empty answer.
  Utility::setCurrentCalendarProject(std::nullopt);
  EXPECT_EQ(Utility::getCurrentCalendarProject(), "Default");

  EXPECT_EQ(Utility::DeviceListDir(), docs + "/sn_list");
  EXPECT_EQ(Utility::LocalDevicePath(), docs + "/sn_list/local.data");
  EXPECT_EQ(Utility::DeviceListPath(), docs + "/sn_list/list.data");
  EXPECT_EQ(Utility::DeviceListIconPath("a.png"), docs + "/sn_list/icons/a.png");
  EXPECT_FALSE(fs::exists(docs + "/sn_list"));  // never created by the getters
}

TEST_F(UtilityTest, FileGettersRefuseNamesThatLeaveTheirFolder) {
  ScopedTestHome home;
  // Each name is "." or "..", or contains a separator, if only at the end as in "x/". Such names
  // could point outside the folder or below it, so the getters give no path.
  const char* const kNames[] = {"..", ".", "../Library/Preferences/x.plist", "a/b", "/etc/passwd",
                                "a/../../x", "x/"};
  for (const char* name : kNames) {
    EXPECT_EQ(Utility::appDocumentsFile(name), std::nullopt) << name;
    EXPECT_EQ(Utility::appCacheFile(name), std::nullopt) << name;
    EXPECT_EQ(Utility::DeviceListIconPath(name), std::nullopt) << name;
  }
  // Leading dots alone are no reason to refuse: "..x" is an ordinary file name.
  EXPECT_EQ(Utility::appDocumentsFile("..x"), home.path() + "/Documents/..x");

  // The project name becomes part of a path as well, and calendarProjectDir() answers with no path
  // instead of climbing out of the Calendars folder.
  Utility::setCurrentCalendarProject("../../Library");
  EXPECT_EQ(Utility::calendarProjectDir(), std::nullopt);
  EXPECT_FALSE(fs::exists(home.path() + "/Library/Library"));
  Utility::setCurrentCalendarProject(std::nullopt);
}

TEST_F(UtilityTest, AFolderThatCannotBeCreatedIsLoggedAndItsPathStillAnswered) {
  ScopedTestHome home;
  const std::string docs = *Utility::appDocumentsDir();
  // A regular file now occupies the name "Calendars", so no folder can be created beneath it.
  writeFile(docs + "/Calendars", "a file where the folder should be");
  LogCapture log;
  // Unlike a refused name, a failed creation still yields the path. A caller cannot tell from the
  // answer that the folder is missing; the log line is the sign.
  EXPECT_EQ(Utility::calendarPaperDir(), docs + "/Calendars/Papers");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Create " + docs + "/Calendars/Papers failed!"});
}

TEST_F(UtilityTest, ResourceFilesLieInTheBundlesResourceFolder) {
  ScopedTestHome home;
  Bundle::main().setResourcePath(home.path());
  EXPECT_EQ(Utility::appResourceDir(), home.path());
  EXPECT_EQ(Utility::appResourceFile("spam.plist"), home.path() + "/spam.plist");
  // The main bundle must not keep pointing into this test's home.
  Bundle::main().setResourcePath("");
}

TEST_F(UtilityTest, FileOperationsAnswerAsTheFileSystemEndsUp) {
  ScopedTestHome home;
  const std::string root = home.path();
  const std::string file = root + "/note.txt";
  writeFile(file, "note");
  LogCapture log;

  // CreaterFolder
  EXPECT_TRUE(Utility::CreaterFolder(file));  // something is there: YES, even a file
  // The answer YES did not come from replacing the file: it is still a regular file.
  EXPECT_TRUE(fs::is_regular_file(file));
  // Missing parents are created too, here "a" and "b" above "c".
  EXPECT_TRUE(Utility::CreaterFolder(root + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
  // Fails because note.txt, a file, stands where a parent folder is needed.
  EXPECT_FALSE(Utility::CreaterFolder(file + "/sub"));
  EXPECT_TRUE(log.contains("Create " + file + "/sub failed!"));
  EXPECT_TRUE(Utility::FileIsExist(root + "/a/b"));
  EXPECT_FALSE(Utility::FileIsExist(root + "/missing"));
  EXPECT_FALSE(Utility::FileIsExist(""));

  // DeleteFile
  EXPECT_TRUE(Utility::DeleteFile(root + "/missing"));
  // Makes the folder non-empty, so the deletion has to go down through b and c.
  writeFile(root + "/a/b/c/inner.txt", "x");
  EXPECT_TRUE(Utility::DeleteFile(root + "/a"));
  EXPECT_FALSE(fs::exists(root + "/a"));
}

TEST_F(UtilityTest, CopyingReplacesTheTargetAndNeverDestroysTheSource) {
  ScopedTestHome home;
  const std::string root = home.path();
  fs::create_directories(root + "/from");
  fs::create_directories(root + "/to");
  const std::string source = root + "/from/pic.png";
  writeFile(source, "new");

  // The second argument is a folder; the copy takes its name from the last part of the source
  // path.
  EXPECT_TRUE(Utility::CpFile(source, root + "/to"));
  EXPECT_EQ(readFile(root + "/to/pic.png"), "new");
  // Old and new contents differ, so "newer" below can only come from a real replacement. The
  // trailing separator of the folder makes no difference.
  writeFile(root + "/to/pic.png", "old");
  writeFile(source, "newer");
  EXPECT_TRUE(Utility::CpFile(source, root + "/to/"));
  EXPECT_EQ(readFile(root + "/to/pic.png"), "newer");

  EXPECT_FALSE(Utility::CpFile(root + "/from/missing.png", root + "/to"));
  // The copy does not create a missing target folder.
  EXPECT_FALSE(Utility::CpFile(source, root + "/no-such-folder"));

  // The file is already in that folder: removing the target first would remove the file.
  for (const std::string& folder : {root + "/from", root + "/to/../from"}) {
    // The second spelling, "to/../from", names the same folder by another text, so comparing the
    // paths as strings would not notice that source and target are one file.
    EXPECT_TRUE(Utility::CpFile(source, folder)) << folder;
    EXPECT_EQ(readFile(source), "newer") << folder;
  }
}

TEST_F(UtilityTest, UserDefaultsAreStoredAndWrittenAtOnce) {
  ScopedTestHome home;
  Utility::SetUserDefaults("APP_RATED", Value(true));
  // Without a key there is nothing to store under, and the call has to pass quietly. An absent
  // value, as in the next line, reads back as absent.
  Utility::SetUserDefaults(std::nullopt, Value(1));
  Utility::SetUserDefaults("nothing", Value());
  EXPECT_EQ(Utility::GetUserDefaults("APP_RATED"), Value(true));
  EXPECT_TRUE(Utility::GetUserDefaults("nothing").isAbsent());
  EXPECT_TRUE(Utility::GetUserDefaults(std::nullopt).isAbsent());
  home.restart();  // as the next process would read it
  EXPECT_EQ(Utility::GetUserDefaults("APP_RATED"), Value(true));
}

// ---- Interface files ----

struct NibView : Object {
  std::string className() const override { return "UtilityTestNibView"; }
};
// The number tells apart cells made for the same interface file, so a test can see which one was
// picked.
struct NibCell : NibView {
  explicit NibCell(int n = 0) : number(n) {}
  std::string className() const override { return "UtilityTestNibCell"; }
  int number;
};
// Two steps below NibView, so finding it as a view takes more than a look at the direct
// superclass.
struct NibFancyCell : NibCell {
  std::string className() const override { return "UtilityTestNibFancyCell"; }
};
}  // namespace

// The test's classes and interface files, registered in every context.
void setUpUtilityTestNibs(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  // The second argument names the superclass, empty for the root. These strings have to mirror the
  // C++ bases above.
  registry.registerClass<NibView>("UtilityTestNibView", "");
  registry.registerClass<NibCell>("UtilityTestNibCell", "UtilityTestNibView");
  registry.registerClass<NibFancyCell>("UtilityTestNibFancyCell", "UtilityTestNibCell");
  InterfaceFiles& files = InterfaceFiles::shared();
  // loadNib() uses one name both for the file and for the class wanted from it. The view in front
  // is a decoy that must be passed over. Objects are made inside the lambda, so each load yields
  // new ones.
  files.registerFile("UtilityTestNibCell", [] {
    return std::vector<ObjectPtr>{std::make_shared<NibView>(), std::make_shared<NibCell>(1),
                                  std::make_shared<NibCell>(2)};
  });
  // The subclass instance comes before the exact class, so the first fitting object is the fancy
  // cell.
  files.registerFile("UtilityTestNibView", [] {
    return std::vector<ObjectPtr>{std::make_shared<NibFancyCell>(), std::make_shared<NibView>()};
  });
  // Holds superclass instances only, so no object fits the class asked for and the load gives
  // null.
  files.registerFile("UtilityTestNibFancyCell", [] {
    return std::vector<ObjectPtr>{std::make_shared<NibView>(), std::make_shared<NibCell>()};
  });
}

namespace {

TEST_F(UtilityTest, LoadNibGivesTheFirstObjectOfTheClassOrASubclass) {
  auto cell = Utility::loadNib<NibCell>("UtilityTestNibCell");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->number, 1);  // not the view before it, not the second cell
  // The first cell is still held here, so the second cannot have been given its address again.
  EXPECT_NE(Utility::loadNib<NibCell>("UtilityTestNibCell"), cell);  // a new object per load

  // A subclass instance counts as an object of the class.
  auto view = Utility::loadNib("UtilityTestNibView");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->className(), "UtilityTestNibFancyCell");

  // A superclass instance does not.
  EXPECT_EQ(Utility::loadNib("UtilityTestNibFancyCell"), nullptr);
  EXPECT_EQ(Utility::loadNib(std::nullopt), nullptr);
  EXPECT_EQ(Utility::loadNib(""), nullptr);
  EXPECT_EQ(Utility::loadNib("UtilityTestNoSuchFile"), nullptr);
}

// ---- Identifiers and random texts ----

TEST_F(UtilityTest, RandomTextsKeepTheirShapeAndRange) {
  std::set<std::string> uuids;
  // Many rounds, since a single random text would rarely hit the edge of a range. This can expose
  // a wrong value but not prove there is none.
  for (int i = 0; i < 3000; ++i) {
    const std::string r3 = Utility::random3Text();
    ASSERT_EQ(r3.size(), 3u) << r3;
    const int n = std::stoi(r3);
    ASSERT_GE(n, 100);
    // Narrower than three digits demand: 999 is outside the range.
    ASSERT_LE(n, 998);
    const std::string r20 = Utility::randomText20();
    // The pattern is three runs of 8, 8 and 4 digits, none of which starts with a zero; a leading
    // zero would point to a run that came out too short and was padded.
    ASSERT_TRUE(hasShape(r20, "19999999199999991999")) << r20;
    const int z = Utility::randomZeroTo(7);
    ASSERT_GE(z, 0);
    ASSERT_LT(z, 7);
    // Identifiers are drawn in the first 100 rounds. The set drops duplicates, so its size of 100
    // afterwards proves that all were different.
    if (i < 100) {
      const std::string id = Utility::UUID();
      ASSERT_TRUE(hasShape(id, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX")) << id;
      uuids.insert(id);
    }
  }
  EXPECT_EQ(uuids.size(), 100u);
  const std::string fraction = Utility::MathRandom();
  // Two zeros follow the point before the 14 free digits, so the fraction stays below 0.01.
  EXPECT_TRUE(hasShape(fraction, "0.00" + std::string(14, '9'))) << fraction;
}

TEST_F(UtilityTest, RandomZeroToAnswersZeroForAnEmptyRange) {
  // A modulus of zero would be a division by zero; nothing below zero is a range either.
  for (int n : {0, -1, -2147483647 - 1, 1}) EXPECT_EQ(Utility::randomZeroTo(n), 0) << n;
}

TEST_F(UtilityTest, Datetime13IsTheWholeSecondsThenThreeRandomDigits) {
  // The clock stands still at three quarters of a second, so the expected seconds show that the
  // fraction is cut off and not rounded up to 1767225601.
  ScopedManualClock clock(1767225600.75);
  const std::string text = Utility::datetime13();
  ASSERT_EQ(text.size(), 13u);
  EXPECT_EQ(text.substr(0, 10), "1767225600");
  // A suffix of at least 100 has no leading zero, which keeps the text at 10 + 3 = 13 characters.
  EXPECT_GE(std::stoi(text.substr(10)), 100);
}

// ---- Sizes and disk space ----

TEST_F(UtilityTest, DiskSizesAndFrequenciesPickTheirUnitAtTheBoundaries) {
  // Hides the CGSize of the screen tests within this test. A unit changes once its limit is
  // exceeded: 1048576 bytes are still "1024KB", one more gives "1MB". KB and MB are rounded to
  // whole numbers, so 1536 bytes, or 1.5 KB, read "2KB"; GB keeps one decimal.
  struct CGSize {
    uint64_t bytes;
    std::string text;
  } sizes[] = {
      {0, "0KB"},
      {1536, "2KB"},
      {1048576, "1024KB"},
      {1048577, "1MB"},
      {1073741824, "1024MB"},
      {1073741825, "1.0GB"},
      {5368709120, "5.0GB"},
      {UINT64_MAX, "17179869184.0GB"},
  };
  for (const auto& c : sizes) EXPECT_EQ(Utility::StringFromDiskSize(c.bytes), c.text) << c.bytes;

  // Steps of 1000, and here the limit itself already takes the next unit: 1000 is "1 KHz".
  // Rounding follows the choice of unit, so 999999 stays in KHz and reads "1000 KHz". The row with
  // 10 to the 18th falls back to plain Hz.
  struct Frequency {
    uint64_t hz;
    std::string text;
  } frequencies[] = {
      {0, "0 Hz"},
      {999, "999 Hz"},
      {1000, "1 KHz"},
      {999999, "1000 KHz"},
      {1000000, "1 MHz"},
      {2400000000, "2 GHz"},
      {999999999999, "1000 GHz"},
      {1000000000000, "1 THz"},
      {1000000000000000, "1 PHz"},
      {1000000000000000000, "1000000000000000000 Hz"},
  };
  for (const auto& c : frequencies) EXPECT_EQ(Utility::StringFromFrequency(c.hz), c.text) << c.hz;
}

TEST_F(UtilityTest, FreeDiskSpaceIsReadFromTheHomesFileSystem) {
  ScopedTestHome home;
  // The amount depends on the machine, so the test asks for a positive number and for a text that
  // matches its formatting.
  const auto space = Utility::DreeDiskSpace();
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(*space, 0u);
  EXPECT_EQ(Utility::DreeDiskSpaceString(), Utility::StringFromDiskSize(*space));

  // Points the home at a folder that does not exist, so the system call fails with code 2, "no
  // such file or directory" in POSIX.
  AppHome::setRoot(home.path() + "/missing-home");
  LogCapture log;
  EXPECT_FALSE(Utility::DreeDiskSpace().has_value());
  EXPECT_FALSE(Utility::DreeDiskSpaceString().has_value());
  // Guards the [0] below. Two failing calls precede it, and how many lines they log together is
  // left open.
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0],
            "Error Obtaining File System Info: Domain = NSPOSIXErrorDomain, Code = 2");
}

// ---- JSON, countries, identity, alert ----

TEST_F(UtilityTest, ParserJSONStringReadsAnyJSONValueAndLogsOnceForOtherText) {
  // Missing text is quietly absent, whereas empty text is a parse error and logs a line. The JSON
  // text "null" gives a null value, which differs from the absent value of a failure.
  struct Case {
    std::optional<std::string> text;
    Value expected;
    size_t logLines;
  } cases[] = {
      {std::nullopt, Value(), 0},
      {R"({"status":1,"nick":"小明"})", Value(Dictionary{{"status", 1}, {"nick", "小明"}}), 0},
      {"[1,\"a\"]", Value(Array{Value(1), Value("a")}), 0},
      {"3", Value(3), 0},
      {"null", Value::null(), 0},
      {"jsonp({\"a\":1})", Value(), 1},
      {"", Value(), 1},
      {"{\"a\":", Value(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(nil)"));
    // Created anew for each row, so the count covers that row alone.
    LogCapture log;
    const Value got = c.text ? Utility::ParserJSONString(std::string_view(*c.text))
                             : Utility::ParserJSONString(std::nullopt);
    // The type is compared on its own, so null and absent cannot pass for each other however
    // equality treats them.
    EXPECT_EQ(got.type(), c.expected.type());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(log.lines().size(), c.logLines);
  }
}

TEST_F(UtilityTest, CountryNamesComeFromTheBundleListLookedForUntilFound) {
  ScopedTestHome home;
  Bundle::main().setResourcePath(home.path());
  // This failure must not be remembered, or "CN" would stay unknown after the list is written
  // below.
  EXPECT_FALSE(Utility::countryFullName("CN").has_value());  // no list yet
  // "XX" carries a number instead of a name, and the lookup has to treat it like a country that is
  // not listed.
  Dictionary countries{{"CN", "China"}, {"FR", "France"}, {"XX", 3}};
  ASSERT_TRUE(writePropertyListToFile(Value(countries), home.path() + "/country_list.plist"));
  EXPECT_EQ(Utility::countryFullName("CN"), "China");
  EXPECT_FALSE(Utility::countryFullName("DE").has_value());
  EXPECT_FALSE(Utility::countryFullName("XX").has_value());
  EXPECT_FALSE(Utility::countryFullName(std::nullopt).has_value());
  // Kept once read.
  fs::remove(home.path() + "/country_list.plist");
  EXPECT_EQ(Utility::countryFullName("FR"), "France");
  Bundle::main().setResourcePath("");
}

TEST_F(UtilityTest, ShippedCountryListNamesTheHomeCountry) {
  // Reads the list from the source tree, so an edit that drops CN or changes its text fails here.
  // As the list is kept once read, the test relies on starting in a context that has read none.
  Bundle::main().setResourcePath(std::string(QIMU_SOURCE_DIR) + "/app/resources");
  EXPECT_EQ(Utility::countryFullName("CN"), "中国");
  EXPECT_FALSE(Utility::countryFullName("ZZ").has_value());
  Bundle::main().setResourcePath("");
}

TEST_F(UtilityTest, AppIdentityComesFromTheBundle) {
  ScopedTestHome home;
  Bundle::main().setResourcePath(home.path());
  // Written after the resource path was set, so the test counts on the bundle's information not
  // being asked for in between.
  Dictionary info{{"CFBundleShortVersionString", "3.6.1"},
                  {"CFBundleIdentifier", "com.example.bbs"}};
  ASSERT_TRUE(writePropertyListToFile(Value(info), home.path() + "/Info.plist"));
  EXPECT_EQ(Utility::appVersion(), "3.6.1");
  EXPECT_EQ(Utility::appBundleIdentifier(), "com.example.bbs");
  Bundle::main().setResourcePath("");
}

TEST_F(UtilityTest, ShowAlertShowsOneConfirmButtonAndReturnsAtOnce) {
  // Drops tasks left in the main run loop, so runPending() below deals with this test's alert
  // alone.
  RunLoop::main().discardAll();
  auto user = std::make_shared<ScriptedAlertResponder>();
  ScopedAlertResponder scope(user);
  // The tap is scripted before the alert exists, but it is carried out when the run loop runs.
  // That is why the alert is still visible right after showAlert() returns.
  user->tap(0);
  Utility::showAlert("网络不给力");
  const auto shown = UIAlertView::shownAlerts();
  ASSERT_EQ(shown.size(), 1u);
  // The text is shown as the title, and the message stays empty.
  EXPECT_EQ(shown[0].title, "网络不给力");
  EXPECT_EQ(shown[0].message, "");
  EXPECT_EQ(shown[0].buttonTitles, std::vector<std::string>{"确认"});
  EXPECT_EQ(shown[0].cancelButtonIndex, 0);
  EXPECT_FALSE(shown[0].hasDelegate);
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);  // up until the user answers
  RunLoop::main().runPending();
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace qimu

// Stands outside the namespaces, hence the full name of the function. useDevice() replaces the
// context, and each new one needs these classes and files again.
QIMU_CONTEXT_LIBRARY(utility_test_nibs, 9, ::qimu::setUpUtilityTestNibs)
