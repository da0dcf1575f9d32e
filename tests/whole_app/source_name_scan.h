#pragma once
// Reads the program's sources for the names it hands to the class registry and the interface
// files: every call that creates a screen, an object or a view by name, with what each
// argument can be (a literal, a named constant, a class-valued hook's answers, a local
// variable initialised from those). What cannot be read that way (a name that arrives as a
// parameter or from stored data) is reported as it stands, for the test to account for.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qimu::testing {

enum class NameKind { ScreenClass, ObjectClass, InterfaceFile };

struct NameUse {
  NameKind kind;
  std::string name;
  std::string where;  // "src/...cpp:LINE"
};

struct UnresolvedUse {
  NameKind kind;
  std::string file;        // path under the checkout, "src/..."
  std::string expression;  // the argument's text as written
  std::string where;
};

struct NameScan {
  std::vector<NameUse> uses;
  std::vector<UnresolvedUse> unresolved;
};

// Scans every .h and .cpp under `checkout`/src; the answers of the functions named in `hooks`
// are names of that kind too (hooks the code calls through a stored block).
NameScan scanSourceNames(const std::string& checkout,
                         const std::vector<std::pair<std::string, NameKind>>& hooks = {});

}  // namespace qimu::testing
