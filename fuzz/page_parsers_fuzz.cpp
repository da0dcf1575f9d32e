// Arbitrary bytes as a page: the document made with initWithGBKData, and the thread-page
// parser asked every getter, as the reader asks them and in the reverse order, once reading
// the page by its one walk and once by the queries that define it. The two readings must give
// the same records; the first difference stops the run. The page is read as a board's and as a
// union's topic list the same way, walk against queries. Look-ups are off and the transport is
// a fake one, so nothing leaves the process; pictures are hidden so that path runs too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/parse/html_parser.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "support/fake_transport.h"
#include "platform/net/http_transport.h"
#include "site/parse/kiv_content_parser.h"
#include "site/parse/kiv_topic_parser.h"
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

// Every field of a topic list's rows, read one way.
std::vector<std::string> topicRows(const qimu::Data& bytes, const char* url,
                                   qimu::TopicListReading reading) {
  auto parser = std::make_shared<qimu::kivTopicParser>();
  parser->setTopicListReading(reading);
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl(url);
  std::vector<std::string> out;
  std::optional<qimu::BBSTopicParser::ItemList> items = parser->getAllItems();
  if (!items) return {"<no list>"};
  auto text = [](const std::optional<std::string>& value) { return value.value_or("<nil>"); };
  for (const qimu::BBSItemPtr& item : *items) {
    out.push_back(text(item->title) + "|" + text(item->urlString) + "|" + text(item->author) +
                  "|" + text(item->authorid) + "|" + text(item->postDateString) + "|" +
                  text(item->updateDateString) + "|" + std::to_string(item->mAccessNumber()) +
                  "|" + std::to_string(item->mReplyNumber()));
  }
  return out;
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

  // The page as a board's and as a union's topic list.
  for (const char* url : {"http://bbs.example.com/ajax/page/subList",
                          "http://union.example.com/union/union-subject?unionIds[]=301"}) {
    if (topicRows(bytes, url, qimu::TopicListReading::walk) !=
        topicRows(bytes, url, qimu::TopicListReading::queries)) {
      std::fprintf(stderr, "The topic list walk and its queries differ (%s)\n", url);
      std::abort();
    }
  }

  auto parser = parserOf(bytes, qimu::ThreadPageReading::walk);
  (void)parser->isInnerItem(std::string(bytes.begin(), bytes.end()));
  (void)parser->isEmotionPhoto(std::string(bytes.begin(), bytes.end()));
  return 0;
}
