#pragma once
// The texts the platform's own views show (a table row's delete button, the search bar's cancel
// button, the system bar buttons, the navigation bar's back button, the edit menu, the keyboard's
// space and return keys ...), in the application's language, as the phone's platform shows its
// buttons in the language of the application it runs.
//
// The application's language is its bundle's development region (Info.plist
// "CFBundleDevelopmentRegion"; qimu's built-in value is "zh_CN"): a region of the Chinese
// language ("zh", "zh_CN", "zh-Hans", ...) shows the Chinese texts, any other the English ones.
// This is the one place that answers them; views ask here and name no language.
#include <string>
#include <string_view>

namespace qimu {

enum class PlatformText {
  // Buttons
  Delete,
  Cancel,
  Done,
  Edit,
  Save,
  Undo,
  Redo,
  Back,
  Send,
  // Edit menu
  Cut,
  Copy,
  Paste,
  Select,
  SelectAll,
  // Keyboard keys
  SpaceKey,
  ReturnKey,
  // Picture chooser
  Camera,
  CameraRoll,
  Photos,
  // Tab bar system items
  More,
  Favorites,
  Featured,
  TopRated,
  Recents,
  Contacts,
  History,
  Bookmarks,
  Search,
  Downloads,
  MostRecent,
  MostViewed,
};

enum class PlatformLanguage { Chinese, English };

// The language of a development region: Chinese for the Chinese language's regions, English for
// every other (and for none).
PlatformLanguage platformLanguageOfRegion(std::string_view region);
// The current application's language (its main bundle's development region).
PlatformLanguage platformLanguage();

// The text in a language, and in the current application's language.
std::string platformText(PlatformText text, PlatformLanguage language);
std::string platformText(PlatformText text);

}  // namespace qimu
