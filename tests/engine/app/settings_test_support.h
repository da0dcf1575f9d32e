#pragma once
// A fresh application context with a temporary home for the settings tests, and helpers to
// restart (reload from the home as a new process would).
#include <gtest/gtest.h>

#include <string>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/user_defaults.h"

namespace qimu::test {

class SettingsTest : public ::testing::Test {
 protected:

  static UserDefaults& defaults() { return UserDefaults::standard(); }
  static Value storedSetting() { return defaults().objectForKey(kSettingUserDefaultsKey); }
  // Removes the stored settings, so that a later storedSetting() tells whether a save happened.
  static void forgetStoredSetting() { defaults().removeObjectForKey(kSettingUserDefaultsKey); }

  // A new process on the same home: nothing kept in memory, everything read again.
  SettingsPtr restart() {
    home_.restart();
    return Settings::defaultSetting();
  }

  static std::string filterPostersPath() {
    return *Utility::appDocumentsFile(kFilterPostersFileName);
  }
  static bool fileExists(const std::string& path) {
    return FileManager::defaultManager().fileExistsAtPath(path);
  }
  static Data fileBytes(const std::string& path) {
    return FileManager::defaultManager().contentsAtPath(path).value_or(Data());
  }
  static void writeFile(const std::string& path, const Data& data) {
    FileManager::defaultManager().createDirectoryAtPath(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(writeFileAtomically(path, data));
  }

  ScopedTestHome home_;
};

}  // namespace qimu::test
