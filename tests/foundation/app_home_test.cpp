/*
 * Checks where the application keeps its files and how it finds its bundled resources, Info.plist
 * values and translated texts. The folder tests steer AppHome through environment variables or
 * through ScopedTestHome, and the bundle tests point the shared Bundle::main() at a small resource
 * folder built inside such a home. Environment, home root and resource path are process-wide, so
 * the scoped objects and TearDown put them back before the next test runs. The last test uses none
 * of this: it scans the application's sources for text keys and looks each one up in the real
 * strings table.
 */
#include "platform/foundation/app_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace qimu {
namespace {

// Sets environment variables for the test's duration and puts the old values back.
class ScopedEnvironment {
 public:
  // Only the first call for a name records the old value, so setting QIMU_RESOURCES twice in a
  // test still restores what was there before the object existed. A null value removes the
  // variable.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // nullopt means the variable did not exist, which is different from an empty value: the
      // destructor then unsets it. The text is copied because a later setenv may invalidate the
      // pointer getenv returned.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

bool isFolder(const std::string& path) {
  bool isDirectory = false;
  // The flag is read only after the path is known to exist, so a plain file and a missing path
  // both give false.
  return FileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && isDirectory;
}

TEST(AppHomeTest, FoldersFollowTheEnvironment) {
  ScopedTestHome scratch;  // only a place for the folders below
  const std::string t = scratch.path();
  // The scratch home has installed its own root. An empty root takes that away, so the paths below
  // come from the environment.
  AppHome::setRoot("");
  // In the variable fields nullptr stands for an unset variable and "" for one that is set but
  // empty. Other values are folder names below the scratch path. The rows go down the order of
  // precedence, each one dropping the source that won before it.
  struct Case {
    const char* name;
    const char* qimuHome;
    const char* xdgData;
    const char* xdgCache;
    const char* home;
    std::string root;
    std::string caches;
  } cases[] = {
      {"explicit home", "q", "xd", "xc", "h", t + "/q", t + "/q/Library/Caches"},
      {"XDG folders", nullptr, "xd", "xc", "h", t + "/xd/qimu", t + "/xc/qimu"},
      {"empty QIMU_HOME counts as unset", "", "xd", "xc", "h", t + "/xd/qimu", t + "/xc/qimu"},
      {"user home", nullptr, nullptr, nullptr, "h", t + "/h/.local/share/qimu",
       t + "/h/.cache/qimu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment env;
    // Puts a name below the scratch path: "xd" becomes t + "/xd". Null and "" both come out as "",
    // so the calls below test the case's own pointer to keep unset and empty apart.
    auto under = [&](const char* v) { return v && *v ? t + "/" + v : std::string(v ? v : ""); };
    std::string q = under(c.qimuHome), xd = under(c.xdgData), xc = under(c.xdgCache),
                h = under(c.home);
    env.set("QIMU_HOME", c.qimuHome ? q.c_str() : nullptr);
    env.set("XDG_DATA_HOME", c.xdgData ? xd.c_str() : nullptr);
    env.set("XDG_CACHE_HOME", c.xdgCache ? xc.c_str() : nullptr);
    env.set("HOME", h.c_str());

    // The test creates none of these folders itself, so the isFolder checks further down rely on
    // AppHome making them while it answers. The second and third case share the same folders,
    // which therefore already exist the second time.
    EXPECT_EQ(AppHome::rootPath(), c.root);
    EXPECT_EQ(AppHome::documentsPath(), c.root + "/Documents");
    EXPECT_EQ(AppHome::preferencesPath(), c.root + "/Library/Preferences");
    EXPECT_EQ(AppHome::temporaryPath(), c.root + "/tmp");
    EXPECT_EQ(AppHome::cachesPath(), c.caches);
    for (const auto& folder :
         {c.root + "/Documents", c.root + "/Library/Preferences", c.root + "/tmp", c.caches}) {
      EXPECT_TRUE(isFolder(folder)) << folder;
    }
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Documents),
              std::vector<std::string>{c.root + "/Documents"});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Caches),
              std::vector<std::string>{c.caches});
  }
}

TEST(AppHomeTest, FolderThatCannotBeCreatedIsLoggedAndStillAnswered) {
  ScopedTestHome home;
  // A plain file takes the place of the Documents folder, so creating the folder there has to
  // fail.
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(home.path() + "/Documents",
                                                                dataFromString("x")));
  // The capture must start before documentsPath() is called, since that call is what writes the
  // log line.
  LogCapture log;
  EXPECT_EQ(AppHome::documentsPath(), home.path() + "/Documents");
  EXPECT_TRUE(log.contains("Create " + home.path() + "/Documents failed"));
}

