/*
 * Reads the program's C++ sources as text and collects the class and interface-file names passed
 * to by-name creation calls. scanSourceNames loads the files with comments blanked and gives them
 * to a Scanner, which reads the requested hooks first and then looks for each call pattern in each
 * file. An argument goes through resolve, which follows literals, constants, local variables,
 * conditionals and function answers until it has a set of names. The two outcomes must stay apart:
 * an empty set means the expression names nothing, while nullopt means it could not be read and
 * ends up in the scan's unresolved list.
 */
#include "whole_app/source_name_scan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace qimu::testing {
namespace {

namespace fs = std::filesystem;

// Offsets into the text match those in the file on disk, since blanking a comment changes no
// length.
struct SourceFile {
  std::string path;  // "src/..."
  std::string text;  // comments blanked out, newlines and string literals kept
};

// The text with every comment replaced by spaces (line breaks kept, so offsets give lines).
std::string withoutComments(const std::string& text) {
  std::string out = text;
  size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    // Literals are stepped over whole, so that a "//" inside a string, as in a web address, is not
    // taken for a comment.
    if (c == '"' || c == '\'') {
      const char quote = c;
      for (++i; i < out.size() && out[i] != quote; ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the
        // literal.
        if (out[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
        if (out[i] != '\n') out[i] = ' ';
        ++i;
      }
      // These two steps blank the closing star and slash. Each checks the length because an
      // unclosed comment has already run to the end of the text.
      if (i < out.size()) out[i++] = ' ';
      if (i < out.size()) out[i++] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

std::string trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold in
// non-ASCII text.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The offset just past the bracket that closes the one at `open` (string literals skipped);
// npos when it is not closed.
size_t pastClosing(const std::string& text, size_t open) {
  // One counter serves all three kinds of bracket, so `open` must be the offset of an opening one.
  // For "f(a, g(b))" and open 1, the depth goes 1, 2, 1, 0 and the result is 10, one past the last
  // parenthesis.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string::npos;
}

// The top-level pieces of `text` split at `separator` (brackets and literals respected).
std::vector<std::string> splitTopLevel(const std::string& text, char separator) {
  // "a, f(b, c)" split at a comma gives "a" and "f(b, c)", because the second comma sits at depth
  // 1. Empty text gives one empty piece rather than none, so callers must be ready for an empty
  // argument.
  std::vector<std::string> parts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      --depth;
    } else if (c == separator && depth == 0) {
      parts.push_back(trimmed(std::string_view(text).substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(trimmed(std::string_view(text).substr(start)));
  return parts;
}

// The value of a single string literal, or nullopt when `text` is not one.
std::optional<std::string> literalValue(const std::string& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  const std::string inner = text.substr(1, text.size() - 2);
  // A quote inside means more than one literal, such as "a" + "b", or an escaped quote; neither is
  // read as a single name.
  if (inner.find('"') != std::string::npos) return std::nullopt;
  return inner;
}

// Dots, arrows and spaces fail the test, so a member access such as tab.interfaceFile is not an
// identifier here and stays unresolved.
bool isQualifiedIdentifier(const std::string& text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return isIdentifierChar(c) || c == ':'; });
}

std::string lastComponent(const std::string& name) {
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Counts from 1. The number also holds for the file on disk because withoutComments keeps line
// breaks.
size_t lineOf(const std::string& text, size_t offset) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// A type followed by a name ("std::string_view className"): a declaration's parameter.
bool isParameterDeclaration(const std::string& argument) {
  // Splits at the last space, & or *. "std::string_view className" gives a type and a name,
  // whereas "*className" leaves the type empty and so counts as an expression to resolve.
  const size_t space = argument.find_last_of(" &*");
  if (space == std::string::npos || space + 1 >= argument.size()) return false;
  const std::string type = trimmed(argument.substr(0, space));
  const std::string name = argument.substr(space + 1);
  return !type.empty() && isQualifiedIdentifier(name) && literalValue(type) == std::nullopt &&
         (std::isalpha(static_cast<unsigned char>(type.back())) || type.back() == '>' ||
          type.back() == '&' || type.back() == '*');
}

// Holds the state of one scan: the sources, the result being filled and the hook answers already
// read. run moves the result out, so a Scanner serves for one run.
class Scanner {
 public:
  explicit Scanner(std::vector<SourceFile> files) : files_(std::move(files)) {}

  NameScan run(const std::vector<std::pair<std::string, NameKind>>& hooks) {
    for (const auto& [hook, kind] : hooks) {
      // readHookAnswers files its unreadable answers under kind_, so it has to be set before the
      // hook is read.
      kind_ = kind;
      if (auto names = hookAnswers(hook, 0)) {
        for (const auto& name : *names) result_.uses.push_back({kind, name, "answer of " + hook});
      } else {
        // Having no definition is reported with an empty file, as there is no place in the sources
        // to point to.
        result_.unresolved.push_back({kind, "", hook + "()", "no definition"});
      }
    }
    struct Pattern {
      std::string token;  // up to the template argument or the opening parenthesis
      bool templated;     // a <...> follows the token
      // Pairs of argument position, counted from 0, and the kind of name expected there. One call
      // can carry two names, as viewControllerNamed does.
      std::vector<std::pair<size_t, NameKind>> arguments;
    };
    // A by-name call is found only through an entry here, so a new wrapper needs its own. The last
    // character of each token must be the opening parenthesis or angle bracket, since the search
    // for the arguments starts from it.
    const std::vector<Pattern> patterns = {
        {"viewControllerNamed(", false, {{0, NameKind::ScreenClass}, {1, NameKind::InterfaceFile}}},
        {"createAs<", true, {{0, NameKind::ObjectClass}}},
        {"ClassRegistry::shared().create(", false, {{0, NameKind::ObjectClass}}},
        {"loadNib(", false, {{0, NameKind::InterfaceFile}}},
        {"loadNib<", true, {{0, NameKind::InterfaceFile}}},
        {"InterfaceFiles::shared().load(", false, {{0, NameKind::InterfaceFile}}},
        // File-local wrappers of the calls above, whose callers pass the names.
        {"screenNamed(", false, {{0, NameKind::ScreenClass}}},
        {"screenFromInterfaceFile(", false, {{0, NameKind::InterfaceFile}}},
        {"editorCell<", true, {{1, NameKind::InterfaceFile}}},
    };
    for (size_t f = 0; f < files_.size(); ++f) {
      const std::string& text = files_[f].text;
      for (const Pattern& pattern : patterns) {
        for (size_t at = text.find(pattern.token); at != std::string::npos;
             at = text.find(pattern.token, at + 1)) {
          // Keeps "loadNib(" from matching inside a longer identifier such as "reloadNib(".
          if (at > 0 && isIdentifierChar(text[at - 1])) continue;  // a longer name
          size_t open = at + pattern.token.size() - 1;
          if (pattern.templated) {
            // Takes the first closing angle bracket and requires the parenthesis right after it,
            // so a call whose template argument has brackets of its own is passed over.
            const size_t close = text.find('>', open);
            if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '(') {
              continue;
            }
            open = close + 1;
          }
          const size_t end = pastClosing(text, open);
          if (end == std::string::npos) continue;
          // `end` lies one past the closing parenthesis, so 2 is taken off to drop both. For
          // "f(a)", open is 1 and end is 4, which leaves one character, "a".
          const auto arguments = splitTopLevel(text.substr(open + 1, end - open - 2), ',');
          for (const auto& [index, kind] : pattern.arguments) {
            kind_ = kind;
            // An optional argument left out is no use of a name: viewControllerNamed("A") records
            // a screen class and nothing for the interface file.
            if (index >= arguments.size() || arguments[index].empty()) continue;
            const std::string& argument = arguments[index];
            // A parameter declaration here means the match is the function's own signature, not a
            // call to it.
            if (argument == "{}" || isParameterDeclaration(argument)) continue;
            const std::string where = files_[f].path + ":" + std::to_string(lineOf(text, at));
            // An empty set passes this test and adds no use, so an argument such as nullptr is
            // neither checked nor reported.
            if (auto names = resolve(argument, f, at, 0)) {
              for (const auto& name : *names) result_.uses.push_back({kind, name, where});
            } else {
              result_.unresolved.push_back({kind, files_[f].path, argument, where});
            }
          }
        }
      }
    }
    // The explicit move is needed because a member, unlike a local variable, is not moved
    // implicitly on return.
    return std::move(result_);
  }

 private:
  using Names = std::set<std::string>;

  // Returns the names an expression can stand for. `file` and `offset` say where it is written,
  // which decides the constants and local variables it can see. The forms are tried in a fixed
  // order, and each step inwards raises `depth`.
  std::optional<Names> resolve(std::string expression, size_t file, size_t offset, int depth) {
    expression = trimmed(expression);
    // Ends chains that lead back to themselves. In `name = c ? "A" : name;` the inner name finds
    // the same assignment again, and without the limit the recursion would not stop.
    if (depth > 12) return std::nullopt;
    for (const char* wrapper : {"std::optional<std::string_view>(", "std::string_view(",
                                "std::string(", "std::optional<std::string>("}) {
      const std::string w = wrapper;
      // The wrapper's parenthesis must close at the very end. "std::string(name)" is peeled to
      // "name", but "std::string(a) + f(b)" is not, although it starts and ends the same way.
      if (expression.rfind(w, 0) == 0 && expression.back() == ')' &&
          pastClosing(expression, w.size() - 1) == expression.size()) {
        return resolve(expression.substr(w.size(), expression.size() - w.size() - 1), file,
                       offset, depth + 1);
      }
    }
    if (!expression.empty() && expression[0] == '*') {
      // A dereferenced optional stands for the same names as the optional itself.
      return resolve(expression.substr(1), file, offset, depth + 1);
    }
    if (expression == "std::nullopt" || expression == "nullptr" || expression == "{}" ||
        expression == "std::string()" || expression == "\"\"") {
      return Names{};
    }
    // Has to come before the call branch: `c ? f() : g()` also ends in a parenthesis and would
    // otherwise be taken for one call with an unreadable callee.
    if (auto branches = ternaryBranches(expression)) {
      Names names;
      for (const auto& branch : *branches) {
        auto resolved = resolve(branch, file, offset, depth + 1);
        // One unreadable branch makes the whole expression unreadable, so that a partly known
        // argument is reported instead of passing as checked.
        if (!resolved) return std::nullopt;
        names.insert(resolved->begin(), resolved->end());
      }
      return names;
    }
    if (auto literal = literalValue(expression)) return Names{*literal};
    if (!expression.empty() && expression.back() == ')') {
      // "a.value_or(b)": either.
      const std::string valueOr = ".value_or(";
      const size_t at = expression.rfind(valueOr);
      if (at != std::string::npos &&
          pastClosing(expression, at + valueOr.size() - 1) == expression.size()) {
        auto first = resolve(expression.substr(0, at), file, offset, depth + 1);
        auto second = resolve(expression.substr(at + valueOr.size(),
                                                expression.size() - at - valueOr.size() - 1),
                              file, offset, depth + 1);
        if (!first || !second) return std::nullopt;
        first->insert(second->begin(), second->end());
        return first;
      }
      // A call: the answers of the function (a class-valued hook) by that name.
      size_t open = std::string::npos;
      // Walks back from the last parenthesis to its partner, so in "a.f(x).g(y)" the callee is
      // "a.f(x).g", which the next steps cut down to "g".
      int level = 0;
      for (size_t i = expression.size(); i-- > 0;) {
        if (expression[i] == ')') ++level;
        if (expression[i] == '(' && --level == 0) {
          open = i;
          break;
        }
      }
      // An opening parenthesis at 0 means the expression is merely bracketed and has no callee.
      if (open == std::string::npos || open == 0) return std::nullopt;
      std::string callee = expression.substr(0, open);
      for (const char* access : {"->", "."}) {
        const size_t dot = callee.rfind(access);
        if (dot != std::string::npos) callee = callee.substr(dot + std::string(access).size());
      }
      // Every object answers its own class name: what it names is the running object's class.
      if (!isQualifiedIdentifier(callee) || lastComponent(callee) == "className") return std::nullopt;
      // The receiver and the arguments play no part: all definitions of that function name in the
      // sources are read, so overrides in subclasses are included.
      return hookAnswers(lastComponent(callee), depth);
    }
    if (!isQualifiedIdentifier(expression)) return std::nullopt;
    const std::string name = lastComponent(expression);
    // The spelling decides the route: a k followed by a capital is looked up as a constant across
    // the files, and other identifiers as variables near the use.
    if (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]))) {
      return constantValue(expression, file);
    }
    return localVariable(name, file, offset, depth);
  }

  // "a ? b : c" at the top level: {b, c} (the colons of "A::b" are not the branch's).
  static std::optional<std::vector<std::string>> ternaryBranches(const std::string& expression) {
    int depth = 0;
    size_t question = std::string::npos;
    for (size_t i = 0; i < expression.size(); ++i) {
      const char c = expression[i];
      if (c == '"' || c == '\'') {
        for (++i; i < expression.size() && expression[i] != c; ++i) {
          if (expression[i] == '\\') ++i;
        }
      } else if (c == '(' || c == '{' || c == '[') {
        ++depth;
      } else if (c == ')' || c == '}' || c == ']') {
        --depth;
      } else if (depth == 0 && c == '?' && question == std::string::npos) {
        // Only the first question mark counts. For "a ? b : c ? d : e" the branches are "b" and "c
        // ? d : e", and resolve splits the second one again.
        question = i;
      } else if (depth == 0 && c == ':' && question != std::string::npos &&
                 expression[i - 1] != ':' && (i + 1 >= expression.size() || expression[i + 1] != ':')) {
        return std::vector<std::string>{trimmed(expression.substr(question + 1, i - question - 1)),
                                        trimmed(expression.substr(i + 1))};
      }
    }
    return std::nullopt;
  }

  // kName or Class::kName: the literal it is defined as.
  std::optional<Names> constantValue(const std::string& expression, size_t file) {
    // For "Foo::kBar" the name is "kBar" and the owner "Foo"; the 2 taken off in the length below
    // is the "::". Without a qualifier the owner is empty.
    const std::string name = lastComponent(expression);
    const std::string owner =
        expression.size() > name.size() ? lastComponent(expression.substr(0, expression.size() - name.size() - 2)) : "";
    // Collects each literal assigned to the name, with the index of its file, because the same
    // constant name can have different values in different files. The choice between them comes
    // afterwards.
    std::vector<std::pair<size_t, std::string>> definitions;
    for (size_t f = 0; f < files_.size(); ++f) {
      const std::string& text = files_[f].text;
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if ((at > 0 && isIdentifierChar(text[at - 1])) ||
            (at + name.size() < text.size() && isIdentifierChar(text[at + name.size()]))) {
          continue;
        }
        size_t i = at + name.size();
        if (text.compare(i, 2, "[]") == 0) i += 2;
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const size_t semicolon = text.find(';', i);
        if (semicolon == std::string::npos) continue;
        // Definitions that are not one literal are dropped. So is a comparison with ==, whose
        // second equals sign is left at the front of the value.
        if (auto value = literalValue(trimmed(text.substr(i, semicolon - i)))) {
          definitions.emplace_back(f, *value);
        }
      }
    }
    // Gathers the values from the files that `accept` allows; no value at all is nullopt, so the
    // caller can try a wider circle.
    auto pick = [&](auto&& accept) -> std::optional<Names> {
      Names names;
      for (const auto& [f, value] : definitions) {
        if (accept(f)) names.insert(value);
      }
      if (names.empty()) return std::nullopt;
      return names;
    };
    // A qualified name is settled here, without falling back to the lookups below: only
    // definitions in files that mention the owner after "class" or "struct" count.
    if (!owner.empty()) {
      return pick([&](size_t f) {
        const std::string& text = files_[f].text;
        for (const char* keyword : {"class ", "struct "}) {
          const std::string declared = keyword + owner;
          for (size_t at = text.find(declared); at != std::string::npos;
               at = text.find(declared, at + 1)) {
            const size_t after = at + declared.size();
            if (after < text.size() && !isIdentifierChar(text[after])) return true;
          }
        }
        return false;
      });
    }
    // An unqualified name is looked up from near to far: its own file, then files with the same
    // path apart from the extension, then all sources.
    if (auto same = pick([&](size_t f) { return f == file; })) return same;
    const std::string stem = fs::path(files_[file].path).replace_extension().string();
    if (auto header = pick([&](size_t f) {
          return fs::path(files_[f].path).replace_extension().string() == stem;
        })) {
      return header;
    }
    Names all;
    for (const auto& definition : definitions) all.insert(definition.second);
    // At the widest step the name is accepted only when the definitions agree. If one file says
    // "A" and another "B", nothing tells which is meant, and the use is reported.
    if (all.size() == 1) return all;
    return std::nullopt;
  }

  // Every answer of every definition of the function `name` in the sources (a class-valued
  // hook and its overrides). An answer that cannot be read is reported where it is written.
  std::optional<Names> hookAnswers(const std::string& name, int depth) {
    // Failures are cached as well. A hook's definitions are therefore read once, and its
    // unreadable answers are not reported again for each call that reaches it.
    if (auto known = hooks_.find(name); known != hooks_.end()) return known->second;
    // A hook answering through itself (an override calling its base) adds nothing new.
    if (!inProgress_.insert(name).second) return Names{};
    auto answers = readHookAnswers(name, depth);
    inProgress_.erase(name);
    hooks_[name] = answers;
    return answers;
  }

  std::optional<Names> readHookAnswers(const std::string& name, int depth) {
    Names names;
    bool found = false;
    const std::string token = name + "(";
    for (size_t f = 0; f < files_.size(); ++f) {
      const std::string& text = files_[f].text;
      for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        if (at > 0 && isIdentifierChar(text[at - 1])) continue;
        // Skips the parameter list. What follows tells a definition from a call or a declaration:
        // after optional qualifiers, only a definition goes on with an opening brace.
        size_t i = pastClosing(text, at + token.size() - 1);
        if (i == std::string::npos) continue;
        // Repeats until a pass finds no qualifier, so they may come in any number and order, as in
        // "const override".
        for (;;) {
          while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
          bool qualifier = false;
          for (const char* word : {"const", "override", "final", "noexcept"}) {
            const size_t length = std::string(word).size();
            if (text.compare(i, length, word) == 0 &&
                (i + length >= text.size() || !isIdentifierChar(text[i + length]))) {
              i += length;
              qualifier = true;
            }
          }
          if (!qualifier) break;
        }
        if (i >= text.size() || text[i] != '{') continue;
        const size_t end = pastClosing(text, i);
        if (end == std::string::npos) continue;
        found = true;
        const std::string body = text.substr(i + 1, end - i - 2);
        for (size_t r = body.find("return"); r != std::string::npos; r = body.find("return", r + 1)) {
          // Rejects words that merely contain "return", such as "returned".
          if ((r > 0 && isIdentifierChar(body[r - 1])) ||
              (r + 6 < body.size() && isIdentifierChar(body[r + 6]))) {
            continue;
          }
          const size_t semicolon = body.find(';', r);
          if (semicolon == std::string::npos) break;
          const std::string answer = trimmed(body.substr(r + 6, semicolon - r - 6));
          if (auto resolved = resolve(answer, f, i, depth + 1)) {
            names.insert(resolved->begin(), resolved->end());
          } else {
            // An unreadable answer does not spoil the others: it is reported at its own line and
            // the names already read are still returned. The body starts at i + 1, so i + 1 + r is
            // the offset of the return in the file.
            result_.unresolved.push_back({kind_, files_[f].path, answer,
                                          files_[f].path + ":" + std::to_string(lineOf(text, i + 1 + r))});
          }
        }
      }
    }
    // Separates a function with no definition in the sources, which is unreadable, from one whose
    // answers name nothing, which gives an empty set.
    if (!found) return std::nullopt;
    return names;
  }

