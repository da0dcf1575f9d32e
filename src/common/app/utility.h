#pragma once
// Utility: the shared toolbox of every part of the application. It has no instances; every
// operation is a class operation. It answers where the application's folders are, manages
// files and folders, loads a view object from its interface file, makes unique and random
// texts, tells the device kind, the screen mode and the system version, reads JSON text and
// gives the application's version and bundle identifier.
//
// Paths are absolute path strings; nullopt stands for the absent path (no such folder).
// Joining a folder and a name puts exactly one separator between them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class Utility {
 public:
  Utility() = delete;

  // ---- Folders of the application ----

  // The bundle's resource folder; nullopt when there is none.
  static std::optional<std::string> appResourceDir();
  static std::optional<std::string> appResourceFile(std::string_view name);
  // The first Documents folder of the user domain (a leading "~" expanded).
  static std::optional<std::string> appDocumentsDir();
  // A file of the Documents (Caches) folder ("" is the folder itself); nullopt when there is no
  // such folder, or when the name is "." or "..", or holds a "/" and so would reach elsewhere.
  static std::optional<std::string> appDocumentsFile(std::string_view name);
  // The first Caches folder of the user domain.
  static std::optional<std::string> appCacheDir();
  static std::optional<std::string> appCacheFile(std::string_view name);

  // Documents/smiles and Documents/photos, created (with missing parents) when missing. A
  // folder that cannot be created is logged; its path is answered all the same.
  static std::optional<std::string> AppDocumentSmileDir();
  static std::optional<std::string> AppDocumentPhotoDir();
  // Documents/Calendars/<current calendar project> (nullopt for a project name that would leave
  // Calendars), and Documents/Calendars/Papers,
  // /Containers, /Backgrounds and /Photos, each created when missing.
  static std::optional<std::string> calendarProjectDir();
  static std::optional<std::string> calendarPaperDir();
  static std::optional<std::string> calendarContainerDir();
  static std::optional<std::string> calendarBackgroundDir();
  static std::optional<std::string> calendarPhotosDir();
  // The current calendar project's name: "Default" until another is set (setting nullopt
  // brings "Default" back on the next read).
  static std::string getCurrentCalendarProject();
  static void setCurrentCalendarProject(std::optional<std::string> project);
  // Documents/sn_list (not created) and the files and folder in it.
  static std::optional<std::string> DeviceListDir();
  static std::optional<std::string> LocalDevicePath();
  static std::optional<std::string> DeviceListPath();
  static std::optional<std::string> DeviceListIconDir();
  // A file of the icons folder; nullopt for a name that would leave it, as above.
  static std::optional<std::string> DeviceListIconPath(std::string_view name);

  // ---- Files ----

  // Whether a file or folder exists at the path.
  static bool FileIsExist(const std::string& path);
  // True at once when something (a folder, or even a file) exists at the path; otherwise
  // creates the folder with its missing parents. A failure logs "Create <path> failed!" and
  // answers false.
  static bool CreaterFolder(const std::string& path);
  // True when nothing exists at the path; otherwise removes it and answers whether that worked.
  static bool DeleteFile(const std::string& path);
  // Copies the file into the folder under its own name, removing whatever was there first;
  // answers whether the copy worked. A file copied into its own folder is already in place:
  // it is left untouched and the answer is true.
  static bool CpFile(const std::string& filePath, const std::string& folderPath);

  // ---- User defaults ----

  // The standard user defaults' value for the key; absent for an absent key.
  static Value GetUserDefaults(std::optional<std::string_view> key);
  // Stores the value under the key and writes the store at once; nothing for an absent key
  // or value.
  static void SetUserDefaults(std::optional<std::string_view> key, const Value& object);

  // ---- Interface files ----

  // A new view object of the class, from the interface file named exactly after the class:
  // the first top-level object of the file that is of the class or a subclass of it. Null for
  // an absent or empty class name, a missing file, or a file holding no such object.
  static ObjectPtr loadNib(std::optional<std::string_view> className);
  // The same, typed: null as well when the object found is not a T.
  template <class T>
  static std::shared_ptr<T> loadNib(std::string_view className) {
    return std::dynamic_pointer_cast<T>(loadNib(std::optional<std::string_view>(className)));
  }

  // ---- Identifiers and random texts ----

  // A new identifier, 36 characters, upper-case hexadecimal in groups 8-4-4-4-12.
  static std::string UUID();
  // Three decimal digits, 100 to 998.
  static std::string random3Text();
  // Whole seconds since 1970 followed by random3Text (13 digits for current dates).
  static std::string datetime13();
  // Twenty decimal digits.
  static std::string randomText20();
  // A random number from 0 to n - 1; 0 when n is 0 or negative.
  static int randomZeroTo(int n);
  // A random fraction below 0.0043, written with 16 decimals.
  static std::string MathRandom();

  // ---- UIDevice, screen and system version ----

  static bool isiPad();
  static bool isiPhone();
  static bool isIPadDevice();
  static bool isIPhoneDevice();
  static bool isIPodDevice();
  static bool isScreenDoubleScale();
  // Exact tests of the main screen's current mode (pixels, upright).
  static bool isNormalIPhoneDevice();  // 320 x 480
  static bool isRetainDevice();        // 640 x 960
  static bool isRetain5Device();       // 640 x 1136
  static bool isRetain6Device();       // 750 x 1334
  static bool isRetain6PlusDevice();   // 1242 x 2208

  // The system version as a number (the leading decimal number of the version text: "5.1.1"
  // gives 5.1), read once and then kept. 0 when the text holds no number; nothing is kept
  // then, so the next call reads again.
  static float CurrentIOSVersion();
  // The whole number before the first "." of the version text, read once per process.
  static int DeviceSystemMajorVersion();
  static bool isIOS4Late();

  // Thresholds on CurrentIOSVersion. 32 to 52 compare in single precision, 60 to 80 in
  // double precision.
  static bool IOSVersion32Late();  // v > 3.19
  static bool IOSVersion40Late();  // v > 3.9
  static bool IOSVersion41Late();  // v > 3.9, the same test as IOSVersion40Late
  static bool IOSVersion42Late();  // v > 4.19
  static bool IOSVersion43Late();  // v > 4.29
  static bool IOSVersion50Late();  // v > 4.9
  static bool IOSVersion51Late();  // v >= 5.08
  static bool IOSVersion52Late();  // v >= 5.18
  static bool IOSVersion60Late();  // v >= 5.9
  static bool IOSVersion70Late();  // v >= 6.9
  static bool IOSVersion80Late();  // v >= 7.9

  // ---- Application identity ----

  // The bundle's "CFBundleShortVersionString".
  static std::optional<std::string> appVersion();
  static std::string appBundleIdentifier();

  // ---- Sizes and disk space ----

  // "1024KB", "1MB", "1.0GB": up to 1048576 bytes in KB, above 2^30 in GB with one decimal,
  // MB between.
  static std::string StringFromDiskSize(uint64_t bytes);
  // Free bytes of the file system of the home folder; nullopt, with a log line, on failure.
  static std::optional<uint64_t> DreeDiskSpace();
  static std::optional<std::string> DreeDiskSpaceString();
  // "<n> Hz", "<n> KHz" ... "<n> PHz", rounded to a whole number of the unit.
  static std::string StringFromFrequency(uint64_t frequency);

  // ---- Other ----

  // The value of a JSON text (dictionary, array or a lone value); absent for an absent text
  // and, after one log line, for a text that is not JSON. Safe on any thread.
  static Value ParserJSONString(std::optional<std::string_view> text);
  // The full name of a country code, from the bundle's property list "country_list" (read on
  // first use and kept; looked for again while it is missing).
  static std::optional<std::string> countryFullName(std::optional<std::string_view> code);
  // Shows an alert titled with the text, an empty message, no delegate and one button "确认".
  static void showAlert(std::optional<std::string> text);

  // ---- Review switch and spam-word filter (kept by RVReviewSwitch) ----

  static bool isInReview();
  static void resetConf();
  static std::string filterString(std::string_view text);

};

}  // namespace qimu
