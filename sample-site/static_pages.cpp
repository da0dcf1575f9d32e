/*
 * Serves files from a folder per host, with the content type and some query-dependent pages chosen
 * by two rules files. The constructor reads both rules files once, so later edits to them show
 * only in a new StaticPages. page() checks host and path as text, lets a query rule pick another
 * page, then resolves the file on disk and makes sure it lies in the host's folder before reading
 * it.
 */
#include "sample-site/static_pages.h"

#include <fnmatch.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/foundation/ascii_text.h"

namespace qimu::sample {

namespace {

constexpr const char* kRulesFile = "content-types.txt";
constexpr const char* kQueryPagesFile = "query-pages.txt";

// A rules line without its blanks (and the carriage return of a file saved with CRLF).
std::string_view trimLine(std::string_view s) { return trimAscii(s, " \t\r"); }

bool endsWith(std::string_view s, std::string_view suffix) {
  // The length test comes first because the subtraction would wrap around for a suffix longer than
  // the text.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string suffixContentType(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=UTF-8"},
      {".htm", "text/html; charset=UTF-8"},
      {".shtml", "text/html; charset=UTF-8"},
      {".json", "application/json; charset=UTF-8"},
      {".js", "application/javascript; charset=UTF-8"},
      {".css", "text/css; charset=UTF-8"},
      {".txt", "text/plain; charset=UTF-8"},
      {".xml", "text/xml; charset=UTF-8"},
      {".plist", "application/x-plist"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
  };
  // Every suffix begins with its dot, so no name matches two of them and their order does not
  // matter. The comparison is case-sensitive: "A.PNG" gets the fallback type.
  for (const auto& [suffix, type] : kTypes) {
    if (endsWith(path, suffix)) return std::string(type);
  }
  return "application/octet-stream";
}

Response notFound() {
  return Response::text(404, "Not Found");
}

// True when `inner` is `outer` itself or lies below it (both canonical).
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

bool isPlainHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  // Starting from '.' refuses a leading dot by the same test that refuses two in a row, and the
  // return refuses a trailing one. With "/" excluded as well, an accepted name is a single folder
  // name and cannot be "..".
  char previous = '.';
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.';
    if (!ok || (c == '.' && previous == '.')) return false;
    previous = c;
  }
  return previous != '.';
}

StaticPages::StaticPages(std::filesystem::path root) : root_(std::move(root)) {
  loadRules();
  loadQueryPages();
}

void StaticPages::loadQueryPages() {
  std::ifstream in(root_ / kQueryPagesFile);
  if (!in) return;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    QueryPage rule;
    // Reading a field skips blanks and fails on an empty line, so front() is reached only with a
    // non-empty glob.
    if (!(fields >> rule.glob) || rule.glob.front() == '#') continue;
    // The path must begin with "/" because page() answers not found for one that does not.
    if (!(fields >> rule.queryItem >> rule.path) || rule.path.front() != '/') {
      std::fprintf(stderr, "sample site: %s line %d needs GLOB QUERY-ITEM /PATH; ignored\n",
                   kQueryPagesFile, number);
      continue;
    }
    queryPages_.push_back(std::move(rule));
  }
}

std::optional<std::string> StaticPages::queryPagePath(const std::string& hostAndPath,
                                                      std::string_view query) const {
  if (query.empty()) return std::nullopt;
  // The first rule whose glob and query item both match wins, so their order in the file matters.
  // Without flags, "*" in a glob also matches "/".
  for (const QueryPage& rule : queryPages_) {
    if (fnmatch(rule.glob.c_str(), hostAndPath.c_str(), 0) != 0) continue;
    std::string_view rest = query;
    while (true) {
      const size_t amp = rest.find('&');
      // Whole items are compared: a rule for "id=1" matches "a=2&id=1" but not "id=10".
      if (rest.substr(0, amp) == rule.queryItem) return rule.path;
      if (amp == std::string_view::npos) break;
      rest.remove_prefix(amp + 1);
    }
  }
  return std::nullopt;
}

void StaticPages::loadRules() {
  std::ifstream in(root_ / kRulesFile);
  if (!in) return;  // no rules: suffixes decide
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view text = trimLine(line);
    if (text.empty() || text.front() == '#') continue;
    size_t gap = text.find_first_of(" \t");
    std::string_view type =
        gap == std::string_view::npos ? std::string_view() : trimLine(text.substr(gap));
    if (type.empty()) {
      std::fprintf(stderr, "sample site: %s line %d has no content type; ignored\n", kRulesFile,
                   number);
      continue;
    }
    // The type is everything after the first gap, so it may hold blanks, as in "text/html;
    // charset=GBK".
    rules_.emplace_back(std::string(text.substr(0, gap)), std::string(type));
  }
}

std::string StaticPages::contentTypeFor(std::string_view relativePath) const {
  std::string path(relativePath);
  // The first matching glob decides, and the suffix counts only when no rule matches.
  for (const auto& [glob, type] : rules_) {
    if (fnmatch(glob.c_str(), path.c_str(), 0) == 0) return type;
  }
  return suffixContentType(relativePath);
}

Response StaticPages::page(std::string_view host, std::string_view path,
                          std::string_view query) const {
  if (!isPlainHostName(host) || path.empty() || path.front() != '/') return notFound();
  // A NUL would cut the text short for fnmatch, which takes C strings and would then judge another
  // name than the one asked for.
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) {
    return notFound();
  }
  // Refuse dot segments outright rather than resolving them.
  std::string_view rest = path.substr(1);
  while (true) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment == "." || segment == "..") return Response::text(403, "Forbidden");
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  std::string hostName = asciiLowercase(host);
  std::string relative(path.substr(1));
  // "/" becomes "index.html" and "/a/" becomes "a/index.html", so the rules' globs see the full
  // file name.
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  // The picked page goes through every check again, without the query.
  if (std::optional<std::string> picked = queryPagePath(hostName + "/" + relative, query)) {
    // With no query on the second call, queryPagePath picks nothing, so this goes one level deep
    // at most.
    return page(host, *picked);
  }

  std::error_code ec;
  // canonical needs an existing path, so an unknown host ends here as not found.
  const std::filesystem::path hostDir = std::filesystem::canonical(root_ / hostName, ec);
  if (ec) return notFound();
  const std::filesystem::path file = std::filesystem::canonical(hostDir / relative, ec);
  // Symbolic links may point anywhere: what counts is where the file really is.
  if (ec || !isWithin(file, hostDir) || file == hostDir) return notFound();
  if (!std::filesystem::is_regular_file(file, ec)) return notFound();

  std::ifstream in(file, std::ios::binary);
  if (!in) return Response::text(500, "Cannot read page");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return Response::text(500, "Cannot read page");

  Response response;
  // The type follows the name asked for, with the host in lower case, and not the target of a
  // symbolic link.
  response.contentType = contentTypeFor(hostName + "/" + relative);
  response.body = std::move(bytes).str();
  return response;
}

}  // namespace qimu::sample
