#include <gtest/gtest.h>

#include "platform/net/curl_transport.h"

namespace qimu {
namespace {

TEST(ConnectToTest, ParsesTheCommaSeparatedEnvironmentForm) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {
      {"", {}},
      {"::127.0.0.1:8080", {"::127.0.0.1:8080"}},
      {"bbs.example.com:80:127.0.0.1:9000, passport.example.com:80:127.0.0.1:9000",
       {"bbs.example.com:80:127.0.0.1:9000", "passport.example.com:80:127.0.0.1:9000"}},
      {" ,a:80:127.0.0.1:1,, ", {"a:80:127.0.0.1:1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseConnectToList(c.text), c.entries) << c.text;
  setConnectToEntries({"x:80:127.0.0.1:1"});
  EXPECT_EQ(connectToEntries(), (std::vector<std::string>{"x:80:127.0.0.1:1"}));
  setConnectToEntries({});
  EXPECT_TRUE(connectToEntries().empty());
}

}  // namespace
}  // namespace qimu