  // A local variable: the nearest initialisation before the use in the same file
  // ("name = expr;" or "for (... name : {a, b})").
  std::optional<Names> localVariable(const std::string& name, size_t file, size_t offset, int depth) {
    const std::string& text = files_[file].text;
    // The search goes back at most 1500 characters, which limits how far it can stray into earlier
    // functions. The subtraction is guarded because size_t would wrap below zero.
    const size_t from = offset > 1500 ? offset - 1500 : 0;
    // Position 0 ends the loop explicitly: at - 1 would wrap to npos there, and rfind would start
    // again from the end of the text.
    for (size_t at = text.rfind(name, offset); at != std::string::npos && at >= from;
         at = at == 0 ? std::string::npos : text.rfind(name, at - 1)) {
      if ((at > 0 && isIdentifierChar(text[at - 1])) ||
          (at + name.size() < text.size() && isIdentifierChar(text[at + name.size()]))) {
        continue;
      }
      size_t i = at + name.size();
      while (i < text.size() && text[i] == ' ') ++i;
      // The second test keeps `name == x` from being read as an assignment. Reading text[i + 1] at
      // the last character is valid, as std::string yields a null character at its size.
      if (i < text.size() && text[i] == '=' && text[i + 1] != '=') {
        const size_t semicolon = text.find(';', i);
        if (semicolon == std::string::npos) return std::nullopt;
        return resolve(text.substr(i + 1, semicolon - i - 1), file, at, depth + 1);
      }
      if (i < text.size() && text[i] == ':' && text[i + 1] != ':') {
        const size_t brace = text.find('{', i);
        if (brace == std::string::npos) return std::nullopt;
        const size_t end = pastClosing(text, brace);
        if (end == std::string::npos) return std::nullopt;
        Names names;
        // The variable takes each listed value in turn, so all of them are names in use: for {"A",
        // "B"} both are returned, and one unreadable element makes the whole list unreadable.
        for (const auto& element : splitTopLevel(text.substr(brace + 1, end - brace - 2), ',')) {
          auto resolved = resolve(element, file, at, depth + 1);
          if (!resolved) return std::nullopt;
          names.insert(resolved->begin(), resolved->end());
        }
        return names;
      }
    }
    return std::nullopt;
  }

