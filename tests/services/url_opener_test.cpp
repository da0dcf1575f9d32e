/*
 * Checks which addresses the opener takes, that it lists the taken ones in order, and that web
 * addresses also go on to the browser. Scheme settings and the list are reached through static
 * calls and so are shared by the whole process. The exact comparisons hold only if the list is
 * empty when a test starts. The last test goes through the application object once the opener has
 * been installed there.
 */
#include "platform/services/url_opener.h"

#include <gtest/gtest.h>

#include "platform/ui/browser_hand_offs.h"
#include "platform/ui/ui_application.h"

namespace qimu {
namespace {

class URLOpenerTest : public ::testing::Test {
 protected:
  // The text must be one that URL::parse accepts, as the result is dereferenced without a check.
  static URL url(const char* text) { return *URL::parse(text); }
};

TEST_F(URLOpenerTest, RecordsOpenedAddressesInOrderAndHonoursSchemeSettings) {
  URLOpener::setCanOpenScheme("TEL", false);  // any case names the scheme
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://a.example.com/x", true},
      {"tel:5551234567", false},
      {"mailto:a@example.com?subject=hi", true},
      {"sms:5551234567", true},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Asking first and opening second shows that canOpenURL adds nothing: a taken address stands
    // in the list once.
    EXPECT_EQ(URLOpener::canOpenURL(url(c.address)), c.opens);
    EXPECT_EQ(URLOpener::openURL(url(c.address)), c.opens);
    if (c.opens) expected.push_back(c.address);
  }
  EXPECT_EQ(URLOpener::openedURLs(), expected);

  // A refused scheme can be allowed again, and the next address with it opens.
  URLOpener::setCanOpenScheme("tel", true);
  EXPECT_TRUE(URLOpener::openURL(url("tel:5551234567")));
  EXPECT_EQ(URLOpener::openedURLs().back(), "tel:5551234567");
}

// A web address the system takes goes on to the person's browser (the display opens it); one
// the system refuses, or an address of another kind, does not.
TEST_F(URLOpenerTest, WebAddressesTakenGoOnToThePersonsBrowser) {
  URLOpener::setCanOpenScheme("https", false);
  EXPECT_FALSE(URLOpener::openURL(url("https://refused.example.com/")));
  EXPECT_TRUE(URLOpener::openURL(url("mailto:a@example.com")));
  // The mail address was opened, yet the count is still zero: being taken is not enough, the
  // address must be a web address too.
  EXPECT_EQ(BrowserHandOffs::count(), 0u);
  EXPECT_TRUE(URLOpener::openURL(url("http://help.example.com/faq")));
  EXPECT_EQ(BrowserHandOffs::count(), 1u);
  EXPECT_EQ(BrowserHandOffs::last(), "http://help.example.com/faq");
}

TEST_F(URLOpenerTest, AddressWithoutSchemeNeverOpens) {
  EXPECT_FALSE(URLOpener::canOpenURL(URL()));
  EXPECT_FALSE(URLOpener::openURL(url("relative/path")));
  EXPECT_TRUE(URLOpener::openedURLs().empty());
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(URLOpenerApplicationTest, TheApplicationOpensAddressesThroughTheSystemOpener) {
  // Has to come first, as it connects the application object to the opener whose list is read at
  // the end.
  URLOpener::installIntoApplication();
  URLOpener::setCanOpenScheme("tel", false);
  auto app = UIApplication::sharedApplication();
  EXPECT_TRUE(app->openURL(*URL::parse("https://example.com/a")));
  EXPECT_FALSE(app->canOpenURL(*URL::parse("tel:10086")));
  EXPECT_FALSE(app->openURL(*URL::parse("tel:10086")));
  // The refused telephone address leaves no entry.
  EXPECT_EQ(URLOpener::openedURLs(), (std::vector<std::string>{"https://example.com/a"}));
}

}  // namespace
}  // namespace qimu
