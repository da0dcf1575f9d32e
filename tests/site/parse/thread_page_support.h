#pragma once
// The thread pages of the sample site (GBK, as the site serves them) read through
// kivContentParser, with a temporary home, a fake transport for video look-ups and the
// default hosts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/app/settings.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "support/fake_transport.h"
#include "platform/net/http_transport.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the sample site serves for http://bbs.example.com/NAME.html.
inline Data servedPage(const std::string& name) {
  std::string bytes =
      readFile(std::string(QIMU_SOURCE_DIR) + "/sample-site/pages/bbs.example.com/" + name + ".html");
  return Data(bytes.begin(), bytes.end());
}

// The UTF-8 original of a page.
inline std::string originalPage(const std::string& name) {
  return readFile(std::string(QIMU_FIXTURES_DIR) + "/thread/" + name + ".utf8.html");
}

class ThreadPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::defaultSetting()->setLoadImage(true);
    transport_ = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport_);
  }

  // A parser of the page, as the reader makes one.
  std::shared_ptr<kivContentParser> page(const std::string& name) {
    return parserOf(servedPage(name), "http://bbs.example.com/" + name + ".html");
  }
  std::shared_ptr<kivContentParser> parserOf(const Data& bytes, const std::string& url) {
    auto parser = std::make_shared<kivContentParser>();
    parser->initWithGBKData(bytes);
    parser->setMHtmlUrl(url);
    return parser;
  }

  ScopedTestHome home_;
  ScopedVideoSiteConfig sites_{VideoSiteConfig{}};
  std::shared_ptr<FakeTransport> transport_;
};

}  // namespace qimu::testing
