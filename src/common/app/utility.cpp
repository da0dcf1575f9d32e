/*
 * Collects stateless helpers for folders, files, defaults, random texts, device tests and number
 * formatting. Values worth keeping, such as the system version, calendar project and country list,
 * sit in one UtilityState per application context and are filled on first use. Folder methods
 * build on each other through optional paths, so a missing base folder travels through to the
 * caller as an empty result. The device tests rest on CurrentIOSVersion and on the UIDevice
 * profile.
 */
#include "common/app/utility.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/app_context.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/error.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/ustring.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/foundation/path_component.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/interface_files.h"

namespace qimu {
namespace {

// ---- Paths ----

std::optional<std::string> appendToFolder(const std::optional<std::string>& base,
                                          std::string_view component) {
  // Passes a missing folder on, which lets the path methods be nested without a check at each
  // level. The component itself is not examined here; fileInFolder does that for names from
  // callers.
  if (!base) return std::nullopt;
  return appendPathComponent(*base, component);
}

// A name that stays in the folder it is put in: not "." or "..", no separator (the empty name
// is the folder itself).
bool isPlainFileName(std::string_view name) {
  return name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The file of that name in the folder; nullopt when the name would reach outside it.
std::optional<std::string> fileInFolder(const std::optional<std::string>& folder,
                                        std::string_view name) {
  if (!isPlainFileName(name)) return std::nullopt;
  return appendToFolder(folder, name);
}

// The last component of a path ("a/b/c.txt" -> "c.txt", "a/b/" -> "b", "/" -> "/").
std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Repeated slashes at the end have been stripped down to one character, so "///" also arrives
  // here as "/". A path without a slash is returned whole.
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string expandTilde(std::string path) {
  // Only "~" alone or "~/..." stands for the current user's home. A text like "~name/x" is left as
  // it is, as is every path when HOME is unset or empty.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  return appendPathComponent(home, std::string_view(path).substr(1));
}

std::optional<std::string> firstUserFolder(SearchPathDirectory directory) {
  const auto folders = searchPathForDirectoriesInDomains(directory);
  if (folders.empty()) return std::nullopt;
  return expandTilde(folders.front());
}

// The folder, created when missing; its path whether or not that worked.
std::optional<std::string> createdFolder(std::optional<std::string> path) {
  if (path) Utility::CreaterFolder(*path);
  return path;
}

// ---- Process-wide values ----

struct UtilityState {
  std::atomic<float> systemVersion{0.0f};

  std::mutex majorMutex;
  // Set once the major version has been worked out, since majorVersion alone cannot tell whether
  // that has happened.
  bool majorComputed = false;
  int majorVersion = -1;

  std::mutex calendarMutex;
  std::optional<std::string> calendarProject;

  std::mutex countryMutex;
  // Empty until countryFullName has loaded the list successfully.
  std::optional<Dictionary> countries;
};

UtilityState& utilityState() {
  return AppContext::current().state<UtilityState>();
}

// The longest leading decimal number of the text, as a scanner reads a float: white space
// skipped, an optional sign, digits with at most one ".", an optional exponent.
std::optional<float> scanFloat(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
    ++i;
  bool negative = false;
  // The sign is taken off here and applied at the end, because std::from_chars does not accept a
  // leading "+".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Catches texts such as "." or "-" that have the shape of a number but no digits.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t expDigits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // The exponent counts only when it has digits: "5e" and "5e+" are both read as 5, with the
    // rest left over.
    if (j > expDigits) i = j;
  }
  float value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  const auto [end, ec] = std::from_chars(first, last, value);
  // A number outside the range of float, such as "1e50", ends here and gives nothing.
  if (ec != std::errc() || end != last) return std::nullopt;
  return negative ? -value : value;
}

bool currentModeIs(double width, double height) {
  const DeviceProfile device = UIDevice::current();
  if (!device.offersScreenModes || !device.currentModePixelSize) return false;
  // Width and height must match exactly and in this order, so 480 by 320 does not match a test for
  // 320 by 480.
  return *device.currentModePixelSize == CGSize{width, height};
}

bool modelContains(std::string_view fragment) {
  // The model name is lower-cased first, so the fragment must be given in lower case to match.
  return isContainOfString(lowercaseString(UIDevice::current().model), fragment);
}

// The pattern must take one double, and a "%s" after it exactly when a unit is passed. A text that
// does not fit in 63 characters gives an empty string instead of a cut one.
std::string format(const char* pattern, double value, const char* unit = nullptr) {
  char buffer[64];
  const int n = unit ? std::snprintf(buffer, sizeof buffer, pattern, value, unit)
                     : std::snprintf(buffer, sizeof buffer, pattern, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::string describeError(const Error& error) {
  return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
         error.localizedDescription() + "\"";
}

}  // namespace

// ---- Folders ----

std::optional<std::string> Utility::appResourceDir() {
  std::string path = Bundle::main().resourcePath();
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<std::string> Utility::appResourceFile(std::string_view name) {
  return appendToFolder(appResourceDir(), name);
}

std::optional<std::string> Utility::appDocumentsDir() {
  return firstUserFolder(SearchPathDirectory::Documents);
}

std::optional<std::string> Utility::appDocumentsFile(std::string_view name) {
  // The name goes through fileInFolder, so a name with a separator or ".." gives no path.
  return fileInFolder(appDocumentsDir(), name);
}

std::optional<std::string> Utility::appCacheDir() {
  return firstUserFolder(SearchPathDirectory::Caches);
}

std::optional<std::string> Utility::appCacheFile(std::string_view name) {
  return fileInFolder(appCacheDir(), name);
}

std::optional<std::string> Utility::AppDocumentSmileDir() {
  return createdFolder(appDocumentsFile("smiles"));
}

std::optional<std::string> Utility::AppDocumentPhotoDir() {
  return createdFolder(appDocumentsFile("photos"));
}

std::optional<std::string> Utility::calendarProjectDir() {
  // The project name is set by callers, so it is checked as a plain file name; a project called
  // ".." gives no folder and nothing is created. The sibling folders below have fixed names and
  // skip that check.
  return createdFolder(fileInFolder(appDocumentsFile("Calendars"), getCurrentCalendarProject()));
}

std::optional<std::string> Utility::calendarPaperDir() {
  return createdFolder(appendToFolder(appDocumentsFile("Calendars"), "Papers"));
}

std::optional<std::string> Utility::calendarContainerDir() {
  return createdFolder(appendToFolder(appDocumentsFile("Calendars"), "Containers"));
}

std::optional<std::string> Utility::calendarBackgroundDir() {
  return createdFolder(appendToFolder(appDocumentsFile("Calendars"), "Backgrounds"));
}

std::optional<std::string> Utility::calendarPhotosDir() {
  return createdFolder(appendToFolder(appDocumentsFile("Calendars"), "Photos"));
}

std::string Utility::getCurrentCalendarProject() {
  auto& s = utilityState();
  std::lock_guard lock(s.calendarMutex);
  // An empty optional stands for the default project, so setCurrentCalendarProject with no value
  // brings "Default" back at the next read.
  if (!s.calendarProject) s.calendarProject = "Default";
  return *s.calendarProject;
}

void Utility::setCurrentCalendarProject(std::optional<std::string> project) {
  auto& s = utilityState();
  std::lock_guard lock(s.calendarMutex);
  s.calendarProject = std::move(project);
}

std::optional<std::string> Utility::DeviceListDir() {
  // Only the path is made. Unlike the calendar folders, the folder is not created by asking for
  // it, and the same holds for the icon folder inside it.
  return appDocumentsFile("sn_list");
}

std::optional<std::string> Utility::LocalDevicePath() {
  return appendToFolder(DeviceListDir(), "local.data");
}

std::optional<std::string> Utility::DeviceListPath() {
  return appendToFolder(DeviceListDir(), "list.data");
}

std::optional<std::string> Utility::DeviceListIconDir() {
  return appendToFolder(DeviceListDir(), "icons");
}

std::optional<std::string> Utility::DeviceListIconPath(std::string_view name) {
  return fileInFolder(DeviceListIconDir(), name);
}

// ---- Files ----

bool Utility::FileIsExist(const std::string& path) {
  return FileManager::defaultManager().fileExistsAtPath(path);
}

bool Utility::CreaterFolder(const std::string& path) {
  auto& files = FileManager::defaultManager();
  // Something already at the path counts as success, so calling this before each use costs only
  // the test.
  if (files.fileExistsAtPath(path)) return true;
  if (!files.createDirectoryAtPath(path)) {
    qlog("Create " + path + " failed!");
    return false;
  }
  return true;
}

bool Utility::DeleteFile(const std::string& path) {
  auto& files = FileManager::defaultManager();
  // A file that is already missing is the wanted result and counts as deleted.
  if (!files.fileExistsAtPath(path)) return true;
  return files.removeItemAtPath(path).has_value();
}

bool Utility::CpFile(const std::string& filePath, const std::string& folderPath) {
  const std::string target = appendPathComponent(folderPath, lastPathComponent(filePath));
  // Removing the target first would remove the source itself when the file already lies in
  // that folder (under any spelling of the path): the file is kept, and it is in place.
  std::error_code ec;
  // When the target does not exist yet, the two are not equivalent or the error code is set;
  // either way the copy below goes ahead.
  if (std::filesystem::equivalent(filePath, target, ec) && !ec) return true;
  if (FileIsExist(target)) DeleteFile(target);
  return FileManager::defaultManager().copyItemAtPath(filePath, target).has_value();
}

// ---- User defaults ----

Value Utility::GetUserDefaults(std::optional<std::string_view> key) {
  if (!key) return Value();
  return UserDefaults::standard().objectForKey(*key);
}

void Utility::SetUserDefaults(std::optional<std::string_view> key, const Value& object) {
  // An absent value is ignored rather than stored, so this method cannot be used to remove a key.
  if (!key || object.isAbsent()) return;
  auto& defaults = UserDefaults::standard();
  defaults.setObject(object, *key);
  defaults.synchronize();
}

// ---- Interface files ----

ObjectPtr Utility::loadNib(std::optional<std::string_view> className) {
  // The class name serves twice, as the name of the interface file and as the class to look for in
  // it. The first object of that class, in file order, is returned; other objects in the file are
  // passed over.
  if (!className || className->empty()) return nullptr;
  const auto objects = InterfaceFiles::shared().load(*className);
  if (!objects) return nullptr;
  for (const auto& object : *objects) {
    if (object->isKindOfClass(*className)) return object;
  }
  return nullptr;
}

// ---- Identifiers and random texts ----

std::string Utility::UUID() {
  return uuidString();
}

std::string Utility::random3Text() {
  char buffer[16];
  // The remainder is 0 to 898, so the number runs from 100 to 998 and has three digits without
  // padding.
  std::snprintf(buffer, sizeof buffer, "%03u", secureRandom32() % 899u + 100u);
  return buffer;
}

std::string Utility::datetime13() {
  const double now = Date::now().timeIntervalSince1970();
  // A clock set before 1970 would give a negative number, which must not be cast to an unsigned
  // type; it is taken as 0.
  const uint64_t seconds = now > 0 ? static_cast<uint64_t>(now) : 0;
  // Second 1700000000 with the random part 123 gives "1700000000123". The length is 13 as long as
  // the seconds have ten digits. The last three digits are random, not milliseconds, so texts made
  // within one second do not sort by time.
  return std::to_string(seconds) + random3Text();
}

std::string Utility::randomText20() {
  // Both eight-digit parts run from 10000000 to 99999998 and the last from 1000 to 9998, so the
  // parts join to exactly 20 digits with no leading zero.
  const uint32_t a = secureRandom32() % 89999999u + 10000000u;
  const uint32_t b = secureRandom32() % 89999999u + 10000000u;
  const uint32_t c = secureRandom32() % 8999u + 1000u;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%08u%08u%04u", a, b, c);
  return buffer;
}

int Utility::randomZeroTo(int n) {
  // A modulus of zero has no result; nothing below zero is a range.
  if (n <= 0) return 0;
  // The end is excluded: 6 gives 0 to 5. The remainder is below n, so it fits an int again.
  return static_cast<int>(secureRandom32() % static_cast<uint32_t>(n));
}

std::string Utility::MathRandom() {
  // The largest 32-bit value, 4294967295, gives 0.004294967295, so results lie between 0 and about
  // 0.0043.
  const double value = std::fabs(static_cast<double>(secureRandom32()) / 1e12);
  return format("%.16f", value);
}

// ---- UIDevice, screen and system version ----

bool Utility::isiPad() {
  if (!IOSVersion32Late()) return false;
  const DeviceProfile device = UIDevice::current();
  if (!device.answersIdiom) return false;
  return device.idiom == UserInterfaceIdiom::Pad;
}

bool Utility::isiPhone() {
  if (!IOSVersion32Late()) return true;
  const DeviceProfile device = UIDevice::current();
  if (!device.answersIdiom) return true;
  return device.idiom == UserInterfaceIdiom::Phone;
}

bool Utility::isIPadDevice() {
  // Also true by model name alone. A device with the phone idiom whose model says "iPad" passes
  // this test and isIPhoneDevice too, so the two do not exclude each other.
  return isiPad() || modelContains("ipad");
}

bool Utility::isIPhoneDevice() {
  return isiPhone() || modelContains("iphone");
}

bool Utility::isIPodDevice() {
  return modelContains("ipod");
}

bool Utility::isScreenDoubleScale() {
  if (!IOSVersion32Late()) return false;
  // The limit lies between the scales 1 and 2, so a small rounding error cannot tip the result; a
  // scale of 3 passes as well.
  return static_cast<double>(UIDevice::current().screenScale) > 1.2;
}

bool Utility::isNormalIPhoneDevice() {
  return currentModeIs(320, 480);
}
bool Utility::isRetainDevice() {
  return currentModeIs(640, 960);
}
bool Utility::isRetain5Device() {
  return currentModeIs(640, 1136);
}
bool Utility::isRetain6Device() {
  return currentModeIs(750, 1334);
}
bool Utility::isRetain6PlusDevice() {
  return currentModeIs(1242, 2208);
}

// Returns major and minor version as one float, and 0 when the text has no number, which makes
// each of the version tests below false.
float Utility::CurrentIOSVersion() {
  auto& s = utilityState();
  const float cached = s.systemVersion.load();
  // Zero means nothing is cached yet. A version up to 1.0 is scanned again at each call.
  if (cached > 1.0f) return cached;
  const auto scanned = scanFloat(UIDevice::current().systemVersion);
  if (!scanned) return 0.0f;
  s.systemVersion.store(*scanned);
  return *scanned;
}

int Utility::DeviceSystemMajorVersion() {
  auto& s = utilityState();
  std::lock_guard lock(s.majorMutex);
  if (!s.majorComputed) {
    const std::string text = UIDevice::current().systemVersion;
    // "10.3.1" gives "10". Without a point, find returns npos and the whole text is taken.
    const std::string first = text.substr(0, text.find('.'));
    s.majorVersion = Value(first).intValue();
    s.majorComputed = true;
  }
  return s.majorVersion;
}

bool Utility::isIOS4Late() {
  return IOSVersion40Late();
}

bool Utility::IOSVersion32Late() {
  // The limits in these tests lie a little below the version meant, because 3.2 and its like have
  // no exact float form; 3.2 passes and 3.1 does not.
  return CurrentIOSVersion() > 3.19f;
}
bool Utility::IOSVersion40Late() {
  return CurrentIOSVersion() > 3.9f;
}
bool Utility::IOSVersion41Late() {
  return CurrentIOSVersion() > 3.9f;
}
bool Utility::IOSVersion42Late() {
  return CurrentIOSVersion() > 4.19f;
}
bool Utility::IOSVersion43Late() {
  return CurrentIOSVersion() > 4.29f;
}
bool Utility::IOSVersion50Late() {
  return CurrentIOSVersion() > 4.9f;
}
bool Utility::IOSVersion51Late() {
  return CurrentIOSVersion() >= 5.08f;
}
bool Utility::IOSVersion52Late() {
  return CurrentIOSVersion() >= 5.18f;
}
bool Utility::IOSVersion60Late() {
  // The limit lies between 5.1 and 6.0, so every 6.x passes. The tests for 7 and 8 follow the same
  // pattern.
  return static_cast<double>(CurrentIOSVersion()) >= 5.9;
}
bool Utility::IOSVersion70Late() {
  return static_cast<double>(CurrentIOSVersion()) >= 6.9;
}
bool Utility::IOSVersion80Late() {
  return static_cast<double>(CurrentIOSVersion()) >= 7.9;
}

// ---- Application identity ----

std::optional<std::string> Utility::appVersion() {
  const Value version = Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
  if (const std::string* text = version.string()) return *text;
  // A version written as a number in the bundle is returned as text; a missing one, or one of
  // another type, gives nothing.
  if (version.isNumber()) return version.description();
  return std::nullopt;
}

std::string Utility::appBundleIdentifier() {
  return Bundle::main().bundleIdentifier();
}

// ---- Sizes and disk space ----

std::string Utility::StringFromDiskSize(uint64_t bytes) {
  const double n = static_cast<double>(bytes);
  std::string text;
  if (bytes <= 1048576u) {
    text = format("%.0fKB", n / 1024.0);
  } else if (bytes > 1073741824u) {
    text = format("%.1fGB", n / 1073741824.0);
  } else {
    text = format("%.0fMB", n / 1048576.0);
  }
  return text.empty() ? "0 KB" : text;
}

std::optional<uint64_t> Utility::DreeDiskSpace() {
  const auto attributes =
      FileManager::defaultManager().attributesOfFileSystemForPath(AppHome::rootPath());
  if (!attributes) {
    const Error& error = attributes.error();
    qlog("Error Obtaining File System Info: Domain = " + error.domain +
         ", Code = " + std::to_string(error.code));
    return std::nullopt;
  }
  return attributes->freeSize;
}

std::optional<std::string> Utility::DreeDiskSpaceString() {
  const auto space = DreeDiskSpace();
  if (!space) return std::nullopt;
  return StringFromDiskSize(*space);
}

std::string Utility::StringFromFrequency(uint64_t frequency) {
  const char* unit = "Hz";
  double divisor = 1;
  if (frequency < 1000u) {
  } else if (frequency <= 999999u) {
    unit = "KHz", divisor = 1e3;
  } else if (frequency <= 999999999u) {
    unit = "MHz", divisor = 1e6;
  } else if (frequency < 1000000000000u) {
    unit = "GHz", divisor = 1e9;
  } else if (frequency < 1000000000000000u) {
    unit = "THz", divisor = 1e12;
  } else if (frequency < 1000000000000000000u) {
    unit = "PHz", divisor = 1e15;
  }
  // Steps are of 1000, unlike the disk sizes, and the value is rounded to a whole number: 44100
  // gives "44 KHz", and 999999 gives "1000 KHz" because the unit is chosen before rounding.
  return format("%.0f %s", static_cast<double>(frequency) / divisor, unit);
}

// ---- Other ----

Value Utility::ParserJSONString(std::optional<std::string_view> text) {
  if (!text) return Value();
  try {
    auto value = jsonParse(*text);
    if (!value) {
      qlog(describeError(value.error()));
      return Value();
    }
    return *value;
  } catch (...) {
    qlog("JSON DATA FAILED!\n");
    return Value();
  }
}

std::optional<std::string> Utility::countryFullName(std::optional<std::string_view> code) {
  if (!code) return std::nullopt;
  auto& s = utilityState();
  // Held while the list is read, so threads that arrive together load it once and the later ones
  // wait for it.
  std::lock_guard lock(s.countryMutex);
  if (!s.countries) {
    const auto path = Bundle::main().pathForResource("country_list", "plist");
    // Nothing is cached on a failure, here or below, so the next call tries to load the list
    // again.
    if (!path) return std::nullopt;
    const auto list = propertyListFromFile(*path);
    if (!list || !list->isDictionary()) {
      // An error exists only when the list could not be read; for a list of the wrong type a blank
      // Error fills its place in the log.
      qlog("The country list " + *path +
           " is not a dictionary: " + describeError(list ? Error() : list.error()));
      return std::nullopt;
    }
    s.countries = *list->dictionary();
  }
  if (const std::string* name = s.countries->get(*code).string()) return *name;
  return std::nullopt;
}

void Utility::showAlert(std::optional<std::string> text) {
  // The text goes in as the title with an empty message. No delegate is given, so nothing is told
  // when the single button is pressed.
  UIAlertView::create(std::move(text), std::string(), {}, Bundle::main().localizedString("确认"))
      ->show();
}

}  // namespace qimu
