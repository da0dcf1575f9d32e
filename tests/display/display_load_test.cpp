// The display under load from whoever can reach its port: bodies refused on their head before
// they are read, a crowd without the key that takes no place of the person's page, a process
// out of file handles that still serves the person, and videos that come in parts and stop
// when the browser goes.
#include <gtest/gtest.h>


#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "display/display_http_client.h"
#include "display/display_test_screen.h"
#include "display/raw_connection.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_http_server.h"
#include "platform/display/display_routes.h"
#include "platform/display/display_server.h"
#include "platform/display/web_frame_pictures.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"

namespace qimu::testing {
namespace {

// The largest file in the folder of received files (0 when there is none).
off_t largestReceivedFile() {
  const std::string folder = AppHome::temporaryPath() + "/display-files";
  off_t largest = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      struct stat info {};
      if (::stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        largest = std::max(largest, info.st_size);
      }
    }
    ::closedir(dir);
  }
  return largest;
}

class DisplayLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = makeDisplayTestScreen();
    RunLoop::main().runUntil([&] { return !screen.web->isLoading(); }, 5);
    ASSERT_TRUE(server.start());
    client = std::make_unique<DisplayClient>(server);
  }

  std::string hostLine() const { return "Host: " + client->host() + "\r\n"; }
  std::string tokenLine() const { return "X-Qimu-Token: " + client->token() + "\r\n"; }
  // A tap's event as the page posts it, kept alive.
  std::string tapRequest() const {
    const std::string tap = R"({"type":"tap","x":80,"y":102})";
    return "POST " + client->session("api/event") + " HTTP/1.1\r\n" + hostLine() + tokenLine() +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(tap.size()) + "\r\n\r\n" + tap;
  }
  // The node of the first view of the class on the page.
  std::string nodeOf(const std::string& className) {
    const std::string page = client->get(client->session("")).body;
    const size_t at = page.find("\" data-class=\"" + className + "\"");
    if (at == std::string::npos) return {};
    const size_t open = page.rfind('"', at - 1) + 1;
    return page.substr(open, at - open);
  }
  bool runUntil(const std::function<bool()>& predicate, double seconds = 10) {
    return RunLoop::main().runUntil(predicate, seconds);
  }

  ScopedTestHome home;
  DisplayTestScreen screen;
  DisplayServer server;
  std::unique_ptr<DisplayClient> client;
};

