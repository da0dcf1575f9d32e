/*
 * Exercises the registry that maps a file name to a builder function, and the making of screens
 * whose view comes from such a file. A load runs the builder and hands back its objects; an
 * unregistered name or a builder that throws gives an empty result. The first tests use a registry
 * of their own, while the later ones go through InterfaceFiles::shared(), so their entries need
 * names that nothing else uses.
 */
#include "platform/ui/interface_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/view_controller_by_name.h"

namespace qimu {
namespace {

struct Piece : Object {
  explicit Piece(std::string n) : name(std::move(n)) {}
  std::string className() const override { return "InterfaceFilesTestPiece"; }
  std::string name;
};

std::vector<std::string> names(const std::vector<ObjectPtr>& objects) {
  std::vector<std::string> out;
  // The cast is unchecked: each object must be a Piece and not null, which holds for the loaded
  // lists because load drops null entries.
  for (const auto& o : objects) out.push_back(std::static_pointer_cast<Piece>(o)->name);
  return out;
}

TEST(InterfaceFilesTest, EachLoadBuildsFreshObjectsInTheBuildersOrder) {
  InterfaceFiles files;
  int builds = 0;
  ASSERT_TRUE(files.registerFile("Panel", [&builds] {
    ++builds;
    return std::vector<ObjectPtr>{std::make_shared<Piece>("a"), nullptr,
                                  std::make_shared<Piece>("b")};
  }));
  auto first = files.load("Panel");
  auto second = files.load("Panel");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(names(*first), (std::vector<std::string>{"a", "b"}));  // null entries dropped
  EXPECT_EQ(builds, 2);
  // Both results are still held here, so different addresses prove different objects.
  EXPECT_NE((*first)[0], (*second)[0]);
  EXPECT_FALSE(files.load("panel").has_value());  // names are exact
}

TEST(InterfaceFilesTest, RegistrationKeepsTheFirstAndRefusesEmptyOnes) {
  InterfaceFiles files;
  auto one = [] { return std::vector<ObjectPtr>{std::make_shared<Piece>("first")}; };
  auto two = [] { return std::vector<ObjectPtr>{std::make_shared<Piece>("second")}; };
  EXPECT_TRUE(files.registerFile("Cell", one));
  EXPECT_FALSE(files.registerFile("Cell", two));
  EXPECT_FALSE(files.registerFile("", one));
  // An empty builder is refused and must leave no entry behind.
  EXPECT_FALSE(files.registerFile("Empty", nullptr));
  EXPECT_FALSE(files.contains("Empty"));
  EXPECT_EQ(names(*files.load("Cell")), std::vector<std::string>{"first"});

  EXPECT_TRUE(files.unregisterFile("Cell"));
  EXPECT_FALSE(files.unregisterFile("Cell"));
  EXPECT_FALSE(files.load("Cell").has_value());
  // Removing the entry frees the name, so the builder refused above is now accepted.
  EXPECT_TRUE(files.registerFile("Cell", two));
  EXPECT_EQ(names(*files.load("Cell")), std::vector<std::string>{"second"});
}

TEST(InterfaceFilesTest, AFailingBuilderGivesNothingAndABuilderMayLoadAnotherFile) {
  InterfaceFiles files;
  files.registerFile(
      "Broken", []() -> std::vector<ObjectPtr> { throw std::runtime_error("missing outlet"); });
  files.registerFile("Inner", [] { return std::vector<ObjectPtr>{std::make_shared<Piece>("in")}; });
  // This builder calls back into the registry that is running it, so load must tolerate being
  // entered again. The registry is captured by reference and has to outlive the entry's use.
  files.registerFile("Outer", [&files] {
    auto inner = files.load("Inner");
    std::vector<ObjectPtr> out{std::make_shared<Piece>("out")};
    if (inner) out.insert(out.end(), inner->begin(), inner->end());
    return out;
  });
  LogCapture log;
  EXPECT_FALSE(files.load("Broken").has_value());
  EXPECT_TRUE(log.contains("missing outlet"));
  EXPECT_EQ(names(*files.load("Outer")), (std::vector<std::string>{"out", "in"}));
}

}  // namespace

// Registered by a context set-up, as a library's files are.
void setUpInterfaceFilesTestFiles(AppContext&) {
  InterfaceFiles::shared().registerFile("InterfaceFilesTestSetUp", [] {
    return std::vector<ObjectPtr>{std::make_shared<Piece>("set-up")};
  });
}

namespace {

TEST(InterfaceFilesTest, AContextSetUpRegistrationReachesEveryContextsRegistry) {
  // Nothing in this test registers the name, and the check runs before inner exists: the entry
  // comes from the context set-up. The load then has to find it with inner alive as well.
  EXPECT_TRUE(InterfaceFiles::shared().contains("InterfaceFilesTestSetUp"));
  AppContext inner;
  auto objects = InterfaceFiles::shared().load("InterfaceFilesTestSetUp");
  ASSERT_TRUE(objects);
  EXPECT_EQ(names(*objects), std::vector<std::string>{"set-up"});
}

// A screen made by class name gets the interface file it is given; what is missing is named.
struct NamedScreen : UIViewController {
  std::string className() const override { return "InterfaceFilesTestScreen"; }
};

TEST(InterfaceFilesTest, AScreenMadeByClassNameTakesItsViewFromTheGivenFile) {
  ClassRegistry::shared().registerClass<NamedScreen>("InterfaceFilesTestScreen", "UIViewController");
  InterfaceFiles::shared().registerFile("InterfaceFilesTestScreenFile", [] {
    auto label = std::make_shared<UILabel>(CGRect{0, 0, 10, 10});
    label->setText("from the file");
    return std::vector<ObjectPtr>{label};
  });
  LogCapture log;
  auto screen = viewControllerNamed("InterfaceFilesTestScreen", "InterfaceFilesTestScreenFile");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->nibName(), "InterfaceFilesTestScreenFile");
  // The label, the sole object the file builds, has to be the screen's view itself and not a
  // subview of it.
  auto label = std::dynamic_pointer_cast<UILabel>(screen->view());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "from the file");
  EXPECT_FALSE(screen->initWithNibName("Other"));  // too late: the view is loaded

  EXPECT_TRUE(viewControllerNamed("InterfaceFilesTestScreen"));  // no file: a plain view
  // Here the file exists and the class does not; the NoSuchFile call is the reverse. Either gap
  // gives no screen, and the log names the missing part.
  EXPECT_FALSE(viewControllerNamed("InterfaceFilesTestNoSuchScreen", "InterfaceFilesTestScreenFile"));
  EXPECT_TRUE(log.contains("The screen class InterfaceFilesTestNoSuchScreen is not known"));
  EXPECT_FALSE(viewControllerNamed("InterfaceFilesTestScreen", "NoSuchFile"));
  EXPECT_TRUE(log.contains("has no interface file \"NoSuchFile\""));
}

}  // namespace
}  // namespace qimu

// Ties the set-up function to the contexts; without it InterfaceFilesTestSetUp would not be
// registered and the test that loads it would fail.
QIMU_CONTEXT_LIBRARY(interface_files_test, 9, ::qimu::setUpInterfaceFilesTestFiles)