TEST(AppHomeTest, ScopedTestHomeNestsAndCleansUp) {
  std::string outer, inner;
  {
    ScopedTestHome a;
    outer = a.path();
    EXPECT_EQ(AppHome::rootPath(), outer);
    EXPECT_EQ(AppHome::cachesPath(), outer + "/Library/Caches");
    {
      ScopedTestHome b;
      inner = b.path();
      EXPECT_NE(inner, outer);
      EXPECT_EQ(AppHome::rootPath(), inner);
      // Asking for the path puts a folder into the inner home, so its cleanup has to remove a tree
      // that is not empty.
      AppHome::documentsPath();
    }
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(inner));
    // Leaving the inner scope brings back the outer home's root, not the one from the environment.
    EXPECT_EQ(AppHome::rootPath(), outer);
  }
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(outer));
}

// Gives each test a resource folder of its own inside a temporary home. Bundle::main() is shared
// by all tests, so TearDown clears the path, and it does so while home_ still exists, because
// members are destroyed only after TearDown.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = home_.path() + "/resources";
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(resources_ + "/smilies"));
    ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(resources_ + "/spam.plist",
                                                                  dataFromString("x")));
    ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(resources_ + "/smilies/1.gif",
                                                                  dataFromString("x")));
    // This file lies beside the resource folder and really exists. Lookups such as "../outside"
    // therefore fail because they leave the folder, not because nothing is there.
    ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(home_.path() + "/outside.plist",
                                                                  dataFromString("x")));
    Bundle::main().setResourcePath(resources_);
  }
  void TearDown() override { Bundle::main().setResourcePath(""); }

  ScopedTestHome home_;
  std::string resources_;
};

TEST_F(BundleTest, ResourceFolderComesFromTestThenEnvironmentThenSourceTree) {
  ScopedEnvironment env;
  // The elsewhere folder is never created, so resourcePath() is expected to answer with the
  // variable's value whether or not the folder exists.
  env.set("QIMU_RESOURCES", (home_.path() + "/elsewhere").c_str());
  EXPECT_EQ(Bundle::main().resourcePath(), resources_);
  Bundle::main().setResourcePath("");
  EXPECT_EQ(Bundle::main().resourcePath(), home_.path() + "/elsewhere");
  env.set("QIMU_RESOURCES", nullptr);
  EXPECT_EQ(Bundle::main().resourcePath(), std::string(QIMU_SOURCE_DIR) + "/app/resources");
}

TEST_F(BundleTest, FindsResourcesByNameAndType) {
  // The type may be written with or without its dot, and an empty type means the name is already
  // complete. A folder counts as found too. "smilies/../../outside" goes down one level and up
  // two, so it ends at the existing outside.plist and must still be refused.
  struct Case {
    const char* name;
    const char* type;
    bool found;
    const char* file;
  } cases[] = {
      {"spam", "plist", true, "spam.plist"},   {"spam", ".plist", true, "spam.plist"},
      {"spam.plist", "", true, "spam.plist"},  {"smilies/1", "gif", true, "smilies/1.gif"},
      {"smilies", "", true, "smilies"},        {"country_list", "plist", false, nullptr},
      {"spam", "txt", false, nullptr},         {"", "plist", false, nullptr},
      {"../outside", "plist", false, nullptr}, {"smilies/../../outside", "plist", false, nullptr},
      {"/etc/passwd", "", false, nullptr},
  };
  for (const auto& c : cases) {
    auto path = Bundle::main().pathForResource(c.name, c.type);
    EXPECT_EQ(path.has_value(), c.found) << c.name << "." << c.type;
    // c.file is null in the rows that expect nothing, so the second condition keeps an unexpected
    // match from adding a null pointer to a string.
    if (path && c.found) {
      EXPECT_EQ(*path, resources_ + "/" + c.file);
    }
  }
}

TEST_F(BundleTest, InfoDictionaryMergesTheFileOverBuiltInValues) {
  // The resource folder has no Info.plist yet, so these are the built-in values alone.
  EXPECT_EQ(Bundle::main().infoDictionary(),
            (Dictionary{{"CFBundleShortVersionString", Value("1.0")},
                        {"CFBundleDisplayName", Value("qimu")},
                        {"CFBundleIdentifier", Value("org.qimu.qimu")},
                        {"CFBundleVersion", Value("1")},
                        {"CFBundleDevelopmentRegion", Value("zh_CN")}}));
  EXPECT_EQ(Bundle::main().bundleIdentifier(), "org.qimu.qimu");

  // One key replaces a built-in value and one is new. CFBundleDisplayName is left out of the file
  // and must keep its built-in value.
  ASSERT_TRUE(writePropertyListToFile(
      Value(Dictionary{{"CFBundleShortVersionString", Value("2.3")}, {"Extra", Value(5)}}),
      resources_ + "/Info.plist"));
  Bundle::main().setResourcePath(resources_);  // the folder is read again
  EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("2.3"));
  EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("Extra"), Value(5));
  EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName"), Value("qimu"));

  // An identifier that would leave the preferences folder is not used as a file name.
  ASSERT_TRUE(writePropertyListToFile(Value(Dictionary{{"CFBundleIdentifier", Value("../../x")}}),
                                      resources_ + "/Info.plist"));
  Bundle::main().setResourcePath(resources_);
  EXPECT_EQ(Bundle::main().bundleIdentifier(), "org.qimu.qimu");

  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(resources_ + "/Info.plist",
                                                                dataFromString("<plist>")));
  Bundle::main().setResourcePath(resources_);
  // The capture starts after setResourcePath() and still has to see the message, so the file is
  // read at the first lookup and not when the path is set.
  LogCapture log;
  EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("1.0"));
  EXPECT_TRUE(log.contains("Info.plist"));
  EXPECT_EQ(Bundle::main().localizedString("确认"), "确认");
}