TEST_F(DisplayLoadTest, ARequestIsDecidedOnItsHeadBeforeAByteOfItsBodyIsRead) {
  const std::string host = hostLine(), token = tokenLine();
  const std::string file = client->session("api/file?view=1");
  const std::string declared = "Content-Length: 33554432\r\n\r\n";
  struct Case {
    const char* what;
    std::string head;
    int status;
  } cases[] = {
      {"a file to a path ending so, without the key", "POST /x/api/file HTTP/1.1\r\n" + host + token + declared, 403},
      {"a file under another token", "POST /" + std::string(64, '0') + "/api/file HTTP/1.1\r\n" + host + token + declared, 403},
      {"a file without the token's header", "POST " + file + " HTTP/1.1\r\n" + host + declared, 403},
      {"a file naming another host", "POST " + file + " HTTP/1.1\r\nHost: attacker.example:80\r\n" + token + declared, 403},
      {"a file from another origin", "POST " + file + " HTTP/1.1\r\n" + host + token + "Origin: http://attacker.example\r\n" + declared, 403},
      {"a file larger than a file may be", "POST " + file + " HTTP/1.1\r\n" + host + token + "Content-Length: 33554433\r\n\r\n", 413},
      {"an event of a file's size", "POST " + client->session("api/event") + " HTTP/1.1\r\n" + host + token + declared, 413},
      {"a body to the page", "GET " + client->session("") + " HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n", 413},
      {"a second Host after ours", "GET " + client->session("") + " HTTP/1.1\r\n" + host + "Host: attacker.example\r\n\r\n", 400},
      {"a second Host before ours", "GET " + client->session("") + " HTTP/1.1\r\nHost: attacker.example\r\n" + host + "\r\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Twenty at once, none of them sending a byte of what it declares: each is answered on
    // its head, so nothing of theirs is held.
    std::vector<std::unique_ptr<RawConnection>> senders;
    for (int i = 0; i < 20; ++i) {
      senders.push_back(std::make_unique<RawConnection>(server.port()));
      ASSERT_TRUE(senders.back()->send(c.head));
    }
    for (auto& sender : senders) EXPECT_EQ(RawConnection::statusOf(sender->answer(10)), c.status);
  }
  EXPECT_EQ(largestReceivedFile(), 0);

  // An upload that is allowed goes to its file as it comes, not held whole.
  auto taker = std::make_shared<TestFileChooser>(CGRect{{0, 256}, {375, 200}}, false);
  screen.window->addSubview(taker);
  server.refresh();
  const std::string view = nodeOf("TestFileChooser");
  ASSERT_FALSE(view.empty());
  const std::string body(8 * 1024 * 1024, 'q');
  RawConnection upload(server.port());
  ASSERT_TRUE(upload.send("POST " + client->session("api/file?view=" + view) + " HTTP/1.1\r\n" + host + token +
                          "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n"));
  ASSERT_TRUE(upload.send(std::string_view(body).substr(0, body.size() / 2)));
  EXPECT_TRUE(runUntil([] { return largestReceivedFile() >= 4 * 1024 * 1024; }))
      << "the first half is in the file before the second is sent";
  ASSERT_TRUE(upload.send(std::string_view(body).substr(body.size() / 2)));
  auto answered = std::async(std::launch::async, [&] { return upload.answer(20); });
  ASSERT_TRUE(runUntil([&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20));
  EXPECT_EQ(RawConnection::statusOf(answered.get()), 200);
  ASSERT_EQ(taker->chosen.size(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(taker->chosen[0].c_str(), &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), body.size());
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A sender refused on its head that goes on sending is cut off after a little of it is read:
// it costs no more than that, however long it goes on.
TEST_F(DisplayLoadTest, ARefusedSenderThatGoesOnIsCutOff) {
  constexpr size_t declared = 256 * 1024 * 1024;
  RawConnection sender(server.port());
  ASSERT_TRUE(sender.send("POST /x/api/file HTTP/1.1\r\n" + hostLine() + "Content-Length: " + std::to_string(declared) +
                          "\r\n\r\n"));
  ASSERT_EQ(RawConnection::statusOf(sender.answer(10)), 403);
  const std::string chunk(1024 * 1024, 'q');
  size_t sent = 0;
  while (sent < declared && sender.send(chunk)) sent += chunk.size();
  // (What the sockets' buffers take on the way is all that passes.)
  EXPECT_LT(sent, 32u * 1024 * 1024);
}

// Files being received hold little together: one more is refused, with a reason the page
// shows, until they are in; what a stopped run was receiving is gone at the next start.
TEST_F(DisplayLoadTest, FilesBeingReceivedHoldLittleTogetherAndNoneOutlivesTheRun) {
  const auto receiving = [] {
    size_t count = 0;
    if (DIR* dir = ::opendir((AppHome::temporaryPath() + "/display-files").c_str())) {
      while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
      ::closedir(dir);
    }
    return count;
  };
  const auto upload = [&](size_t size) {
    return "POST " + client->session("api/file?view=1") + " HTTP/1.1\r\n" + hostLine() + tokenLine() +
           "Content-Type: image/png\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
  };
  // Files of the largest size, their bodies still to come, up to what they may hold together.
  std::vector<std::unique_ptr<RawConnection>> slow;
  while ((slow.size() + 1) * DisplayRoutes::kMaxFileBytes <= DisplayRoutes::kMaxPendingFileBytes) {
    slow.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(slow.back()->send(upload(DisplayRoutes::kMaxFileBytes)));
    ASSERT_TRUE(runUntil([&] { return receiving() == slow.size(); }));
  }
  RawConnection refused(server.port());
  ASSERT_TRUE(refused.send(upload(1)));
  const auto answer = refused.answer(10);
  EXPECT_EQ(RawConnection::statusOf(answer), 503);
  EXPECT_NE(answer.value_or("").find("{\"error\":\"Too many files are being received at once."), std::string::npos);
  EXPECT_EQ(receiving(), slow.size());

  // One is sent whole: it is taken as any other (its place was given when its head came).
  const auto answerOf = [&](RawConnection& connection) {
    auto answered = std::async(std::launch::async, [&] { return connection.answer(20); });
    EXPECT_TRUE(runUntil([&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20));
    return RawConnection::statusOf(answered.get());
  };
  ASSERT_TRUE(slow.back()->send(std::string(DisplayRoutes::kMaxFileBytes, 'q')));
  EXPECT_EQ(answerOf(*slow.back()), 404) << "no view 1 takes a file";
  slow.pop_back();

  // One goes away: its place is free again.
  slow.front().reset();
  ASSERT_TRUE(runUntil([&] { return receiving() == 0; }));
  int status = 503;
  for (int attempt = 0; attempt < 20 && status == 503; ++attempt) {
    RawConnection small(server.port());
    ASSERT_TRUE(small.send(upload(4) + "qimu"));
    status = answerOf(small);
  }
  EXPECT_EQ(status, 404);

  // What a run that was stopped hard left behind is removed when the display starts again.
  slow.clear();
  ASSERT_TRUE(runUntil([&] { return receiving() == 0; }));
  const std::string leftover = AppHome::temporaryPath() + "/display-files/left-by-a-killed-run.png";
  ::close(::open(leftover.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(receiving(), 1u);
  server.stop();
  ASSERT_TRUE(server.start());
  EXPECT_EQ(receiving(), 0u);
}

// 2,050 idle connections and 50 stuck in their request's head, none with the key: the
// person's open tab answers its taps, and a new tab on the address loads.
TEST_F(DisplayLoadTest, ACrowdWithoutTheKeyTakesNoPlaceOfThePersonsPage) {
  if (raiseOpenFileLimit() < 4096) GTEST_SKIP() << "too few file handles for the crowd";
  // The person's tab: its feed, and a connection its taps go through.
  RawConnection feed(server.port());
  feed.send("GET " + client->session("api/feed?since=" + server.feed()->epoch() + "-" + std::to_string(server.version())) +
            " HTTP/1.1\r\n" + hostLine() + "\r\n");
  ASSERT_TRUE(runUntil([&] { return server.feed()->followerCount() == 1; }));
  RawConnection tab(server.port());
  ASSERT_TRUE(tab.send(tapRequest()));
  ASSERT_EQ(RawConnection::statusOf(tab.answer()), 202);

  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 2050; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(crowd.back()->connected()) << i;
  }
  for (int i = 0; i < 50; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    crowd.back()->send("GET " + client->session("") + " HTTP/1.1\r\n" + hostLine() + "X-Slow: ");
  }
  // Once one more is answered, the server has met every one of the crowd (it takes them in turn).
  RawConnection last(server.port());
  last.send("GET / HTTP/1.1\r\n" + hostLine() + "\r\n");
  ASSERT_EQ(RawConnection::statusOf(last.answer()), 403);
  EXPECT_TRUE(crowd.front()->closedByServer()) << "the oldest idle connection made room";

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(tab.send(tapRequest()));
  EXPECT_EQ(RawConnection::statusOf(tab.answer()), 202);
  const auto tapped = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(runUntil([&] { return screen.recorder->taps == 2; }));
  // (bench/display_crowd_bench.py times it without a sanitizer: well under 100 ms.)
  EXPECT_LT(tapped, std::chrono::seconds(2));
  std::cout << "a tap through the crowd: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(tapped).count() << " ms\n";
  const Answer page = client->get(client->session(""));
  EXPECT_EQ(page.status, 200) << "a new tab loads";
}

// Each connection takes a file handle: the program raises its soft limit to the hard one.
// (What the server does once out of handles, pausing its accepts while the oldest connection
// without the key makes room, is measured by bench/display_attack_bench.py: in a process out
// of handles the sanitizers' own checks fail.)
TEST(DisplayFileLimitTest, TheSoftLimitOfOpenFilesIsRaisedToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max < 2048) GTEST_SKIP() << "a hard limit too low to lower the soft one below it";
  rlimit lowered = before;
  lowered.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const size_t raised = raiseOpenFileLimit();
  rlimit after{};
  ::getrlimit(RLIMIT_NOFILE, &after);
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(raised, static_cast<size_t>(before.rlim_max));
}

// A video comes in parts of at most kWebFrameMediaPartBytes, whatever the browser asks (it
// asks for the whole from where it reads, "bytes=0-") and whatever the site sends, and its
// fetch stops when the browser goes away.
TEST_F(DisplayLoadTest, AVideoComesInPartsAndItsFetchStopsWithTheBrowser) {
  auto fake = std::make_shared<FakeTransport>();
  HttpTransport::setCurrent(fake);
  std::string video = std::string("\x00\x00\x00\x18" "ftypmp42", 12);
  video.resize(15 * 1024 * 1024);
  for (size_t i = 12; i < video.size(); ++i) video[i] = static_cast<char>(i % 251);
  constexpr uint64_t part = kWebFrameMediaPartBytes;
  const std::string big = "http://video.example.net/v/big.mp4";
  // Sites that take no ranges, with a small video and a large one; one that sends more than asked.
  const std::string plain = "http://video.example.net/v/plain.mp4";
  const std::string plainBig = "http://video.example.net/v/plain-big.mp4";
  const std::string greedy = "http://video.example.net/v/greedy.mp4";
  const std::string stuck = "http://video.example.net/v/stuck.mp4";
  fake->setHandler([&](const TransportRequest& request) -> std::optional<FakeResponse> {
    FakeResponse answer;
    answer.headers = {{"Content-Type", "video/mp4"}};
    const std::string url = request.url.absoluteString();
    if (url == stuck) return FakeResponse::hang();
    const std::string whole = url == plain ? video.substr(0, 4096) : video;
    auto range = parseWebFrameMediaRange(headerValue(request.headers, "Range").value_or(""));
    if (url == plain || url == plainBig || !range) {
      answer.body.assign(whole.begin(), whole.end());
      return answer;
    }
    uint64_t first = range->suffix ? whole.size() - std::min<uint64_t>(*range->suffix, whole.size()) : range->first;
    uint64_t last = std::min<uint64_t>(range->last.value_or(whole.size() - 1), whole.size() - 1);
    if (url == greedy) last = std::min<uint64_t>(first + 4 * part - 1, whole.size() - 1);
    if (first >= whole.size()) {
      answer.status = 416;
      answer.headers.push_back({"Content-Range", "bytes */" + std::to_string(whole.size())});
      return answer;
    }
    answer.status = 206;
    answer.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                   std::to_string(whole.size())});
    answer.body.assign(whole.begin() + static_cast<long>(first), whole.begin() + static_cast<long>(last + 1));
    return answer;
  });
  std::string videos;
  for (const std::string& url : {big, plain, plainBig, greedy, stuck}) videos += "<video src=\"" + url + "\"></video>";
  screen.web->loadHTMLString("<html><body>" + videos + "</body></html>", URL::parse("http://bbs.example.com/10010001.html"));
  RunLoop::main().runUntil([&] { return !screen.web->isLoading(); }, 5);
  server.refresh();
  const std::string view = nodeOf("UIWebView");
  const std::string page = client->get(client->session("")).body;
  const size_t keyAt = page.find("data-key=\"") + 10;
  const std::string key = page.substr(keyAt, page.find('"', keyAt) - keyAt);
  const auto media = [&](const std::string& url) { return "/frame/" + view + "/" + key + "/media?u=" + url; };

  const std::string total = std::to_string(video.size());
  const std::string firstPart = "bytes 0-" + std::to_string(part - 1) + "/" + total;
  std::string overlapping = "bytes=0-";
  for (int i = 0; i < 500; ++i) overlapping += ",0-";
  struct Case {
    std::string url;
    std::optional<std::string> range;
    int status;
    std::string contentRange;
    std::string body;
  } cases[] = {
      {big, "bytes=0-", 206, firstPart, video.substr(0, part)},
      {big, "bytes=" + std::to_string(part) + "-", 206,
       "bytes " + std::to_string(part) + "-" + std::to_string(2 * part - 1) + "/" + total, video.substr(part, part)},
      {big, "bytes=15000000-", 206, "bytes 15000000-" + std::to_string(video.size() - 1) + "/" + total,
       video.substr(15000000)},
      {big, "bytes=100-199", 206, "bytes 100-199/" + total, video.substr(100, 100)},
      {big, "bytes=" + total + "-", 416, "bytes */" + total, ""},
      // No range, a suffix, several ranges: a part at most, the first range only.
      {big, std::nullopt, 206, firstPart, video.substr(0, part)},
      {big, "bytes=-500", 206, "bytes " + std::to_string(video.size() - 500) + "-" + std::to_string(video.size() - 1) + "/" + total,
       video.substr(video.size() - 500)},
      {big, "bytes=-" + total, 206,
       "bytes " + std::to_string(video.size() - part) + "-" + std::to_string(video.size() - 1) + "/" + total,
       video.substr(video.size() - part)},
      {big, "bytes=10-19, 100-199", 206, "bytes 10-19/" + total, video.substr(10, 10)},
      {big, overlapping, 206, firstPart, video.substr(0, part)},
      // Ranges no part answers: backwards, an empty suffix, malformed, or starting where a part
      // would end past what a site's server counts (asked of the site, it would wrap around).
      {big, "bytes=5-2", 416, "", ""},
      {big, "bytes=-0", 416, "", ""},
      {big, "bytes=x-", 416, "", ""},
      {big, "bytes=18446744073709551000-", 416, "", ""},
      {big, "bytes=9223372036854775807-", 416, "", ""},
      // A site that takes no ranges: the whole for "from the start", the part otherwise; a
      // whole larger than a part is not taken at all, nor a part larger than asked.
      {plain, "bytes=0-", 200, "", video.substr(0, 4096)},
      {plain, "bytes=10-19", 206, "bytes 10-19/4096", video.substr(10, 10)},
      {plain, "bytes=-96", 206, "bytes 4000-4095/4096", video.substr(4000, 96)},
      {plainBig, "bytes=1-", 404, "", ""},
      {greedy, "bytes=0-", 404, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.range.value_or("(no range)"));
    httplib::Headers headers;
    if (c.range) headers.emplace("Range", *c.range);
    const Answer answer = client->get(media(c.url), headers);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.header("Content-Range"), c.contentRange);
    EXPECT_TRUE(answer.body == c.body) << answer.body.size() << " bytes";
    EXPECT_LE(answer.body.size(), part);
  }
  // The site is asked for no more than a part either, and what it sends beyond one is not held.
  for (const TransportRequest& sent : fake->requests()) {
    SCOPED_TRACE(sent.url.absoluteString());
    EXPECT_EQ(sent.maximumBodyBytes, part);
    auto asked = parseWebFrameMediaRange(headerValue(sent.headers, "Range").value_or(""));
    ASSERT_TRUE(asked && (asked->last || asked->suffix));
    if (asked->suffix) {
      EXPECT_LE(*asked->suffix, part);
    } else {
      EXPECT_LT(*asked->last - asked->first, part);
    }
  }

  // The browser goes away while the video is fetched: the fetch stops.
  {
    RawConnection leaving(server.port());
    leaving.send("GET " + media(stuck) + " HTTP/1.1\r\n" + hostLine() + "Range: bytes=0-\r\n\r\n");
    ASSERT_TRUE(runUntil([&] { return fake->pendingCount() == 1; }));
  }
  EXPECT_TRUE(runUntil([&] { return fake->pendingCount() == 0 && fake->cancelCount() == 1; }));
  HttpTransport::setCurrent(nullptr);
}

}  // namespace
}  // namespace qimu::testing
