// Reading a recorded request: form decoding, parameters, cookies, and the one-line description.
#include <gtest/gtest.h>

#include "sample-site/sample_site.h"
#include "sample-site/url_form.h"

namespace qimu::sample {
namespace {

// Calls the form decoder and the RecordedRequest readers on values filled in by hand, with no
// server running. Decoding gives raw bytes and leaves their charset to the caller. formValue and
// cookie tell an absent name (nullopt) from one without a value (empty string), while header gives
// an empty string for a missing header.
TEST(SampleSiteFormTest, DecodesEscapesToRawBytes) {
  struct Case {
    std::string in, out;
  };
  // An escape that is cut short or not hexadecimal stays as it was sent. The last result needs its
  // length of 2, since a plain literal would end at the zero byte.
  const Case cases[] = {
      {"a+b", "a b"}, {"%41%42", "AB"}, {"%d6%D0", "\xD6\xD0"}, {"100%", "100%"},
      {"%4", "%4"},   {"%zz1", "%zz1"}, {"%2B+", "+ "},         {"%00x", std::string("\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(formDecode(c.in), c.out) << c.in;

  EXPECT_EQ(formValue("a=1&b=2&a=3", "a"), "1");
  EXPECT_EQ(formValues("a=1&b=2&a=3", "a"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(formValue("flag&x=1", "flag"), "");
  // Names are decoded before they are compared, so %5B%5D matches the brackets.
  EXPECT_EQ(formValue("unionIds%5B%5D=7", "unionIds[]"), "7");
  EXPECT_EQ(formValue("ab=1", "a"), std::nullopt);
  EXPECT_EQ(formValue("", "a"), std::nullopt);
  // The pieces are two empty ones, "=1" with no name, and "a"; the first three are passed over.
  EXPECT_EQ(formValue("&&=1&a", "a"), "");
}

TEST(SampleSiteRequestTest, ParamsComeFromQueryThenUrlEncodedBody) {
  RecordedRequest r;
  r.query = "id=1&name=q";
  r.body = "name=body&pwd=%D6%D0";
  // The lower-case header name and the charset after the type must not stop the body from counting
  // as a form.
  r.headers = {{"content-type", "application/x-www-form-urlencoded; charset=GBK"}};
  EXPECT_EQ(r.param("id"), "1");
  // Both places hold this name, and the query wins.
  EXPECT_EQ(r.param("name"), "q");
  EXPECT_EQ(r.param("pwd"), "\xD6\xD0");
  EXPECT_EQ(r.param("none"), std::nullopt);

  r.headers = {{"Content-Type", "text/plain"}};
  EXPECT_EQ(r.param("pwd"), std::nullopt) << "a body that is no form holds no parameters";
}

TEST(SampleSiteRequestTest, HeadersAndCookiesAreFoundByName) {
  RecordedRequest r;
  // Spaces around a cookie's name and value are dropped, and a second Cookie header, whatever its
  // case, is searched too.
  r.headers = {{"Cookie", "sid=abc; uid = 7 ;empty=; =x"},
               {"COOKIE", "late=1"},
               {"Accept-Encoding", "sdch"}};
  EXPECT_EQ(r.header("accept-encoding"), "sdch");
  EXPECT_EQ(r.header("Cookie"), "sid=abc; uid = 7 ;empty=; =x");
  EXPECT_EQ(r.header("Missing"), "");
  EXPECT_EQ(r.cookie("sid"), "abc");
  EXPECT_EQ(r.cookie("uid"), "7");
  EXPECT_EQ(r.cookie("empty"), "");
  EXPECT_EQ(r.cookie("late"), "1");
  // A name must match whole: "si" is just the start of "sid".
  EXPECT_EQ(r.cookie("si"), std::nullopt);
}

TEST(SampleSiteRequestTest, DescribeKeepsOneLine) {
  RecordedRequest r;
  r.method = "POST";
  r.host = "passport.example.com";
  r.path = "/login";
  r.query = "a=1";
  r.headers = {{"X-Evil", "a\r\nb"}};
  r.body = "u=\xD6\xD0\nback\\slash" + std::string(3000, 'x');
  r.parts = {{"pic", "a.png", "image/png", "12345"}};
  const std::string line = describe(r);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.rfind("POST passport.example.com /login?a=1 | X-Evil: a\\x0d\\x0ab;", 0), 0u)
      << line;
  EXPECT_NE(line.find("u=\xD6\xD0\\x0aback\\\\slash"), std::string::npos);
  // The size is that of the raw body before cutting and escaping: 2 + 2 + 1 + 10 bytes and then
  // 3000 make 3015.
  EXPECT_NE(line.find("(3015 bytes)"), std::string::npos) << "long bodies are cut";
  EXPECT_LT(line.size(), 2300u);
  EXPECT_NE(line.find("part pic file a.png (5 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace qimu::sample