  // Other methods refer to a file by its index here and hold references to its text, so the list
  // must not change during a run.
  std::vector<SourceFile> files_;
  NameScan result_;
  // The kind being looked for at the moment, kept here so that hook answers read deep inside
  // resolve are reported under it.
  NameKind kind_ = NameKind::ObjectClass;
  std::map<std::string, std::optional<Names>> hooks_;
  // Hooks whose definitions are being read right now. An entry lasts only as long as that read and
  // stops a hook from being entered again through its own answers.
  std::set<std::string> inProgress_;
};

}  // namespace

NameScan scanSourceNames(const std::string& checkout,
                         const std::vector<std::pair<std::string, NameKind>>& hooks) {
  std::vector<SourceFile> files;
  const fs::path root = fs::path(checkout);
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file()) continue;
    const auto extension = entry.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    // Relative to the checkout, so reports carry the same "src/..." paths on each machine and can
    // be matched against a fixed list.
    const std::string path = fs::relative(entry.path(), root).string();
    // The registries themselves and the one generic by-name screen maker.
    if (path.rfind("src/platform/foundation/class_registry", 0) == 0 ||
        path.rfind("src/platform/ui/interface_files", 0) == 0 ||
        path.rfind("src/platform/ui/view_controller_by_name", 0) == 0) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    files.push_back({path, withoutComments(buffer.str())});
  }
  // Directory iteration has no specified order; sorting makes the uses and reports come out in the
  // same order on each run.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return Scanner(std::move(files)).run(hooks);
}

}  // namespace qimu::testing
