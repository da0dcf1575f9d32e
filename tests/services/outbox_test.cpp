/*
 * Checks that what is handed to the shared outbox can be read back both from memory and from one
 * JSON lines file per kind, with secrets replaced in both places. records() looks at memory and
 * outboxLines() parses the file, so a failure shows which of the two is wrong. The exact counts
 * rely on the fixture, which resets the services and gives a new home around each test.
 */
#include "platform/services/outbox.h"

#include "platform/net/http_cookie.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/url.h"
#include "services/services_test_support.h"

namespace qimu {
namespace {

class OutboxTest : public test::ServicesTest {};

TEST_F(OutboxTest, RecordIsKeptAndAppendedAsOneJsonLinePerRecord) {
  Outbox& outbox = Outbox::shared();
  // These fields cover the values that need care in JSON: text outside ASCII, an array, raw bytes
  // and a date.
  outbox.record("mail", Dictionary{{"subject", "好贴推荐"},
                                   {"to", Array{"a@example.com"}},
                                   {"attachment", Data{1, 2, 3}},
                                   {"sentAt", Date::fromTimeIntervalSince1970(5)}});
  // The line break in the subject has to be escaped in the file. Written raw it would split the
  // record over two lines, and outboxLines would fail to parse either half.
  outbox.record("mail", Dictionary{{"subject", "second\nline"}});
  outbox.record("share", Dictionary{{"text", "x"}});

  ASSERT_EQ(outbox.records("mail").size(), 2u);
  EXPECT_EQ(outbox.records().size(), 3u);
  // Equality is possible because clock_ is manual and nothing advances it in this test.
  EXPECT_EQ(outbox.records("mail")[0].time, clock_.now());

  std::vector<Value> lines = outboxLines("mail");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], Value("mail"));
  EXPECT_EQ(lines[0]["subject"], Value("好贴推荐"));
  EXPECT_EQ(lines[0]["to"][0], Value("a@example.com"));
  // Bytes go by size and digest, dates by seconds.
  EXPECT_EQ(lines[0]["attachment"]["bytes"], Value(3));
  // An MD5 digest is 16 bytes, so its hexadecimal text has 32 digits.
  EXPECT_EQ(lines[0]["attachment"]["md5"].stringValue().size(), 32u);
  EXPECT_EQ(lines[0]["sentAt"], Value(5));
  EXPECT_EQ(lines[1]["subject"], Value("second\nline"));
  EXPECT_EQ(outboxLines("share").size(), 1u);
}

TEST_F(OutboxTest, PasswordsAndSessionCookiesNeverReachARecordOrItsFile) {
  Outbox& outbox = Outbox::shared();
  outbox.registerSecret("s3cret-pass");
  outbox.registerSecret("abc");  // too short to be told from ordinary text: ignored
  URL site = *URL::parse("http://passport.example.com/");
  auto cookie = HttpCookie::fromProperties(Dictionary{{"Name", "_xauthSG"},
                                                     {"Value", "SESSION-9f8e7d"},
                                                     {"Domain", ".example.com"},
                                                     {"Path", "/"}});
  ASSERT_TRUE(cookie.has_value());
  // The cookie's value is not passed to registerSecret, so its redaction below has to come from
  // the stored cookie.
  HttpCookieStorage::sharedStorage().setCookies({*cookie}, site);

  outbox.record("share", Dictionary{
                             {"text", "login with s3cret-pass and SESSION-9f8e7d, abc"},
                             {"password", "anything"},
                             {"Cookie", "x=y"},
                             {"nested", Dictionary{{"userPwd", "z"}, {"list", Array{"s3cret-pass"}}}},
                         });
  const Dictionary fields = outbox.records("share")[0].fields;
  EXPECT_EQ(fields["text"], Value("login with [redacted] and [redacted], abc"));
  // None of "anything", "x=y" and "z" is a registered secret, so these three fields can only be
  // hidden by their keys.
  EXPECT_EQ(fields["password"], Value(kOutboxRedacted));
  EXPECT_EQ(fields["Cookie"], Value(kOutboxRedacted));
  EXPECT_EQ(fields["nested"]["userPwd"], Value(kOutboxRedacted));
  EXPECT_EQ(fields["nested"]["list"][0], Value(kOutboxRedacted));

  // The file is searched as raw text rather than parsed, so a secret would be found in whatever
  // part of the line it landed.
  auto data = FileManager::defaultManager().contentsAtPath(Outbox::folderPath() + "/share.jsonl");
  ASSERT_TRUE(data.has_value());
  const std::string file(data->begin(), data->end());
  EXPECT_EQ(file.find("s3cret-pass"), std::string::npos);
  EXPECT_EQ(file.find("SESSION-9f8e7d"), std::string::npos);
  EXPECT_EQ(file.find("anything"), std::string::npos);
  EXPECT_EQ(outbox.redact("pw=s3cret-pass"), "pw=[redacted]");

  HttpCookieStorage::sharedStorage().deleteCookie(*cookie);
}

TEST_F(OutboxTest, UnwritableFolderKeepsTheRecordInMemory) {
  // A file where the folder should be.
  ASSERT_TRUE(writeFileAtomically(Outbox::folderPath(), Data{'x'}));
  Outbox::shared().record("mail", Dictionary{{"subject", "s"}});
  EXPECT_EQ(Outbox::shared().records("mail").size(), 1u);
}

}  // namespace
}  // namespace qimu
