#pragma once
// GoogleTest fixture: a sample site on a free loopback port for each test, stopped after it.
// Test code only (includes gtest). Clients reach it with connectToSpec() as their connect-to
// rule, keeping the site's host names in their URLs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

class SampleSiteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.start()) << "the sample site could not listen"; }
  void TearDown() override { site.stop(); }

  // "http://bbs.example.com/a?b": the URL a client asks for, port-less as on the real site.
  static std::string siteUrl(std::string_view host, std::string_view pathAndQuery) {
    return "http://" + std::string(host) + std::string(pathAndQuery);
  }

  SampleSite site;
};

}  // namespace qimu::sample
