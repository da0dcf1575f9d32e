/*
 * Checks how addresses are parsed, taken apart, escaped and resolved against a base. Parsing is
 * strict and gives nothing for invalid text, while a separate call escapes the invalid characters
 * first. A parsed address gives back its text as written, even where a part such as the host is
 * reported in normalized form.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(URLTest, PseudoAddressesSurviveUnchanged) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    // -1 stands for an address that names no port; effectivePort is what fills in the scheme's
    // default.
    int port;
    const char* path;
  } cases[] = {
      {"http://reply:123", "http", "reply", 123, ""},
      {"http://next/", "http", "next", -1, "/"},
      {"http://bbs.example.com/thread-1-1.html?a=1#top", "http", "bbs.example.com", -1,
       "/thread-1-1.html"},
      {"https://User:pw@Host.Example.com:8443/a/b.JPG", "https", "host.example.com", 8443,
       "/a/b.JPG"},
  };
  for (const Case& c : cases) {
    auto u = URL::parse(c.text);
    ASSERT_TRUE(u) << c.text;
    // The text comes back letter for letter: "Host.Example.com" keeps its capitals here, though
    // host() gives it in lower case. The path keeps its case in both.
    EXPECT_EQ(u->absoluteString(), c.text);
    EXPECT_EQ(u->scheme(), c.scheme) << c.text;
    EXPECT_EQ(u->host(), c.host) << c.text;
    EXPECT_EQ(u->port(), c.port) << c.text;
    EXPECT_EQ(u->path(), c.path) << c.text;
  }
  // Without "//" there is no host to take apart: the scheme ends at the first colon and all the
  // rest, itself an address, is the specifier.
  auto show = URL::parse("showimg:http://img.example.com/a.png");
  ASSERT_TRUE(show);
  EXPECT_EQ(show->scheme(), "showimg");
  EXPECT_EQ(show->resourceSpecifier(), "http://img.example.com/a.png");
  EXPECT_EQ(show->absoluteString(), "showimg:http://img.example.com/a.png");
}

TEST(URLTest, PartsQueryFragmentAndExtension) {
  auto u = URL::parse("http://h.example.com:81/dir/pic.thumb.jpg?x=1&y=%E4%B8%AD#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->query(), "x=1&y=%E4%B8%AD");
  EXPECT_TRUE(u->hasQuery());
  EXPECT_EQ(u->fragment(), "frag");
  EXPECT_EQ(u->lastPathComponent(), "pic.thumb.jpg");
  EXPECT_EQ(u->pathExtension(), "jpg");
  EXPECT_EQ(u->pathAndQuery(), "/dir/pic.thumb.jpg?x=1&y=%E4%B8%AD");
  EXPECT_EQ(u->origin(), "http://h.example.com:81");
  EXPECT_EQ(u->withoutFragment().absoluteString(),
            "http://h.example.com:81/dir/pic.thumb.jpg?x=1&y=%E4%B8%AD");
  EXPECT_EQ(URL::parse("http://a.com")->effectivePort(), 80);
  EXPECT_EQ(URL::parse("https://a.com")->effectivePort(), 443);
  // An empty path becomes "/", since a request line can't go without one.
  EXPECT_EQ(URL::parse("http://a.com")->pathAndQuery(), "/");
  // A leading dot begins a name, not an extension; in pic.thumb.jpg only what follows the last dot
  // counts.
  EXPECT_EQ(URL::parse("http://a.com/.hidden")->pathExtension(), "");
}

// Among the cases are escapes that are not two hex digits (%zz, %4), raw bytes outside ASCII, a
// port above 65535 or with a letter in it, and a second #.
TEST(URLTest, InvalidTextGivesNothing) {
  for (const char* bad :
       {"", "http://a.com/a b", "http://a.com/%zz", "http://a.com/%4", "http://a.com/<x>",
        "http://a.com/\xe4\xb8\xad", "http://a.com:99999/", "http://a.com:8x/",
        "http://a.com/a#b#c", "http://a.com/{x}", "http://a.com/a|b"}) {
    EXPECT_FALSE(URL::parse(bad)) << bad;
  }
}

TEST(URLTest, EscapingInvalidCharacters) {
  auto u = URL::parseEscapingInvalid("http://a.com/s?q=中 文&p=100%&k=%41");
  ASSERT_TRUE(u);
  // Escapes that are already valid stay as they are (%41), while the % of "100%" is followed by &
  // and so becomes %25. Each Chinese character turns into its three UTF-8 bytes.
  EXPECT_EQ(u->absoluteString(), "http://a.com/s?q=%E4%B8%AD%20%E6%96%87&p=100%25&k=%41");
}

// A relative path replaces what follows the base's last slash, so "g" lands in /b/c/. Two steps up
// from there reach the root, and the third in "../../../g" is dropped. "?y" keeps the base's path,
// "#s" its query too, and an empty reference gives the base without its fragment.
TEST(URLTest, ResolvesRelativeReferences) {
  auto base = URL::parse("http://a.example.com/b/c/d;p?q#f");
  ASSERT_TRUE(base);
  struct Case {
    const char* ref;
    const char* expected;
  } cases[] = {
      {"g", "http://a.example.com/b/c/g"},
      {"./g", "http://a.example.com/b/c/g"},
      {"g/", "http://a.example.com/b/c/g/"},
      {"/g", "http://a.example.com/g"},
      {"//g.example.com/x", "http://g.example.com/x"},
      {"?y", "http://a.example.com/b/c/d;p?y"},
      {"g?y", "http://a.example.com/b/c/g?y"},
      {"#s", "http://a.example.com/b/c/d;p?q#s"},
      {"..", "http://a.example.com/b/"},
      {"../g", "http://a.example.com/b/g"},
      {"../../../g", "http://a.example.com/g"},
      {"g/./h/../i", "http://a.example.com/b/c/g/i"},
      {"https://other.example.com/", "https://other.example.com/"},
      {"", "http://a.example.com/b/c/d;p?q"},
  };
  for (const Case& c : cases) {
    auto r = URL::parse(c.ref, *base);
    ASSERT_TRUE(r) << c.ref;
    EXPECT_EQ(r->absoluteString(), c.expected) << c.ref;
  }
  // A base with no path has no slash to merge at, so one is put between host and name.
  auto hostOnly = URL::parse("http://a.example.com");
  EXPECT_EQ(URL::parse("x.html", *hostOnly)->absoluteString(), "http://a.example.com/x.html");
}

}  // namespace
}  // namespace qimu