// The strings table of the resource folder gives a key its text; a key it lacks, or any key
// while the table is missing or unusable, reads as itself (the unusable table logged once).
TEST_F(BundleTest, TheStringsTableGivesEachKeyItsText) {
  const std::string table = resources_ + "/Localizable.strings";
  ASSERT_TRUE(writePropertyListToFile(
      Value(Dictionary{{"WebView_FailedToLoad", Value("页面加载失败")}, {"确认", Value("确认")}}),
      table));
  Bundle::main().setResourcePath(resources_);
  EXPECT_EQ(Bundle::main().localizedString("WebView_FailedToLoad"), "页面加载失败");
  EXPECT_EQ(Bundle::main().localizedString("确认"), "确认");
  EXPECT_EQ(Bundle::main().localizedString("NotInTheTable"), "NotInTheTable");

  // An array is a valid property list but not a dictionary, so the file can be read and yet holds
  // no keys to look up.
  ASSERT_TRUE(writePropertyListToFile(Value(Array{Value("x")}), table));
  Bundle::main().setResourcePath(resources_);
  LogCapture log;
  EXPECT_EQ(Bundle::main().localizedString("WebView_FailedToLoad"), "WebView_FailedToLoad");
  EXPECT_EQ(Bundle::main().localizedString("确认"), "确认");
  const auto lines = log.lines();
  // Two lookups have gone through the unusable table by now. A count of 1 shows that the failed
  // read is remembered and not repeated for each key.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("Localizable.strings") != std::string::npos;
                          }),
            1);
}

// Every key the application's code asks the strings table for (each call names its key as a
// text) has a text in the table the application ships.
TEST(ShippedStringsTableTest, EveryKeyTheCodeAsksForHasAText) {
  namespace fs = std::filesystem;
  const fs::path source = QIMU_SOURCE_DIR;
  auto table = propertyListFromFile((source / "app/resources/Localizable.strings").string());
  ASSERT_TRUE(table && table->isDictionary()) << "app/resources/Localizable.strings";
  // Group 1 is the string literal with its quotes, and escaped characters inside do not end it.
  // The group is optional: a call with a variable still matches, but with the group unset, which
  // the assertion below reports.
  const std::regex call(R"(localizedString\(\s*("(?:[^"\\]|\\.)*")?)");
  // The function's own signature also looks like a call without a literal. It is told apart by its
  // std::string_view parameter.
  const std::regex declaration(R"(localizedString\(\s*std::string_view)");
  std::set<std::string> keys;
  for (const char* folder : {"src", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) {
        continue;
      }
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      const std::string code = text.str();
      if (code.find("localizedString") == std::string::npos) continue;
      for (auto it = std::sregex_iterator(code.begin(), code.end(), call);
           it != std::sregex_iterator(); ++it) {
        const std::smatch& found = *it;
        // The slice starts at the match and serves both the declaration test and the failure
        // message. substr shortens it by itself near the end of a file.
        const std::string rest = code.substr(static_cast<size_t>(found.position(0)), 60);
        if (std::regex_search(rest, declaration)) continue;
        ASSERT_TRUE(found[1].matched)
            << fs::relative(path, source).string() << " asks a key that is not a text: " << rest;
        const std::string literal = found[1].str();
        // Drops the two quotes: a literal of 4 characters, "OK" with its quotes, gives substr(1,
        // 2). The set merges repeated keys, so each is looked up once.
        keys.insert(literal.substr(1, literal.size() - 2));
      }
    }
  }
  // Without this bound, a pattern that no longer matched anything would leave the set empty and
  // the loop below would pass without checking a key.
  EXPECT_GE(keys.size(), 10u) << "the scan finds the calls";
  for (const std::string& key : keys) {
    const std::string* text = table->dictionary()->get(key).string();
    EXPECT_TRUE(text && !text->empty()) << "no text for \"" << key << "\"";
  }
  EXPECT_EQ(table->dictionary()->get("WebView_FailedToLoad").stringValue(), "页面加载失败");
}

}  // namespace
}  // namespace qimu
