// Arbitrary bytes as a page: the document made with initWithGBKData, and the thread-page
// parser asked every getter, as the reader asks them. Look-ups are off and the transport is a
// fake one, so nothing leaves the process; pictures are hidden so that path runs too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/settings.h"
#include "engine/parse/html_parser.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "platform/net/fake_transport.h"
#include "platform/net/http_transport.h"
#include "site/parse/kiv_content_parser.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static qimu::ScopedTestHome home;
  qimu::VideoSiteConfig sites;
  sites.lookupsEnabled = false;
  qimu::setVideoSiteConfig(sites);
  qimu::HttpTransport::setCurrent(std::make_shared<qimu::FakeTransport>());
  qimu::Settings::defaultSetting()->setLoadImage(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qimu::Data bytes(data, data + size);

  std::shared_ptr<qimu::HTMLParser> document =
      qimu::HTMLParser::initWithGBKData(std::span<const uint8_t>(bytes.data(), bytes.size()));
  if (document) {
    if (std::optional<qimu::HTMLNode> body = document->body()) {
      (void)body->XMLString();
      (void)body->allContents();
    }
  }

  auto parser = std::make_shared<qimu::kivContentParser>();
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl("http://bbs.example.com/10010001_1.html");
  (void)parser->getLinkInfo();
  (void)parser->getAllPost();
  uint64_t access = 0, reply = 0;
  (void)parser->getPostsTitleAndPostsReplyInfo(&access, &reply);
  (void)parser->getOwner();
  (void)parser->getReplyParams();
  (void)parser->isInnerItem(std::string(bytes.begin(), bytes.end()));
  (void)parser->isEmotionPhoto(std::string(bytes.begin(), bytes.end()));
  return 0;
}
