#pragma once
// The application's main interface file, "MainWindow": the site's application delegate with
// its window, its navigation controller and its tab bar controller, connected to it. The tabs
// are the forum's screens, each created by class name (the site's "_iPhone" class first, the
// framework's class else) with its interface file; a tab whose screen class is not built into
// the program is left out, so the tab bar shows the screens that exist.
#include <string>
#include <vector>

namespace qimu {

inline constexpr char kMainInterfaceFile[] = "MainWindow";

// One tab: its title (which also chooses its icon), its screen's class and the interface
// file the screen is made from (none when empty).
struct MainTab {
  std::string title;
  std::string screenClass;
  std::string interfaceFile;
};

// The tabs in order.
const std::vector<MainTab>& mainTabs();

// Registers "MainWindow" with the context's interface files (the application library's
// set-up calls it).
void registerMainInterfaceFile();

}  // namespace qimu
