// Arbitrary bytes as a page: the document made with initWithGBKData, and the thread-page
// parser asked every getter, as the reader asks them and in the reverse order, once reading
// the page by its one walk and once by the queries that define it. The two readings must give
// the same records; the first difference stops the run. Look-ups are off and the transport is
// a fake one, so nothing leaves the process; pictures are hidden so that path runs too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
#include "site/parse/thread_page_snapshot.h"

namespace {

std::shared_ptr<qimu::kivContentParser> parserOf(const qimu::Data& bytes,
                                                 qimu::ThreadPageReading reading) {
  auto parser = std::make_shared<qimu::kivContentParser>();
  parser->setThreadPageReading(reading);
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl("http://bbs.example.com/10010001_1.html");
  return parser;
}

}  // namespace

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

  using qimu::testing::GetterOrder;
  for (GetterOrder order : {GetterOrder::reader, GetterOrder::reversed}) {
    qimu::testing::ThreadPageSnapshot queries =
        qimu::testing::snapshotOf(*parserOf(bytes, qimu::ThreadPageReading::queries), order);
    qimu::testing::ThreadPageSnapshot walk =
        qimu::testing::snapshotOf(*parserOf(bytes, qimu::ThreadPageReading::walk), order);
    if (std::optional<std::string> difference = qimu::testing::firstDifference(queries, walk)) {
      std::fprintf(stderr, "The walk and the queries differ:\n  %s\n", difference->c_str());
      std::abort();
    }
  }

  auto parser = parserOf(bytes, qimu::ThreadPageReading::walk);
  (void)parser->isInnerItem(std::string(bytes.begin(), bytes.end()));
  (void)parser->isEmotionPhoto(std::string(bytes.begin(), bytes.end()));
  return 0;
}
