#include "platform/net/post_resource_hosts.h"

#include <gtest/gtest.h>

#include "platform/net/curl_transport.h"

namespace qimu {
namespace {

// A post's address on this machine or the networks it is on, in any form a connection takes,
// is not fetched; a public address, a name, or a host the site is reached by (however the
// connect-to map sends it) is.
TEST(PostResourceHostsTest, OnlyTheSitesHostsAndPublicAddressesAreFetchedForAPost) {
  setConnectToEntries({"10.9.9.9:80:127.0.0.1:1", "bbs.example.com:80:127.0.0.1:1"});
  struct Case {
    const char* url;
    bool fetchable;
  } cases[] = {
      {"http://127.0.0.1:1/a.gif", false},
      {"http://127.1/a.gif", false},
      {"http://2130706433/a.gif", false},
      {"http://0x7f.1/a.gif", false},
      {"http://017700000001/a.gif", false},
      {"http://0.0.0.0/a.gif", false},
      {"http://10.0.0.7/a.gif", false},
      {"http://10.9.9.9:81/a.gif", false},  // the mapped host on another port
      {"http://172.16.0.1/a.gif", false},
      {"http://192.168.1.1./a.gif", false},
      {"http://100.64.0.1/a.gif", false},
      {"http://169.254.169.254/a.gif", false},
      {"http://198.18.0.1/a.gif", false},
      {"http://224.0.0.1/a.gif", false},
      {"http://255.255.255.255/a.gif", false},
      {"http://[::1]/a.gif", false},
      {"http://[::]/a.gif", false},
      {"http://[::ffff:172.16.0.1]/a.gif", false},
      {"http://[::ffff:7f00:1]/a.gif", false},
      {"http://[64:ff9b::10.0.0.1]/a.gif", false},
      {"http://[fd00::1]/a.gif", false},
      {"http://[fe80::1]/a.gif", false},
      {"http://[ff02::1]/a.gif", false},
      {"http://localhost:8080/a.gif", false},
      {"http://LOCALHOST./a.gif", false},
      {"http://a.localhost/a.gif", false},
      {"http://%31%32%37.0.0.1/a.gif", false},
      {"http://93.184.216.34/a.gif", true},
      {"http://[2001:db8::1]/a.gif", true},
      {"http://[::ffff:93.184.216.34]/a.gif", true},
      {"http://pictures.example.net/a.gif", true},
      {"http://10.9.9.9/a.gif", true},
      {"http://BBS.example.com/a.gif", true},
  };
  for (const Case& c : cases) {
    auto url = URL::parse(c.url);
    if (!url) {
      ADD_FAILURE() << "no address: " << c.url;
      continue;
    }
    EXPECT_EQ(isFetchableForAPost(*url), c.fetchable) << c.url;
  }
  // A map that sends every host to the site (the sample site's) leaves none out.
  setConnectToEntries({"::127.0.0.1:1"});
  EXPECT_TRUE(isFetchableForAPost(*URL::parse("http://127.0.0.1:1/a.gif")));
  setConnectToEntries({});
  EXPECT_FALSE(isFetchableForAPost(*URL::parse("http://10.9.9.9/a.gif")));
}

}  // namespace
}  // namespace qimu
