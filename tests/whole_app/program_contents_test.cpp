// The qimu program carries no test code: no test double stands in for a part of the
// application, and no test support or test framework is linked in. Read from the built
// program's own symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qimu::testing {
namespace {

namespace fs = std::filesystem;

// The program's defined symbols, demangled, one a line.
std::vector<std::string> definedSymbols(const std::string& program) {
  std::vector<std::string> symbols;
  const std::string command = "nm -C --defined-only '" + program + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  std::string line;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      symbols.push_back(line);
      line.clear();
    }
  }
  pclose(pipe);
  return symbols;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The classes and structs the tests define: every one of the test support, and the doubles
// (fakes, stubs, mocks, recorders, spies) of every test folder.
std::set<std::string> testClassNames(const fs::path& tests) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const bool support = entry.path().parent_path().filename() == "support";
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (const std::string keyword : {"class ", "struct "}) {
      for (size_t at = source.find(keyword); at != std::string::npos;
           at = source.find(keyword, at + 1)) {
        if (at > 0 && isNameChar(source[at - 1])) continue;
        size_t end = at + keyword.size();
        while (end < source.size() && isNameChar(source[end])) ++end;
        const std::string name = source.substr(at + keyword.size(), end - at - keyword.size());
        if (name.size() < 4) continue;
        const bool isDouble = name.find("Double") != std::string::npos ||
                              name.rfind("Fake", 0) == 0 || name.rfind("Stub", 0) == 0 ||
                              name.rfind("Mock", 0) == 0 || name.find("Recorder") != std::string::npos ||
                              name.find("Spy") != std::string::npos;
        if (support || isDouble) names.insert(name);
      }
    }
  }
  return names;
}

TEST(ProgramContentsTest, NoTestCodeIsLinkedIntoQimu) {
  const auto symbols = definedSymbols(QIMU_BINARY);
  ASSERT_GT(symbols.size(), 1000u) << "cannot read the symbols of " << QIMU_BINARY;
  const auto classes = testClassNames(fs::path(QIMU_SOURCE_DIR) / "tests");
  ASSERT_TRUE(classes.contains("FakeTransport"));
  ASSERT_TRUE(classes.contains("TestContext"));

  std::vector<std::string> found;
  for (const std::string& symbol : symbols) {
    const size_t name = symbol.find(' ', symbol.find(' ') + 1);
    const std::string demangled = name == std::string::npos ? symbol : symbol.substr(name + 1);
    bool test = demangled.find("qimu::testing::") != std::string::npos ||
                demangled.find("qimu::test::") != std::string::npos ||
                demangled.rfind("testing::", 0) == 0;
    for (const std::string& cls : classes) {
      if (test) break;
      for (const std::string& scope : {"qimu::" + cls + "::", "namespace)::" + cls + "::"}) {
        if (demangled.find(scope) != std::string::npos) test = true;
      }
    }
    if (test && found.size() < 20) found.push_back(demangled);
  }
  std::string list;
  for (const auto& symbol : found) list += "\n  " + symbol;
  EXPECT_TRUE(found.empty()) << "test code in " << QIMU_BINARY << ":" << list;
}

}  // namespace
}  // namespace qimu::testing
