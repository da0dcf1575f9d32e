#pragma once
// The thread pages the thread page benchmarks read: GBK pages of a given size in two shapes
// (the sample site's first thread page with its replies repeated, and a page of realistic
// shape made of many different reply rows: quotes, pictures, smileys, links, trailing
// signature blocks), and what the reader asks of kivContentParser after each page arrives.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "engine/app/settings.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu::thread_pages {

// The realistic page with one character GBK does not hold (an emoji in one reply, four bytes
// in GB 18030), written in GB 18030: code page 936 refuses it, as it does a page of the site
// with such a post, and the page is read by the charset decoders.
enum Shape { kRepeated = 0, kRealistic = 1, kBeyondGBK = 2 };
inline constexpr const char* kShapeNames[] = {"repeated", "realistic", "beyond GBK"};
inline constexpr int64_t kSmall = 100 * 1024;
inline constexpr int64_t kLarge = 1024 * 1024;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first thread page cut around its reply rows: what comes before them, the rows, and what
// comes after them.
struct PageFrame {
  std::string head, replies, tail;
};

inline PageFrame firstThreadPage() {
  std::string page = readFile(std::string(QIMU_FIXTURES_DIR) + "/thread/10010001_1.utf8.html");
  const std::string open = "<li class=\"clearfix mt20 pb20\"";
  const size_t begin = page.find(open);
  const size_t end = page.find("</ul>", begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return {page.substr(0, begin), page.substr(begin, end - begin), page.substr(end)};
}

inline size_t gbkSize(const std::string& text) {
  std::optional<Data> bytes = encodeString(text, kCFStringEncodingGBK_95);
  return bytes ? bytes->size() : 0;
}

// One reply row of a realistic page, different for every floor.
inline std::string realisticReply(std::mt19937& random, int floor) {
  static const char* const kSentences[] = {
      "周末去北山走了一趟，西线的枫叶正红，人也不多。", "同意楼上的说法，早上出发最合适，",
      "路上有两个补给点，带够水就行。", "这条路线我去年走过，下雨天要小心台阶，",
      "拍照的话推荐下午三点以后的光线。", "有没有人一起组队？我们周六早上七点集合。",
      "楼主的照片拍得真好，用的什么相机？", "山顶风大，记得带一件外套。",
      "回来的时候可以走东线，能看到水库。", "谢谢分享，收藏了，下周就去。"};
  static const char* const kNames[] = {"小溪流", "老王头", "爱摄影的猫", "晨跑者", "山间小路",
                                       "视频达人", "老司机", "背包客", "风一样的男子", "云朵"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int user = 500 + pick(400);
  std::string text;
  if (pick(3) == 0) {
    text += "<blockquote class=\"quote\"><p>引用 " + std::string(kNames[pick(10)]) + "：</p><p>" +
            kSentences[pick(10)] + kSentences[pick(10)] + "</p></blockquote>";
  }
  const int paragraphs = 1 + pick(4);
  for (int i = 0; i < paragraphs; ++i) {
    text += "<p>";
    const int sentences = 1 + pick(4);
    for (int k = 0; k < sentences; ++k) text += kSentences[pick(10)];
    if (pick(4) == 0) text += "<img src=\"http://bbs.example.com/face/" + std::to_string(pick(40)) + ".gif\">";
    if (pick(6) == 0) {
      text += "<a href=\"http://bbs.example.com/post/2015" + std::to_string(1000 + pick(9000)) +
              "\" target=\"_blank\">相关帖子</a>";
    }
    text += "</p>";
  }
  const int pictures = pick(5) == 0 ? 1 + pick(3) : 0;
  for (int i = 0; i < pictures; ++i) {
    const std::string name = std::to_string(floor) + "_" + std::to_string(i) + ".jpg";
    text += "<p><img class=\"lazy\" src=\"http://img.example.com/loading.gif\" data-src=\"http://img."
            "example.com/pic/2015/0321/" + name + "\" onload=\"resize(this)\" alt=\"\"></p>";
  }
  std::string trailing;
  if (pick(3) == 0) {
    trailing = "<div class=\"sign\">" + std::string(kSentences[pick(10)]) + "<br>" +
               kNames[pick(10)] + "的签名</div>";
  } else if (pick(5) == 0) {
    trailing = "<div>补充：" + std::string(kSentences[pick(10)]) + "</div>";
  }
  const std::string name = kNames[pick(10)];
  const std::string space = "http://bbs.example.com/space/" + std::to_string(user);
  return "<li class=\"clearfix mt20 pb20\" id=\"reply" + std::to_string(floor) +
         "\">\n  <div class=\"fl w80\"><a href=\"" + space +
         "\"><img class=\"avatar\" src=\"http://img.example.com/avatar/" + std::to_string(user) +
         ".jpg\"></a></div>\n  <div class=\"inner fr w860\">\n    <div class=\"clearfix\"><div "
         "class=\"fl\"><p><a class=\"c666\" href=\"" + space + "\" username=\"" + name + "\">" +
         name + "</a></p></div><div class=\"fr time c999\">2015-03-" +
         std::to_string(21 + pick(8)) + " " + std::to_string(10 + pick(12)) + ":" +
         std::to_string(10 + pick(50)) + "</div></div>\n    <div class=\"inner-txt\">" + text +
         "</div>\n    " + trailing + "\n    <div class=\"reply-bottom clearfix\"><span class=\"floor\">" +
         std::to_string(floor) + "楼</span><a class=\"fr\" href=\"javascript:;\" data-floor=\"" +
         std::to_string(floor) + "\">回复</a></div>\n  </div>\n</li>\n";
}

// A GBK (GB 18030 for kBeyondGBK) page of about `bytes` of the given shape.
inline Data threadPage(Shape shape, size_t bytes) {
  const PageFrame frame = firstThreadPage();
  if (frame.replies.empty()) return {};
  std::string page = frame.head;
  size_t size = gbkSize(frame.head + frame.tail);
  std::mt19937 random(20150321);
  int floor = 2;
  bool emoji = shape != kBeyondGBK;
  while (size < bytes) {
    std::string rows = shape == kRepeated ? frame.replies : realisticReply(random, floor++);
    if (!emoji && size > bytes / 2) {
      const size_t text = rows.find("<div class=\"inner-txt\">");
      if (text != std::string::npos) {
        rows.insert(text + 23, "\xF0\x9F\x98\x80");  // U+1F600
        emoji = true;
      }
    }
    page += rows;
    size += gbkSize(rows);
  }
  page += frame.tail;
  return encodeString(page, shape == kBeyondGBK ? kCFStringEncodingGB_18030_2000
                                                : kCFStringEncodingGBK_95)
      .value_or(Data{});
}

inline const Data& page(int64_t shape, int64_t bytes) {
  static std::map<std::pair<int64_t, int64_t>, Data> pages;
  auto key = std::make_pair(shape, bytes);
  auto it = pages.find(key);
  if (it == pages.end()) {
    it = pages.emplace(key, threadPage(static_cast<Shape>(shape), static_cast<size_t>(bytes))).first;
  }
  return it->second;
}

// What the reader asks after each page arrives.
inline size_t readThreadPage(const Data& bytes, ThreadPageReading reading) {
  auto parser = std::make_shared<kivContentParser>();
  parser->setThreadPageReading(reading);
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl("http://bbs.example.com/10010001_1.html");
  uint64_t access = 0, reply = 0;
  benchmark::DoNotOptimize(parser->getLinkInfo());
  auto all = parser->getAllPost();
  benchmark::DoNotOptimize(parser->getPostsTitleAndPostsReplyInfo(&access, &reply));
  benchmark::DoNotOptimize(parser->getOwner());
  return all ? all->size() : 0;
}

// Where a thread page benchmark reads its pages, for as long as it lives: a private home (the
// picture setting is read while posts are rewritten), no video look-ups, pictures shown.
class BenchHome {
 public:
  BenchHome() {
    VideoSiteConfig sites;
    sites.lookupsEnabled = false;
    setVideoSiteConfig(sites);
    Settings::defaultSetting()->setLoadImage(true);
  }

 private:
  ScopedTestHome home_;
};

}  // namespace qimu::thread_pages
