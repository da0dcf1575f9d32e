/*
 * Turns text into URL values in one strict pass: check the characters, cut the text at its
 * delimiters, then fill the fields. The given text is kept unchanged in text_, while the scheme
 * and host fields are lower-cased. Resolving a reference works on the cut pieces of both
 * addresses, joins them back to text and parses that, so a resolved address passes the same checks
 * as a typed one. The lenient and the escaping entry points likewise adapt the text first and end
 * in the strict parse.
 */
#include "platform/net/url.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Characters a URL may hold as they stand (RFC 3986 unreserved, reserved and '%').
bool isURLChar(char c) {
  // Unsigned, so that bytes of a multi-byte UTF-8 character compare as 0x80 and up instead of as
  // negative values.
  auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return false;
    default:
      return true;
  }
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view input) {
  // Collects the segments on a stack that ".." pops: "/a/b/../c" pushes a and b, pops b, pushes c
  // and gives "/a/c". A ".." with nothing left to pop is dropped, so a path can't climb above its
  // root.
  std::vector<std::string> out;
  std::string in(input);
  bool absolute = !in.empty() && in[0] == '/';
  size_t pos = absolute ? 1 : 0;
  bool trailingSlash = false;
  // "<=" lets a path ending in '/' yield one last empty segment, which keeps that slash: "/a/"
  // becomes "a" and "" and joins to "/a/" again.
  while (pos <= in.size()) {
    size_t slash = in.find('/', pos);
    std::string seg = in.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    bool last = slash == std::string::npos;
    if (seg == ".") {
      trailingSlash = last;
    } else if (seg == "..") {
      if (!out.empty()) out.pop_back();
      trailingSlash = last;
    } else {
      out.push_back(seg);
      trailingSlash = false;
    }
    if (last) break;
    pos = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) result += '/';
    result += out[i];
  }
  // A final "." or ".." names a directory, so "/a/b/.." gives "/a/" and not "/a".
  if (trailingSlash && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

// The flags tell an absent piece from an empty one: "a?" has an empty query, "a" has none, and
// join() writes them back differently.
struct Parts {
  std::string scheme, authority, path, query, fragment;
  bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

Parts split(std::string_view t) {
  Parts p;
  // The fragment goes first and the query second, so a '?' inside the fragment, or a ':' or '/'
  // inside the query, is not taken for a delimiter.
  size_t hash = t.find('#');
  if (hash != std::string_view::npos) {
    p.hasFragment = true;
    p.fragment = std::string(t.substr(hash + 1));
    t = t.substr(0, hash);
  }
  size_t q = t.find('?');
  if (q != std::string_view::npos) {
    p.hasQuery = true;
    p.query = std::string(t.substr(q + 1));
    t = t.substr(0, q);
  }
  // A scheme: letter followed by letters, digits, '+', '-', '.', then ':' before any '/'.
  size_t colon = t.find(':');
  if (colon != std::string_view::npos && colon > 0 &&
      std::isalpha(static_cast<unsigned char>(t[0]))) {
    // A '/' before the colon fails this test, so "a/b:c" is a path without a scheme.
    bool ok = true;
    for (size_t i = 1; i < colon; ++i) {
      char c = t[i];
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
        ok = false;
    }
    if (ok) {
      p.hasScheme = true;
      p.scheme = std::string(t.substr(0, colon));
      t = t.substr(colon + 1);
    }
  }
  if (t.substr(0, 2) == "//") {
    p.hasAuthority = true;
    t = t.substr(2);
    // The slash stays with the path: "//h/a" gives authority "h" and path "/a". Without a slash
    // the rest is all authority and the path is empty.
    size_t slash = t.find('/');
    p.authority = std::string(t.substr(0, slash));
    t = slash == std::string_view::npos ? std::string_view() : t.substr(slash);
  }
  p.path = std::string(t);
  return p;
}

// The inverse of split().
std::string join(const Parts& p) {
  std::string s;
  if (p.hasScheme) s += p.scheme + ":";
  if (p.hasAuthority) s += "//" + p.authority;
  s += p.path;
  if (p.hasQuery) s += "?" + p.query;
  if (p.hasFragment) s += "#" + p.fragment;
  return s;
}

}  // namespace

std::optional<URL> URL::parseLenient(std::string_view text) {
  if (auto url = parse(text)) return url;
  // Only an authority's port can be what failed: parse without it and keep the text.
  size_t start = text.find("://");
  if (start == std::string_view::npos) return std::nullopt;
  start += 3;
  size_t end = text.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view authority = text.substr(start, end - start);
  size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos || authority.find(']') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string without(text.substr(0, start + colon));
  without.append(text.substr(end));
  std::optional<URL> url = parse(without);
  if (!url) return std::nullopt;
  // Puts the full text back, so absoluteString() and operator== still see the part that was cut
  // out.
  url->text_ = std::string(text);
  return url;
}

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isURLChar(c)) return std::nullopt;
    if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
      return std::nullopt;
  }
  // A second '#' is not allowed (the fragment may not hold one).
  size_t hash = text.find('#');
  if (hash != std::string_view::npos && text.find('#', hash + 1) != std::string_view::npos)
    return std::nullopt;

  Parts p = split(text);
  URL u;
  u.text_ = std::string(text);
  u.scheme_ = asciiLowercase(p.scheme);
  u.hasAuthority_ = p.hasAuthority;
  u.hasQuery_ = p.hasQuery;
  u.query_ = p.query;
  u.hasFragment_ = p.hasFragment;
  u.fragment_ = p.fragment;
  u.path_ = p.path;
  if (p.hasAuthority) {
    std::string_view a = p.authority;
    // The last '@' ends the user info, and the first ':' in it ends the user name, so a password
    // may hold further colons.
    size_t at = a.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view info = a.substr(0, at);
      size_t c = info.find(':');
      u.user_ = std::string(info.substr(0, c));
      if (c != std::string_view::npos) u.password_ = std::string(info.substr(c + 1));
      a = a.substr(at + 1);
    }
    std::string_view hostPart = a;
    std::string_view portPart;
    bool hasPort = false;
    // The colons within the brackets are part of the host, so a port is looked for only after ']'.
    // The brackets stay in host_.
    if (!a.empty() && a[0] == '[') {
      size_t close = a.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      hostPart = a.substr(0, close + 1);
      std::string_view rest = a.substr(close + 1);
      if (!rest.empty()) {
        if (rest[0] != ':') return std::nullopt;
        hasPort = true;
        portPart = rest.substr(1);
      }
    } else {
      size_t c = a.rfind(':');
      if (c != std::string_view::npos) {
        hostPart = a.substr(0, c);
        portPart = a.substr(c + 1);
        hasPort = true;
      }
    }
    // A colon with no digits after it is accepted and leaves port_ at -1.
    if (hasPort && !portPart.empty()) {
      // At most five digits reach stoi, which therefore can't overflow; the range check then
      // refuses 65536 to 99999.
      if (portPart.size() > 5 || !std::all_of(portPart.begin(), portPart.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch));
          }))
        return std::nullopt;
      int port = std::stoi(std::string(portPart));
      if (port > 65535) return std::nullopt;
      u.port_ = port;
    }
    u.host_ = asciiLowercase(hostPart);
  } else {
    // With a scheme, the first colon is the one that ends it. Being cut from the whole text, the
    // specifier includes a query and a fragment.
    size_t colon = u.text_.find(':');
    u.resourceSpecifier_ = p.hasScheme ? u.text_.substr(colon + 1) : u.text_;
  }
  return u;
}

