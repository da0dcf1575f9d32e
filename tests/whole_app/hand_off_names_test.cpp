// Every hand-off between screens reaches a real screen: each class and interface-file name the
// program creates something by resolves in the application as qimu has it (every library's
// set-up, no test double in place).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "application/bbs_delegate.h"
#include "application/main_interface_file.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_view_controller.h"
#include "support/test_context.h"
#include "whole_app/source_name_scan.h"

namespace qimu::testing {
namespace {

const char* kindName(NameKind kind) {
  switch (kind) {
    case NameKind::ScreenClass: return "screen class";
    case NameKind::ObjectClass: return "class";
    case NameKind::InterfaceFile: return "interface file";
  }
  return "?";
}

// Names that reach a registry as a value rather than as written in the call, each with where
// the values come from and what checks them. A new call of that kind belongs here only with
// such a reason; otherwise write its name where the scan reads it (a literal, a constant, a
// class-valued hook).
const std::map<std::pair<std::string, std::string>, std::string>& valueNames() {
  static const std::map<std::pair<std::string, std::string>, std::string> names = {
      {{"src/application/main_interface_file.cpp", "name"},
       "a tab's screen class (the site's subclass first): MainTabsResolve below"},
      {{"src/application/main_interface_file.cpp", "tab.interfaceFile"},
       "a tab's interface file: MainTabsResolve below"},
      {{"src/common/app/utility.cpp", "*className"},
       "Utility::loadNib's own parameter: its callers are scanned"},
      {{"src/weather/wd_utility.cpp", "std::optional<std::string_view>(className)"},
       "WDUtility::loadNib's own parameter: its callers are scanned"},
      {{"src/platform/ui/ui_view_controller.cpp", "nibName_"},
       "the interface file a viewControllerNamed call names: those calls are scanned"},
      {{"src/platform/foundation/keyed_archive.cpp", "name"},
       "a class tag read from a stored archive; unknown tags decode to nothing (archive tests)"},
      {{"src/reader/thread_view_controller_commands.cpp", "className"},
       "screenNamed's own parameter: its callers are scanned"},
      {{"src/application/app_delegate.cpp", "name"},
       "screenFromInterfaceFile's own parameter: its callers are scanned"},
      {{"src/screens/editors/reply_text_view_controller.cpp", "name"},
       "editorCell's own parameter: its callers are scanned"},
      {{"src/screens/editors/report_thread_view_controller.cpp", "name"},
       "editorCell's own parameter: its callers are scanned"},
      {{"src/screens/search/sp_scope.cpp", "parserClassBlock_(*this)"},
       "the block the search screen gives its scopes, answering its searchParserClass (scanned)"},
      {{"src/common/app/utility.h", "std::optional<std::string_view>(className)"},
       "Utility::loadNib's own parameter: its callers are scanned"},
      {{"src/reader/thread_view_controller_hand_offs.cpp", "className()"},
       "another reader of the running reader's own class, which is registered since it runs"},
  };
  return names;
}

// Hooks the code reaches through a block it stores: their answers are names too.
std::vector<std::pair<std::string, NameKind>> blockHooks() {
  return {{"searchParserClass", NameKind::ObjectClass}};
}

// Names the code asks the registry about before it uses them, for a kind of device this
// program never is: the tablet's screens.
bool isTabletAlternative(const std::string& name) { return name.ends_with("_iPad"); }

TEST(HandOffNamesTest, EveryNameTheProgramCreatesByResolvesInTheApplication) {
  TestContext context;
  const NameScan scan = scanSourceNames(QIMU_SOURCE_DIR, blockHooks());
  // The scan reads the calls: far more than a handful of names.
  ASSERT_GT(scan.uses.size(), 60u);

  auto& classes = ClassRegistry::shared();
  auto& files = InterfaceFiles::shared();
  std::string missing;
  std::set<std::pair<NameKind, std::string>> checked;
  for (const NameUse& use : scan.uses) {
    if (!checked.insert({use.kind, use.name}).second || isTabletAlternative(use.name)) continue;
    bool ok = false;
    switch (use.kind) {
      case NameKind::ScreenClass:
        ok = classes.createAs<UIViewController>(use.name) != nullptr;
        break;
      case NameKind::ObjectClass:
        ok = classes.create(use.name) != nullptr;
        break;
      case NameKind::InterfaceFile:
        ok = files.contains(use.name);
        break;
    }
    if (!ok) {
      missing += std::string("\n  ") + kindName(use.kind) + " \"" + use.name + "\" (" + use.where +
                 ")";
    }
  }
  EXPECT_TRUE(missing.empty()) << "named in the code but not in the application:" << missing;

  std::string unaccounted;
  for (const UnresolvedUse& use : scan.unresolved) {
    if (!valueNames().contains({use.file, use.expression})) {
      unaccounted += std::string("\n  ") + kindName(use.kind) + " from `" + use.expression +
                     "` (" + use.where + ")";
    }
  }
  EXPECT_TRUE(unaccounted.empty())
      << "names the scan cannot read and nothing else checks:" << unaccounted;
}

// Each interface file the code names builds: a name that resolves to a builder that fails is
// as broken a hand-off as a missing one.
TEST(HandOffNamesTest, EveryInterfaceFileTheProgramNamesBuilds) {
  TestContext context;
  const NameScan scan = scanSourceNames(QIMU_SOURCE_DIR);
  std::set<std::string> names;
  for (const NameUse& use : scan.uses) {
    if (use.kind == NameKind::InterfaceFile) names.insert(use.name);
  }
  ASSERT_GT(names.size(), 20u);
  std::string failing;
  for (const std::string& name : names) {
    if (name == kMainInterfaceFile) continue;  // the launch loads it (the launch tests)
    auto objects = InterfaceFiles::shared().load(name);
    if (!objects || objects->empty()) failing += "\n  \"" + name + "\"";
  }
  EXPECT_TRUE(failing.empty()) << "interface files that build nothing:" << failing;
}

TEST(HandOffNamesTest, MainTabsResolve) {
  TestContext context;
  auto& classes = ClassRegistry::shared();
  for (const MainTab& tab : mainTabs()) {
    const std::string site = tab.screenClass + "_iPhone";
    const std::string& name = classes.isRegistered(site) ? site : tab.screenClass;
    EXPECT_NE(classes.createAs<UIViewController>(name), nullptr) << tab.title << ": " << name;
    EXPECT_TRUE(InterfaceFiles::shared().contains(tab.interfaceFile))
        << tab.title << ": " << tab.interfaceFile;
  }
  auto objects = InterfaceFiles::shared().load(kMainInterfaceFile);
  ASSERT_TRUE(objects);
  bool delegate = false;
  for (const auto& object : *objects) {
    delegate = delegate || std::dynamic_pointer_cast<BBSDelegate>(object) != nullptr;
  }
  EXPECT_TRUE(delegate);
}

}  // namespace
}  // namespace qimu::testing
