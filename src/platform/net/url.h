#pragma once
// An address: parsed from text the way the platform's URL type parses it (nil for text with
// characters a URL may not hold), resolved against a base, and taken apart. The text given
// is kept as the URL's absolute string, so the reader's pseudo-addresses ("http://reply:123",
// "http://next/", "showimg:...") come back exactly as they were written.
#include <optional>
#include <string>
#include <string_view>

namespace qimu {

class URL {
 public:
  // An empty address (no text); parse() never answers one.
  URL() = default;
  bool isEmpty() const { return text_.empty(); }

  // Nothing for empty text, text with a space, a control or non-ASCII character, a character
  // outside the URL set (" < > \ ^ ` { | }), a bad percent escape, or a bad port.
  static std::optional<URL> parse(std::string_view text);
  // Resolves `reference` against `base` (RFC 3986 section 5); an absolute reference parses alone.
  static std::optional<URL> parse(std::string_view reference, const URL& base);
  // As parse(), but a port that is no port (the post id of "http://reply:<id>", a number
  // over 65535) is kept in the text as written, the way the platform's URL type accepts such
  // addresses: host() is the part before the colon and port() is -1.
  static std::optional<URL> parseLenient(std::string_view text);
  // Parses after percent-escaping (UTF-8) every character a URL may not hold; '%' is escaped
  // only when it does not start a valid escape.
  static std::optional<URL> parseEscapingInvalid(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  // Lower-cased scheme ("http"); "" when the text has none.
  const std::string& scheme() const { return scheme_; }
  // Host as written (lower-cased), "" when there is no authority.
  const std::string& host() const { return host_; }
  // The explicit port, or -1.
  int port() const { return port_; }
  // The explicit port, else 80 for http and 443 for https (-1 for other schemes).
  int effectivePort() const;
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // Path as written (percent escapes kept); "" when absent.
  const std::string& path() const { return path_; }
  // Text after '?' up to '#', without either; hasQuery() tells "" from absent.
  const std::string& query() const { return query_; }
  bool hasQuery() const { return hasQuery_; }
  const std::string& fragment() const { return fragment_; }
  bool hasFragment() const { return hasFragment_; }
  // Everything after "scheme:" for addresses without "//" ("showimg:abc" -> "abc").
  const std::string& resourceSpecifier() const { return resourceSpecifier_; }
  bool hasAuthority() const { return hasAuthority_; }

  // Last path component ("a/b.jpg" -> "b.jpg"), its extension without the dot ("jpg").
  std::string lastPathComponent() const;
  std::string pathExtension() const;
  // Path (or "/") plus "?query": what goes on an HTTP request line.
  std::string pathAndQuery() const;
  // "scheme://host[:port]" with the explicit port only.
  std::string origin() const;
  bool isHTTP() const { return scheme_ == "http" || scheme_ == "https"; }
  // The URL without its fragment.
  URL withoutFragment() const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string user_;
  std::string password_;
  std::string host_;
  int port_ = -1;
  std::string path_;
  std::string query_;
  std::string fragment_;
  std::string resourceSpecifier_;
  bool hasAuthority_ = false;
  bool hasQuery_ = false;
  bool hasFragment_ = false;
};

}  // namespace qimu