std::optional<URL> URL::parse(std::string_view reference, const URL& base) {
  auto ref = parse(reference);
  if (!ref) {
    // An empty reference is the base without its fragment.
    if (reference.empty()) return base.withoutFragment();
    return std::nullopt;
  }
  // A reference with its own scheme takes nothing from the base.
  if (!ref->scheme_.empty()) return ref;
  Parts r = split(reference);
  Parts b = split(base.text_);
  Parts t;
  t.hasScheme = true;
  t.scheme = b.scheme;
  if (r.hasAuthority) {
    t.hasAuthority = true;
    t.authority = r.authority;
    t.path = removeDotSegments(r.path);
    t.hasQuery = r.hasQuery;
    t.query = r.query;
  } else {
    t.hasAuthority = b.hasAuthority;
    t.authority = b.authority;
    if (r.path.empty()) {
      t.path = b.path;
      t.hasQuery = r.hasQuery ? true : b.hasQuery;
      t.query = r.hasQuery ? r.query : b.query;
    } else {
      if (r.path[0] == '/') {
        t.path = removeDotSegments(r.path);
      } else {
        std::string merged;
        if (b.hasAuthority && b.path.empty()) {
          merged = "/" + r.path;
        } else {
          // Replaces what follows the base's last slash: "/a/b.html" with "c.jpg" merges to
          // "/a/c.jpg".
          size_t slash = b.path.rfind('/');
          merged =
              (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) + r.path;
        }
        t.path = removeDotSegments(merged);
      }
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    }
  }
  // The base's fragment is not inherited.
  t.hasFragment = r.hasFragment;
  t.fragment = r.fragment;
  return parse(join(t));
}

// Escapes byte by byte, which yields UTF-8 escapes for UTF-8 input: "100% a" becomes "100%25%20a".
// Empty text or a bad port still gives nothing.
std::optional<URL> URL::parseEscapingInvalid(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  bool sawHash = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool keep = isURLChar(c);
    if (c == '%') keep = i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
    if (c == '#') {
      // Only the first '#' can start the fragment; later ones become "%23", since parse() refuses
      // a second.
      keep = !sawHash;
      sawHash = true;
    }
    if (keep) {
      out += c;
    } else {
      auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return parse(out);
}

int URL::effectivePort() const {
  if (port_ >= 0) return port_;
  if (scheme_ == "http") return 80;
  if (scheme_ == "https") return 443;
  return -1;
}

// Trailing slashes are ignored, so "/a/b/" gives "b"; the root path gives "/" and an empty path
// "".
std::string URL::lastPathComponent() const {
  std::string p = path_;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return p;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
  std::string last = lastPathComponent();
  size_t dot = last.rfind('.');
  // A leading dot marks a name, not an extension: ".hidden" has none, while "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return "";
  return last.substr(dot + 1);
}

std::string URL::pathAndQuery() const {
  std::string s = path_.empty() ? "/" : path_;
  if (hasQuery_) s += "?" + query_;
  return s;
}

std::string URL::origin() const {
  std::string s = scheme_ + "://" + host_;
  if (port_ >= 0) s += ":" + std::to_string(port_);
  return s;
}

URL URL::withoutFragment() const {
  if (!hasFragment_) return *this;
  URL u = *this;
  u.text_ = text_.substr(0, text_.find('#'));
  u.hasFragment_ = false;
  u.fragment_.clear();
  return u;
}

}  // namespace qimu
