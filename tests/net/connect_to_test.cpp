/*
 * Covers the list that sends connections elsewhere: how its comma-separated text splits into
 * entries, how setting the list replaces it, and which host and port pairs it redirects. The tests
 * set the list through free functions and end by setting it empty, so the rules of one do not
 * reach the next.
 */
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

// Which connections the map sends elsewhere: a rule for the host or for every host, on the
// port or on every port.
TEST(ConnectToTest, TellsWhichHostAndPortTheMapSendsElsewhere) {
  struct Case {
    std::vector<std::string> entries;
    const char* host;
    int port;
    bool redirected;
  } cases[] = {
      {{}, "graph.im.example.com", 80, false},
      {{"::127.0.0.1:8080"}, "graph.im.example.com", 80, true},
      {{"::127.0.0.1:8080"}, "graph.im.example.com", 443, true},
      {{"bbs.example.com:80:127.0.0.1:1"}, "graph.im.example.com", 80, false},
      {{"bbs.example.com:80:127.0.0.1:1", "Graph.IM.example.com:80:127.0.0.1:1"},
       "graph.im.example.com", 80, true},
      {{"graph.im.example.com:80:127.0.0.1:1"}, "graph.im.example.com", 443, false},
      {{":80:127.0.0.1:1"}, "graph.im.example.com", 80, true},
      {{"[::1]:80:127.0.0.1:1"}, "::1", 80, true},
      {{"[::1]:80:127.0.0.1:1"}, "graph.im.example.com", 80, false},
      {{"graph.im.example.com"}, "graph.im.example.com", 80, false},
  };
  // Hosts compare without regard to case, and a later entry can match when the first does not. The
  // bracketed [::1] stands for the bare host ::1, and an entry with no port or target redirects
  // nothing.
  for (const Case& c : cases) {
    setConnectToEntries(c.entries);
    // back() on an empty vector is undefined, hence the test for the first row.
    EXPECT_EQ(connectToRedirects(c.host, c.port), c.redirected)
        << (c.entries.empty() ? "" : c.entries.back()) << " " << c.host << ":" << c.port;
  }
  setConnectToEntries({});
}

}  // namespace
}  // namespace qimu
