// The display over HTTP, as a browser meets it: the page holds the screen's views at their
// frames, events reach the screen, the feed sends only what changed, and nothing gets in
// without the right Host and token.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>

#include "display/display_http_client.h"
#include "display/raw_connection.h"
#include "display/display_test_screen.h"
#include "platform/display/display_address_store.h"
#include "platform/display/display_assets.h"
#include "platform/display/display_css.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_routes.h"
#include "platform/display/display_server.h"
#include "platform/display/web_frame_document.h"
#include "platform/display/web_frame_pictures.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "support/fake_transport.h"
#include "support/wait_on_main_loop.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/file_choosing.h"
#include "platform/ui/touch_delivery.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu::testing {
namespace {

class DisplayServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = makeDisplayTestScreen();
    // The web view's page arrives on a later turn of the loop.
    ASSERT_TRUE(waitOnMainLoop([&] { return !screen.web->isLoading(); }))
        << "the web view's page did not load";
    ASSERT_TRUE(server.start());
    client = std::make_unique<DisplayClient>(server);
  }

  // The text between `before` and the next `after` in `text`; "" when there is none.
  static std::string between(const std::string& text, const std::string& before,
                             const std::string& after) {
    const size_t start = text.find(before);
    if (start == std::string::npos) return {};
    const size_t end = text.find(after, start + before.size());
    if (end == std::string::npos) return {};
    return text.substr(start + before.size(), end - start - before.size());
  }
  // The style of the first element of the class.
  static std::string elementOf(const std::string& page, const std::string& className) {
    return between(page, "data-class=\"" + className + "\" style=\"", "\"");
  }

  // The address of the web view's frame on the page.
  static std::string framePathOf(const std::string& page) {
    const std::string key = between(page, "data-key=\"", "\"");
    return between(page, "data-key=\"" + key + "\" src=\"", "\"");
  }

  bool runUntil(const std::function<bool()>& predicate) {
    return RunLoop::main().runUntil(predicate, 5);
  }
  // Waits until the events the server took in so far were handled on the main thread and
  // what they set going (a tap, a wheel's scroll) has run out: past the moment an event that
  // got through would have shown.
  static bool eventsHandled() {
    return waitForQueuedMainWork() && waitOnMainLoop([] { return !TouchInjector::isBusy(); });
  }

  // Files the page hands over are kept under the home.
  ScopedTestHome home;
  DisplayTestScreen screen;
  DisplayServer server;
  std::unique_ptr<DisplayClient> client;
};

TEST_F(DisplayServerTest, ThePageLiesUnderTheTokenAndHoldsTheViewsAtTheirFrames) {
  EXPECT_EQ(server.address(),
            "http://127.0.0.1:" + std::to_string(server.port()) + "/" + client->token() + "/");
  const Answer page = client->get(client->session(""));
  ASSERT_EQ(page.status, 200);
  // The credential is in the address only: no cookie (every server on 127.0.0.1 would get it).
  EXPECT_FALSE(page.headers.count("Set-Cookie"));
  EXPECT_EQ(page.header("Referrer-Policy"), "no-referrer");
  EXPECT_NE(page.header("Content-Security-Policy").find("script-src 'nonce-"), std::string::npos);
  // The phone-sized screen of the default device.
  EXPECT_NE(page.body.find("width:375px;height:667px"), std::string::npos);

  // Each view at its frame, with its looks.
  EXPECT_NE(elementOf(page.body, "UILabel").find("left:20px;top:40px;width:200px;height:30px;"),
            std::string::npos);
  EXPECT_NE(page.body.find(">帖子列表</span>"), std::string::npos);
  const std::string button = elementOf(page.body, "UIButton");
  EXPECT_NE(button.find("left:20px;top:80px;width:120px;height:44px;"), std::string::npos);
  EXPECT_NE(button.find("border-radius:8px;"), std::string::npos);
  EXPECT_NE(button.find("outline:1px solid rgba(0,0,0,1)"), std::string::npos);
  EXPECT_NE(page.body.find(">刷新</span>"), std::string::npos);
  // The button stands over what lies beneath it (a web view's frame); the label, which takes
  // no touches, lets the pointer through.
  EXPECT_NE(button.find("pointer-events:auto;"), std::string::npos);
  EXPECT_EQ(elementOf(page.body, "UILabel").find("pointer-events"), std::string::npos);
  // The list's rows in the list's coordinates; the list clips them.
  EXPECT_NE(elementOf(page.body, "UIView").find("overflow:hidden;"), std::string::npos);
  EXPECT_NE(page.body.find("left:15px;top:132px;width:345px;height:44px;"), std::string::npos);
  EXPECT_NE(page.body.find(">第 4 楼</span>"), std::string::npos);
  // The text field is a real input.
  EXPECT_NE(page.body.find("<input value=\"\" data-sent=\"\" data-model=\"\" type=\"text\" placeholder=\"标题\""),
            std::string::npos);

  // The picture and the drawing are served as pictures.
  const std::string picture = between(page.body, "<img alt=\"\" src=\"", "\"");
  ASSERT_EQ(picture.rfind("img/", 0), 0u);
  const Answer png = client->get(client->session(picture));
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.header("Content-Type"), "image/png");
  EXPECT_EQ(png.body.substr(1, 3), "PNG");
  const std::string square = elementOf(page.body, "SquareView");
  EXPECT_NE(square.find("opacity:0.5;"), std::string::npos);
  const std::string drawing = between(square, "background-image:url(", ")");
  ASSERT_EQ(drawing.rfind("img/", 0), 0u);
  EXPECT_EQ(client->get(client->session(drawing)).body.substr(1, 3), "PNG");

  // The web view is a sandboxed frame of its document, with our script and nothing else, at
  // an address of its own holding its key, not the token.
  const std::string key = between(page.body, "data-key=\"", "\"");
  const std::string framePath = between(page.body, "data-key=\"" + key + "\" src=\"", "\"");
  ASSERT_EQ(framePath.rfind("/frame/", 0), 0u) << framePath;
  EXPECT_EQ(framePath.substr(framePath.size() - key.size() - 1), "/" + key);
  const Answer document = client->get(framePath);
  ASSERT_EQ(document.status, 200);
  EXPECT_NE(document.body.find("下一页</a>"), std::string::npos);
  EXPECT_NE(document.body.find("parent.postMessage"), std::string::npos);
  EXPECT_EQ(document.body.find(client->token()), std::string::npos);
  const std::string policy = document.header("Content-Security-Policy");
  EXPECT_EQ(policy.rfind("sandbox allow-scripts;", 0), 0u);
  EXPECT_NE(policy.find("connect-src 'none'"), std::string::npos);
}

// The page's spare frame (kept ready for the next web view) is given its empty document only
// under a key the display made for it, for the page that holds the token, and that document is
// confined as a web view's: the same policy, our script with its key, the same doctype (the
// view's documents come into it without changing the browser's mode), and nothing else to load.
TEST_F(DisplayServerTest, ASpareFrameIsGivenUnderAKeyOfTheDisplaysAndConfinedAsAWebViewsFrame) {
  const std::string spareOf = "/frame/spare/";
  const std::string noKey(32, '0');
  EXPECT_EQ(client->get(spareOf + noKey).status, 403);
  EXPECT_EQ(client->get("/api/spare-frame").status, 403);
  EXPECT_EQ(client->get("/" + std::string(64, 'a') + "/api/spare-frame").status, 403);

  const Answer made = client->get(client->session("api/spare-frame"));
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(made.header("Cache-Control"), "no-store");
  const std::string key = nlohmann::json::parse(made.body).at("key").get<std::string>();
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

  const Answer spare = client->get(spareOf + key);
  ASSERT_EQ(spare.status, 200);
  EXPECT_EQ(spare.header("Cache-Control"), "no-store");
  EXPECT_NE(spare.body.find("data-qimu-key=\"" + key + "\""), std::string::npos);
  EXPECT_NE(spare.body.find("parent.postMessage"), std::string::npos);
  EXPECT_EQ(spare.body.find(client->token()), std::string::npos);
  EXPECT_EQ(client->get(spareOf + key + "/picture?u=http%3A%2F%2Fbbs.example.com%2Fa.png").status, 404);

  // As the web view's frame document is, but for the nonce.
  server.refresh();
  const Answer view = client->get(framePathOf(client->get(client->session("")).body));
  ASSERT_EQ(view.status, 200);
  const auto withoutNonce = [](std::string policy) {
    const size_t at = policy.find("'nonce-");
    return at == std::string::npos ? policy : policy.erase(at, policy.find('\'', at + 1) + 1 - at);
  };
  const std::string policy = spare.header("Content-Security-Policy");
  ASSERT_FALSE(policy.empty());
  EXPECT_EQ(withoutNonce(policy), withoutNonce(view.header("Content-Security-Policy")));
  EXPECT_NE(policy, view.header("Content-Security-Policy"));
  EXPECT_EQ(spare.body.substr(0, spare.body.find('>')), view.body.substr(0, view.body.find('>')));

  // The last few keys made stay good; an older one is refused.
  for (size_t n = 0; n < DisplayAssets::kSpareFrameKeysKept - 1; ++n) {
    ASSERT_EQ(client->get(client->session("api/spare-frame")).status, 200);
  }
  EXPECT_EQ(client->get(spareOf + key).status, 200);
  ASSERT_EQ(client->get(client->session("api/spare-frame")).status, 200);
  EXPECT_EQ(client->get(spareOf + key).status, 403);
}

// A picture without bytes (an empty image, as a search bar's plain buttons carry) shows
// nothing rather than a picture the browser cannot load.
TEST_F(DisplayServerTest, AnEmptyPictureShowsNothing) {
  ASSERT_NE(client->get(client->session("")).body.find("<img"), std::string::npos);
  screen.image->setImage(UIImage::emptyImage());
  const Answer page = client->get(client->session(""));
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<img"), std::string::npos);
}

TEST_F(DisplayServerTest, APostedTapReachesTheButtonsAction) {
  const Answer answer = client->event(R"({"type":"tap","x":80,"y":102})");
  EXPECT_EQ(answer.status, 202);
  EXPECT_TRUE(runUntil([&] { return screen.recorder->taps == 1; }));
  // A tap beside the button does not reach it.
  client->event(R"({"type":"tap","x":300,"y":40})");
  ASSERT_TRUE(eventsHandled()) << "the tap beside the button was not handled";
  EXPECT_EQ(screen.recorder->taps, 1);
}

TEST_F(DisplayServerTest, TypedTextReachesTheTextFieldsDelegate) {
  client->event(R"({"type":"tap","x":100,"y":150})");
  ASSERT_TRUE(runUntil([&] { return screen.field->isFirstResponder(); }));
  client->event(R"({"type":"text","text":"你好"})");
  ASSERT_TRUE(runUntil([&] { return screen.field->text() == "你好"; }));
  // The browser's input lost its last character and gained two others.
  client->event(R"({"type":"text","delete":1,"text":"们!"})");
  ASSERT_TRUE(runUntil([&] { return screen.field->text() == "你们!"; }));
  client->event(R"({"type":"return"})");
  ASSERT_TRUE(runUntil([&] { return screen.recorder->log.back() == "return 你们!"; }));
  // Typing reaches the delegate key by key, as the keyboard's keys do.
  EXPECT_EQ(screen.recorder->log,
            (std::vector<std::string>{"replace 0,0 你", "replace 1,0 好", "replace 1,1 ",
                                      "replace 1,0 们", "replace 2,0 !", "return 你们!"}));
}

TEST_F(DisplayServerTest, AWrongHostTokenOrMethodIsRefusedAndChangesNothing) {
  const uint64_t version = server.version();
  const std::string port = std::to_string(server.port());
  const std::string tap = R"({"type":"tap","x":80,"y":102})";
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    httplib::Headers headers;
  };
  const std::string event = client->session("api/event");
  const std::vector<Case> cases = {
      {"another host name (DNS rebinding)", "POST", event, {{"Host", "evil.example:" + port}}},
      {"another port", "GET", client->session(""), {{"Host", "127.0.0.1:1"}}},
      {"no token", "GET", "/", {}},
      {"a wrong token", "GET", "/" + std::string(64, 'a') + "/", {}},
      {"the token cut short", "GET", client->session("").substr(0, 40), {}},
      {"the feed with a wrong token", "GET", "/" + std::string(64, 'a') + "/api/feed?since=x-0", {}},
      {"the token in a cookie only", "GET", "/api/feed?since=x-0", {{"Cookie", "qimu_display=" + client->token()}}},
      {"a POST without the token header", "POST", event, {{"X-Qimu-Token", ""}}},
      {"a POST with a wrong token header", "POST", event, {{"X-Qimu-Token", "abc"}}},
      {"a POST from another origin", "POST", event, {{"Origin", "http://evil.example"}}},
      {"a POST from a sandboxed frame", "POST", event, {{"Origin", "null"}}},
      {"a picture without the token", "GET", "/img/00", {}},
      {"a frame without its key", "GET", "/frame/1/" + std::string(32, '0'), {}},
      {"a frame's picture without its key", "GET", "/frame/1/" + std::string(32, '0') + "/picture?u=a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer answer;
    if (c.method == "GET") {
      answer = client->get(c.path, c.headers);
    } else {
      answer = client->post(c.path, tap, c.headers);
    }
    EXPECT_EQ(answer.status, 403);
  }
  // A state change by GET, or by another method, is refused too (on its head, with or without
  // a body).
  EXPECT_EQ(client->run([&](httplib::Client& http) {
    return http.Put(event, {{"X-Qimu-Token", client->token()}}, tap, "application/json");
  }).status, 403);
  EXPECT_EQ(client->run([&](httplib::Client& http) {
    return http.Delete(event, {{"X-Qimu-Token", client->token()}});
  }).status, 403);
  EXPECT_EQ(client->get(event).status, 404);
  ASSERT_TRUE(eventsHandled()) << "the main thread did not come to the refused events' turn";
  EXPECT_EQ(screen.recorder->taps, 0);
  EXPECT_EQ(server.version(), version);
}

// A one-time address leads to the page once (and says so to whoever handed it out); used,
// expired or never made, it tells the person which address to open instead.
TEST_F(DisplayServerTest, AOneTimeAddressLeadsToThePageOnceThenSaysWhatToOpen) {
  std::atomic<int> used = 0;
  const std::string once = server.oneTimeAddress([&] { ++used; });
  const std::string path = once.substr(once.find("/open/"));
  const Answer first = client->get(path);
  EXPECT_EQ(first.status, 303);
  EXPECT_EQ(first.header("Location"), client->session(""));
  EXPECT_EQ(used, 1);
  for (const std::string& spent : {path, "/open/" + std::string(64, '0')}) {
    SCOPED_TRACE(spent);
    const Answer again = client->get(spent);
    EXPECT_EQ(again.status, 403);
    EXPECT_EQ(again.body, "This address was good once, for a minute. Open the address qimu printed.\n");
  }
  EXPECT_EQ(used, 1);
}

TEST_F(DisplayServerTest, MalformedEventsAreRefused) {
  for (const char* body : {"", "[1]", "{\"type\":\"tap\"}", "{\"type\":\"tap\",\"x\":1e999,\"y\":1}",
                           "{\"type\":\"tap\",\"x\":\"1\",\"y\":1}", "{\"type\":\"fly\"}",
                           "{\"type\":\"web\",\"view\":1,\"key\":\"00\",\"kind\":\"eval\"}",
                           "{\"type\":\"alert\",\"alert\":-1,\"button\":0}"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(client->event(body).status, 400);
  }
}

TEST_F(DisplayServerTest, TheFeedSendsOnlyWhatChanged) {
  const uint64_t version = server.refresh();
  const std::string epoch = server.feed()->epoch();
  const auto since = [&](uint64_t v) { return epoch + "-" + std::to_string(v); };
  auto waiting = client->startFeed(since(version));
  ASSERT_TRUE(runUntil([&] { return server.feed()->followerCount() == 1; }));
  screen.rows[2]->setText("第 3 楼 (已读)");
  server.refresh();
  ASSERT_TRUE(waitOnMainLoop(
      [&] { return waiting.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the feed did not answer";
  const Answer answer = waiting.get();
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("Content-Type"), "text/event-stream");
  const auto changes = nlohmann::json::parse(answer.body);
  EXPECT_EQ(changes["v"], version + 1);
  ASSERT_EQ(changes["ops"].size(), 1u);
  const auto& op = changes["ops"][0];
  EXPECT_EQ(op.size(), 2u);  // the node and its content
  EXPECT_NE(op["h"].get<std::string>().find("第 3 楼 (已读)"), std::string::npos);
  EXPECT_LT(answer.body.size(), 300u);

  // A view that goes away is named as gone; a page too far behind, or of an earlier run, is
  // told to reload; a browser reconnecting names the last event it heard.
  screen.rows[3]->removeFromSuperview();
  const uint64_t now = server.refresh();
  const auto removed = nlohmann::json::parse(client->feed(since(now - 1)).body);
  bool gone = false;
  for (const auto& change : removed["ops"]) gone = gone || change.contains("d");
  EXPECT_TRUE(gone);
  EXPECT_TRUE(nlohmann::json::parse(client->feed(since(99999)).body)["reload"]);
  EXPECT_TRUE(nlohmann::json::parse(client->feed("0badf00d-" + std::to_string(now - 1)).body)["reload"]);
  EXPECT_TRUE(nlohmann::json::parse(client->feed("", {{"Last-Event-ID", since(now - 1)}}).body)["ops"].is_array());
}

TEST_F(DisplayServerTest, AlertsShowAsOverlaysAndTheirButtonsAnswerThem) {
  struct Delegate : UIAlertViewDelegate {
    long tapped = -1;
    void alertView(UIAlertView&, long index) override { tapped = index; }
  };
  auto delegate = std::make_shared<Delegate>();
  auto alert = UIAlertView::create("提示", "确定要删除吗?", delegate, "取消", {"删除"});
  alert->show();
  server.refresh();
  const Answer page = client->get(client->session(""));
  const std::string button =
      between(page.body, "<button type=\"button\" data-alert=\"", "\" data-button=\"1\">删除</button>");
  ASSERT_FALSE(button.empty());
  EXPECT_NE(page.body.find("<div class=\"am\">确定要删除吗?</div>"), std::string::npos);
  client->event(R"({"type":"alert","alert":)" + button + R"(,"button":1})");
  EXPECT_TRUE(runUntil([&] { return delegate->tapped == 1; }));
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(DisplayServerTest, WhatAWebViewsFrameReportsReachesTheWebView) {
  server.refresh();
  const std::string page = client->get(client->session("")).body;
  const size_t at = page.find("\" data-class=\"UIWebView\"");
  ASSERT_NE(at, std::string::npos);
  const size_t open = page.rfind('"', at - 1) + 1;
  const std::string view = page.substr(open, at - open);
  const std::string key = between(page, "data-key=\"", "\"");
  ASSERT_EQ(key.size(), 32u);
  // The frame's document carries the same key for its messages.
  EXPECT_NE(client->get("/frame/" + view + "/" + key).body.find("data-qimu-key=\"" + key + "\""), std::string::npos);
  const auto web = [&](const std::string& fields, const std::string& withKey) {
    return client->event(R"({"type":"web","view":)" + view + R"(,"key":")" + withKey + R"(",)" +
                         fields + "}");
  };

  // A message without the frame's key (a page that navigated the frame away, or a frame
  // whose document was replaced) is dropped, without telling the page its session is gone:
  // the answer is a success the browser logs nothing about, with the reason it went nowhere.
  const std::string press = R"("kind":"down","finger":1,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html","img":"")";
  const std::string link = R"("kind":"up","finger":1,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html","img":"","click":true)";
  for (const std::string& stale : {press, link}) {
    const Answer dropped = web(stale, std::string(32, '0'));
    EXPECT_EQ(dropped.status, 202);
    EXPECT_EQ(dropped.header("X-Qimu-Dropped"), "not the frame's document now");
  }
  ASSERT_TRUE(eventsHandled()) << "the main thread did not come to the dropped messages' turn";
  EXPECT_TRUE(screen.recorder->log.empty());

  // The press reaches the web view as a finger that stays down until the lifting comes.
  EXPECT_EQ(web(press, key).status, 202);
  ASSERT_TRUE(runUntil([] { return !TouchDelivery::activeTouches().empty(); }));
  EXPECT_TRUE(screen.recorder->log.empty());
  EXPECT_EQ(web(link, key).status, 202);
  ASSERT_TRUE(runUntil([&] { return !screen.recorder->log.empty(); }));
  EXPECT_TRUE(runUntil([] { return TouchDelivery::activeTouches().empty(); }));
  EXPECT_EQ(screen.recorder->log.back(), "link http://bbs.example.com/thread-2.html");
  auto hit = screen.web->geometry().hitAt(CGPoint{30, 40});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->href, "http://bbs.example.com/thread-2.html");
  EXPECT_EQ(screen.recorder->clickedLinkId, "") << "the frame named no link";
  // The frame names the link by its place among the page's links: the web view tells its
  // delegate which one it was, when that place still holds a link to the address.
  for (const auto& [place, named] : {std::pair<int, const char*>{0, "next"}, {1, ""}, {7, ""}}) {
    SCOPED_TRACE(place);
    const size_t before = screen.recorder->log.size();
    web(R"("kind":"down","finger":5,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html","img":"")", key);
    web(R"("kind":"up","finger":5,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html","img":"","click":true,"linkIndex":)" +
            std::to_string(place),
        key);
    ASSERT_TRUE(runUntil([&] { return screen.recorder->log.size() > before; }));
    EXPECT_TRUE(runUntil([] { return TouchDelivery::activeTouches().empty(); }));
    EXPECT_EQ(screen.recorder->clickedLinkId, named);
    EXPECT_FALSE(screen.web->clickedLink()) << "named only while the delegate decides";
  }

  web(R"("kind":"selection","text":"正文")", key);
  EXPECT_TRUE(runUntil([&] { return screen.web->selectedText() == "正文"; }));
  web(R"("kind":"scroll","x":0,"y":120,"width":375,"height":900)", key);
  EXPECT_TRUE(runUntil([&] { return screen.web->scrollView().contentOffset().y == 120; }));
  web(R"("kind":"images","images":[{"src":"a.png","x":1,"y":2,"w":30,"h":40,"nw":60,"nh":80}])", key);
  EXPECT_TRUE(runUntil([&] { return screen.web->geometry().imageSize("a.png").has_value(); }));
  EXPECT_EQ(screen.web->geometry().imageBox("a.png")->size.height, 40);

  // A tap on an element with a click handler: the web view runs it on that element (here the
  // hidden picture shows in place of its link), then follows the link.
  web(R"("kind":"down","finger":2,"x":5,"y":60,"href":"http://showimg/p1","img":"")", key);
  web(R"("kind":"up","finger":2,"x":5,"y":60,"href":"http://showimg/p1","img":"","click":true,"onclick":"displayImage(this);","onclickIndex":0)",
      key);
  EXPECT_TRUE(runUntil([&] {
    return screen.web->document()->valuesForXPath("//img[@id='p1']/@src") ==
           std::vector<std::string>{"http://bbs.example.com/p1.png"};
  }));
  EXPECT_EQ(screen.recorder->log.back(), "link http://showimg/p1");

  // A press held (no click) or let go elsewhere (a selection, a swipe) follows no link.
  const size_t lines = screen.recorder->log.size();
  web(R"("kind":"down","finger":3,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html")", key);
  web(R"("kind":"up","finger":3,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html","click":false)", key);
  web(R"("kind":"down","finger":4,"x":30,"y":40,"href":"http://bbs.example.com/thread-2.html")", key);
  web(R"("kind":"cancel","finger":4)", key);
  EXPECT_TRUE(runUntil([] { return !TouchInjector::isBusy(); }));
  EXPECT_EQ(screen.recorder->log.size(), lines);
}

TEST_F(DisplayServerTest, AWebViewsFramePageFollowsWhereTheApplicationMovesIt) {
  server.refresh();
  const std::string page = client->get(client->session("")).body;
  const size_t at = page.find("\" data-class=\"UIWebView\"");
  ASSERT_NE(at, std::string::npos);
  const size_t open = page.rfind('"', at - 1) + 1;
  const std::string view = page.substr(open, at - open);
  const std::string framePath = framePathOf(page);
  EXPECT_NE(client->get(framePath).body.find("data-qimu-start=\"0.00 0.00\""), std::string::npos);

  // The application pages down: the feed tells where the page went, without a new document.
  screen.web->scrollView().setContentSize(CGSize{375, 2000});
  screen.web->scrollView().setContentOffset(CGPoint{0, 300});
  const uint64_t now = server.refresh();
  const auto changes =
      nlohmann::json::parse(client->feed(server.feed()->epoch() + "-" + std::to_string(now - 1)).body);
  bool placed = false;
  for (const auto& op : changes["ops"]) {
    if (std::to_string(op["i"].get<uint64_t>()) != view) continue;
    EXPECT_FALSE(op.contains("h")) << "the frame is not reloaded";
    placed = op.contains("o") && op["o"] == nlohmann::json::array({0, 300});
  }
  EXPECT_TRUE(placed) << changes.dump();
  // A frame loaded now starts there.
  EXPECT_NE(client->get(framePath).body.find("data-qimu-start=\"0.00 300.00\""), std::string::npos);
}

TEST_F(DisplayServerTest, AFramesPicturesComeThroughTheApplicationsNetwork) {
  // The site's hosts are known only to the application's network.
  auto fake = std::make_shared<FakeTransport>();
  HttpTransport::setCurrent(fake);
  static constexpr char kGif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  const std::string gif(kGif, sizeof kGif - 1);
  FakeResponse picture;
  picture.headers = {{"Content-Type", "image/gif"}};
  picture.body = Data(gif.begin(), gif.end());
  fake->respond("GET", "http://bbs.example.com/face/1.gif", picture);
  fake->respond("GET", "http://bbs.example.com/face/2.gif",
                FakeResponse::text("<script>alert(1)</script>", 200, "text/html"));
  // A post's video (its poster a picture) and sound, from hosts of the poster's choosing.
  static constexpr char kMp4[] = "\x00\x00\x00\x18" "ftypmp42";
  FakeResponse video;
  video.body = Data(kMp4, kMp4 + sizeof kMp4 - 1);
  fake->respond("GET", "http://video.example.net/v/1.mp4", video);
  fake->respond("GET", "http://video.example.net/v/1.jpg", picture);
  fake->respond("GET", "http://sound.example.org/a.ogg",
                FakeResponse::text("<html>no sound</html>", 200, "text/html"));
  // Pictures of a post on this machine or the networks it is on are not fetched; on a public
  // address or a host the site is reached by (however that is mapped), they are (the whole
  // table of addresses: tests/net/post_resource_hosts_test.cpp).
  setConnectToEntries({"10.9.9.9:80:127.0.0.1:1"});
  const char* const notFetched[] = {"http://127.0.0.1:1/a.gif", "http://10.0.0.7/a.gif", "http://[::1]/a.gif",
                                    "http://2130706433/a.gif", "http://localhost:8080/a.gif"};
  const char* const fetched[] = {"http://93.184.216.34/a.gif", "http://10.9.9.9/a.gif"};
  std::string elsewhere;
  for (const char* url : notFetched) {
    elsewhere += std::string("<img src=\"") + url + "\"><video src=\"" + url + "\"></video>";
  }
  for (const char* url : fetched) {
    elsewhere += std::string("<img src=\"") + url + "\">";
    fake->respond("GET", url, picture);
  }
  screen.web->loadHTMLString(
      "<html><body>" + elsewhere + "<img src=\"/face/1.gif\"><img src=\"face/2.gif\"><img data-qimu-src=\"/face/3.gif\">"
      "<video controls poster=\"http://video.example.net/v/1.jpg\"><source src=\"http://video.example.net/v/1.mp4\"></video>"
      "<audio src=\"http://sound.example.org/a.ogg\"></audio></body></html>",
      URL::parse("http://bbs.example.com/10010001.html"));
  ASSERT_TRUE(waitOnMainLoop([&] { return !screen.web->isLoading(); }))
      << "the web view's page did not load";
  server.refresh();
  const std::string page = client->get(client->session("")).body;
  const size_t at = page.find("\" data-class=\"UIWebView\"");
  ASSERT_NE(at, std::string::npos);
  const size_t open = page.rfind('"', at - 1) + 1;
  const std::string view = page.substr(open, at - open);
  const std::string key = between(page, "data-key=\"", "\"");
  // The frame asks by its own key, which stands for the token there.
  // The frame's document holds its pictures back: the browser asks for none before the
  // frame's script does, after the first paint (and never for what the page wrote there).
  const std::string document = client->get("/frame/" + view + "/" + key).body;
  EXPECT_NE(document.find("<img data-qimu-src=\"/face/1.gif\">"), std::string::npos) << document;
  EXPECT_NE(document.find("<img data-qimu-src=\"face/2.gif\">"), std::string::npos) << document;
  EXPECT_EQ(document.find("<img src="), std::string::npos) << document;
  EXPECT_EQ(document.find("/face/3.gif"), std::string::npos) << document;
  const auto ask = [&](const std::string& written, const std::string& withKey,
                       const std::string& route = "picture") {
    return client->get("/frame/" + view + "/" + withKey + "/" + route + "?u=" + written);
  };

  const Answer shown = ask("%2Fface%2F1.gif", key);
  ASSERT_EQ(shown.status, 200);
  EXPECT_EQ(shown.body, gif);
  EXPECT_EQ(shown.headers.find("Content-Type")->second, "image/gif");
  auto sent = fake->lastRequestTo("http://bbs.example.com/face/1.gif");
  ASSERT_TRUE(sent);
  EXPECT_EQ(headerValue(sent->headers, "Referer"), "http://bbs.example.com/10010001.html");
  // A picture is bounded far below a page, and a coded one that unpacks to many times its
  // size is none (tests/net/loopback_test.cpp: the transport keeps to both).
  EXPECT_EQ(sent->maximumBodyBytes, kWebFramePictureBytes);
  EXPECT_EQ(sent->maximumExpansion, kMaximumPictureExpansion);
  // Checked again where it connects, whatever the name resolves to (tests/net/public_address_test.cpp).
  EXPECT_TRUE(sent->publicAddressesOnly);

  struct Case {
    const char* written;
    bool rightKey;
    int status;
  } cases[] = {
      {"%2Fface%2F1.gif", false, 403},                     // not the frame's key
      {"http%3A%2F%2F127.0.0.1%3A1%2Fsecret", true, 404},  // not a picture of the page
      {"face%2F2.gif", true, 404},                          // an answer that is no picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ask(c.written, c.rightKey ? key : std::string(32, '0')).status, c.status);
  }
  EXPECT_FALSE(fake->lastRequestTo("http://127.0.0.1:1/secret"));
  const auto escaped = [](std::string_view url) {
    std::string out;
    for (const char c : url) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
        out += c;
      } else {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        out += escape;
      }
    }
    return out;
  };
  // (The web view's own loading of the page is another matter: only what the frame asks for counts.)
  const size_t asked = fake->requests().size();
  for (const char* url : notFetched) {
    SCOPED_TRACE(url);
    EXPECT_EQ(ask(escaped(url), key).status, 404);
    EXPECT_EQ(ask(escaped(url), key, "media").status, 404);
  }
  for (const char* url : fetched) {
    SCOPED_TRACE(url);
    EXPECT_EQ(ask(escaped(url), key).status, 200);
  }
  const std::vector<TransportRequest> made = fake->requests();
  for (size_t i = asked; i < made.size(); ++i) {
    const std::string url = made[i].url.absoluteString();
    EXPECT_EQ(std::find(std::begin(notFetched), std::end(notFetched), url), std::end(notFetched)) << url;
  }

  // The video, its poster and the sound come the same way, each by its own route.
  const Answer shownVideo = ask("http%3A%2F%2Fvideo.example.net%2Fv%2F1.mp4", key, "media");
  ASSERT_EQ(shownVideo.status, 200);
  EXPECT_EQ(shownVideo.header("Content-Type"), "video/mp4");
  EXPECT_EQ(shownVideo.body, std::string(kMp4, sizeof kMp4 - 1));
  sent = fake->lastRequestTo("http://video.example.net/v/1.mp4");
  ASSERT_TRUE(sent);
  EXPECT_EQ(headerValue(sent->headers, "Referer"), "http://bbs.example.com/10010001.html");
  EXPECT_TRUE(sent->publicAddressesOnly);
  EXPECT_EQ(ask("http%3A%2F%2Fvideo.example.net%2Fv%2F1.jpg", key).status, 200);
  struct MediaCase {
    const char* written;
    const char* route;
    int status;
  } mediaCases[] = {
      {"http%3A%2F%2Fsound.example.org%2Fa.ogg", "media", 404},         // an answer that is no sound
      {"http%3A%2F%2Fvideo.example.net%2Fv%2F1.mp4", "picture", 404},   // a video is no picture
      {"%2Fface%2F1.gif", "media", 404},                                // a picture is no video
      {"http%3A%2F%2Fvideo.example.net%2Fv%2F2.mp4", "media", 404},     // not a video of the page
  };
  for (const auto& c : mediaCases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.written);
    EXPECT_EQ(ask(c.written, key, c.route).status, c.status);
  }
  EXPECT_FALSE(fake->lastRequestTo("http://video.example.net/v/2.mp4"));
  HttpTransport::setCurrent(nullptr);
}

TEST(WebFramePictureTypeTest, OnlyPicturesThePageCannotRun) {
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n....";
  const std::string png(kPng, sizeof kPng - 1);
  const Data pngBytes(png.begin(), png.end());
  const Data text{'h', 'i'};
  struct Case {
    const char* contentType;
    const Data* bytes;
    const char* type;
  } cases[] = {
      {"image/jpeg", &text, "image/jpeg"},     {"Image/PNG; charset=x", &text, "image/png"},
      {"image/svg+xml", &pngBytes, ""},         {"text/html", &pngBytes, ""},
      {"", &pngBytes, "image/png"},             {"application/octet-stream", &pngBytes, "image/png"},
      {"", &text, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    EXPECT_EQ(webFramePictureType(c.contentType, *c.bytes), c.type);
  }
}

// A topic list as the forum shows one: many rows of a title and a line under it, in cells the
// list reuses as rows come in and go.
class TopicRows : public UITableViewDataSource {
 public:
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return 1000; }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath& at) override {
    UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier("topic");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "topic");
    cell->textLabel()->setText("周末去哪儿爬山 第 " + std::to_string(at.row()) + " 帖");
    cell->detailTextLabel()->setText("溪鸣 · " + std::to_string(at.row() % 97) + " 回复");
    return cell;
  }
};

// The node id of the first element of the class on the page.
uint64_t nodeIdOf(const std::string& page, const std::string& className) {
  const size_t at = page.find("data-class=\"" + className + "\"");
  if (at == std::string::npos) return 0;
  const size_t id = page.rfind("data-id=\"", at) + 9;
  return std::stoull(page.substr(id, page.find('"', id) - id));
}

// A flick of a list: while the finger drags it, each frame changes where the list's bounds
// start and no row's place; the glide to rest after the finger is let go is sent once (where it
// starts, where it ends and how long it takes), not frame by frame, so the whole glide costs
// what the rows coming into view cost. The list comes to rest where the application says, and
// a page loaded then shows the rows moved by it.
TEST_F(DisplayServerTest, AFlickSendsTheGlideOnceAndEndsWhereTheApplicationSays) {
  // The list alone, as the forum's topic list is (a label over a web view's frame is shown
  // another way).
  screen.web->removeFromSuperview();
  auto rows = std::make_shared<TopicRows>();
  auto list = std::make_shared<UITableView>(CGRect{{0, 64}, {375, 554}});
  list->setDataSource(rows);
  screen.window->addSubview(list);
  server.refresh();
  const uint64_t listId = nodeIdOf(client->get(client->session("")).body, "UITableView");
  ASSERT_NE(listId, 0u);
  // Each version as a following page hears it: its bytes, the list's moves (its origin and
  // glide) and whether any other view changed.
  uint64_t version = server.refresh();
  size_t bytes = 0;
  std::vector<nlohmann::json> listMoves;
  bool othersChanged = false;
  const auto follow = [&] {
    const uint64_t now = server.refresh();
    if (now == version) return;
    const std::string changes = server.feed()->changesSince(version);
    version = now;
    bytes += changes.size();
    othersChanged = false;
    const auto parsed = nlohmann::json::parse(changes);
    for (const auto& op : parsed["ops"]) {
      if (op["i"] != listId) {
        othersChanged = true;
      } else if (op.contains("b") || op.contains("g")) {
        listMoves.push_back(op);
      } else {
        // Rows come in and go (the list's children); only then do other views change.
        othersChanged = othersChanged || !op.contains("k");
      }
    }
  };

  list->dragBegan({100, 500});
  int rowsStill = 0;
  for (int y = 490; y >= 260; y -= 10) {
    list->dragMoved({100, static_cast<double>(y)});
    follow();
    ASSERT_FALSE(listMoves.empty()) << "the list's rows were moved, not the list";
    EXPECT_EQ(listMoves.back()["b"], nlohmann::json::array({0, 500 - y}));
    if (!othersChanged) ++rowsStill;
  }
  EXPECT_GT(rowsStill, 10) << "the drag moved the rows one by one";
  bytes = 0;
  listMoves.clear();
  list->dragEnded({0, -2500});
  ASSERT_TRUE(list->isDecelerating());
  const double rest = list->deceleration()->to.y;
  EXPECT_GT(rest, 240 + 1000);
  // Every frame of the glide is looked at, as the display does while a page follows it.
  ASSERT_TRUE(runUntil([&] {
    follow();
    return !list->isDecelerating();
  }));
  follow();
  EXPECT_EQ(list->contentOffset().y, rest);
  EXPECT_LT(bytes, 40000u);
  ASSERT_EQ(listMoves.size(), 2u) << "the list moved while it glided";
  EXPECT_EQ(listMoves[0]["b"], nlohmann::json::array({0, rest}));
  ASSERT_TRUE(listMoves[0]["g"].is_array());
  EXPECT_EQ(listMoves[0]["g"][1], 240);
  EXPECT_GT(listMoves[0]["g"][2].get<double>(), 1);
  EXPECT_TRUE(listMoves[1]["g"].is_null());
  EXPECT_FALSE(listMoves[1].contains("b")) << "the glide ended where it said";

  const std::string page = client->get(client->session("")).body;
  EXPECT_NE(page.find("data-origin=\"0 " + cssNumber(rest) + "\""), std::string::npos);
  EXPECT_NE(page.find("translate:0px " + cssPx(-rest) + ";"), std::string::npos);
}

// A web view's frame is laid out by the box it finds: around a web view (and inside one) a
// scrolled view's children are placed where its bounds show them, with no origin for the page
// to move them by, and such a list's glide goes frame by frame.
TEST_F(DisplayServerTest, AScrollViewAroundOrInsideAWebViewPlacesItsChildrenItself) {
  auto pager = std::make_shared<UIScrollView>(CGRect{{0, 0}, {375, 667}});
  pager->setContentSize(CGSize{375, 2000});
  screen.window->addSubview(pager);
  pager->addSubview(screen.web);
  const CGRect frame = screen.web->frame();
  pager->setContentOffset({0, 100});
  screen.web->scrollView().setContentOffset({0, 120});
  server.refresh();
  const std::string page = client->get(client->session("")).body;
  EXPECT_EQ(page.find(" data-origin=\""), std::string::npos);
  EXPECT_EQ(page.find(";translate:"), std::string::npos);
  EXPECT_NE(elementOf(page, "UIWebView").find("top:" + cssPx(frame.origin.y - 100) + ";"),
            std::string::npos);

  pager->dragBegan({100, 500});
  pager->dragMoved({100, 300});
  pager->dragEnded({0, -1500});
  ASSERT_TRUE(pager->isDecelerating());
  const std::string changes = server.feed()->changesSince(server.refresh() - 1);
  EXPECT_EQ(changes.find("\"b\""), std::string::npos);
  EXPECT_EQ(changes.find("\"g\""), std::string::npos);
  EXPECT_NE(changes.find("\"s\""), std::string::npos);
}

TEST_F(DisplayServerTest, TheWheelScrollsTheScrollViewUnderIt) {
  // A list that scrolls, over the plain one.
  auto scroller = std::make_shared<UIScrollView>(CGRect{{0, 256}, {375, 200}});
  scroller->setContentSize(CGSize{375, 1000});
  screen.window->addSubview(scroller);
  auto inner = std::make_shared<UIView>(CGRect{{0, 0}, {375, 1000}});
  scroller->addSubview(inner);

  EXPECT_EQ(client->event(R"({"type":"scroll","x":100,"y":300,"dx":0,"dy":120})").status, 202);
  EXPECT_TRUE(runUntil([&] { return scroller->contentOffset().y == 120; }));
  // Past the end it stops at the limit.
  client->event(R"({"type":"scroll","x":100,"y":300,"dx":0,"dy":5000})");
  EXPECT_TRUE(runUntil([&] { return scroller->contentOffset().y == 800; }));
  // Over something that does not scroll, the wheel moves nothing.
  client->event(R"({"type":"scroll","x":80,"y":102,"dx":0,"dy":-300})");
  ASSERT_TRUE(eventsHandled()) << "the wheel over the button was not handled";
  EXPECT_EQ(scroller->contentOffset().y, 800);
  EXPECT_EQ(client->event(R"({"type":"scroll","x":100,"y":300,"dx":0})").status, 400);
}

TEST_F(DisplayServerTest, ControlsAndBarsShowAsPicturesOfTheirOwnDrawing) {
  auto toggle = std::make_shared<UISwitch>(CGRect{{300, 40}, {51, 31}});
  screen.window->addSubview(toggle);
  auto bar = std::make_shared<UINavigationBar>(CGRect{{0, 0}, {375, 20}});
  bar->setBarTintColor(UIColor(0.2, 0.4, 0.8, 1));
  screen.window->addSubview(bar);
  const auto pictureOf = [&](const std::string& className) {
    server.refresh();
    return between(elementOf(client->get(client->session("")).body, className), "background-image:url(", ")");
  };

  const std::string off = pictureOf("UISwitch");
  ASSERT_EQ(off.rfind("img/", 0), 0u);
  const Answer png = client->get(client->session(off));
  EXPECT_EQ(png.header("Content-Type"), "image/png");
  EXPECT_EQ(png.body.substr(1, 3), "PNG");
  EXPECT_EQ(pictureOf("UISwitch"), off) << "the same drawing, the same picture";
  toggle->setOn(true, false);
  const std::string on = pictureOf("UISwitch");
  EXPECT_NE(on, off);
  EXPECT_EQ(client->get(client->session(on)).status, 200);

  // The bar's own colour is in its picture.
  const std::string barPicture = pictureOf("UINavigationBar");
  ASSERT_EQ(barPicture.rfind("img/", 0), 0u);
  const std::string bytes = client->get(client->session(barPicture)).body;
  auto image = UIImage::fromData(Data(bytes.begin(), bytes.end()));
  ASSERT_TRUE(image);
  auto pixels = decodeImage(*image);
  ASSERT_TRUE(pixels);
  const size_t middle = (static_cast<size_t>(pixels->height / 2) * pixels->width + pixels->width / 2) * 4;
  EXPECT_NEAR(pixels->rgba[middle + 2], 0.8 * 255, 2);
}

TEST_F(DisplayServerTest, AnEditedWebPageReachesItsFrame) {
  const auto frameOf = [&] {
    server.refresh();
    const std::string page = client->get(client->session("")).body;
    const std::string frame =
        between(page, "<iframe sandbox=\"allow-scripts\" title=\"web view\" data-key=\"", "\"></iframe>");
    return frame.substr(frame.find("src=\"") + 5);
  };
  const std::string before = frameOf();
  EXPECT_EQ(frameOf(), before) << "an unchanged page keeps its frame";
  screen.web->stringByEvaluatingJavaScriptFromString(
      "document.getElementById('next').innerHTML='末页';");
  const std::string after = frameOf();
  ASSERT_NE(after, before);
  EXPECT_NE(client->get(after).body.find("末页</a>"), std::string::npos);
}

// A web view that comes onto the screen brings its frame's document along in the feed (the
// page shows a thread's title without asking for it); its later documents, and a first one
// too large to go along, are asked for at the frame's address.
TEST_F(DisplayServerTest, AWebViewsFirstDocumentComesWithTheFeed) {
  server.refresh();
  const auto webOp = [&](uint64_t version) {
    const auto changes = nlohmann::json::parse(server.feed()->changesSince(version - 1));
    for (const auto& op : changes["ops"]) {
      if (op.contains("h") && op["h"].get<std::string>().find("<iframe") != std::string::npos) return op;
    }
    return nlohmann::json();
  };
  const auto comesBack = [&] {
    UIView& parent = *screen.web->superview();
    screen.web->removeFromSuperview();
    server.refresh();
    parent.addSubview(screen.web);
    return webOp(server.refresh());
  };

  const nlohmann::json shown = comesBack();
  ASSERT_TRUE(shown.contains("w")) << shown.dump();
  const std::string document = shown["w"];
  const std::string key = between(shown["h"].get<std::string>(), "data-key=\"", "\"");
  const std::string address = between(shown["h"].get<std::string>(), "src=\"", "\"");
  EXPECT_NE(document.find("data-qimu-key=\"" + key + "\""), std::string::npos);
  // The same document as at the frame's address, but for the nonce its scripts carry.
  const auto withoutNonces = [](std::string text) {
    static const std::regex nonce("nonce=\"[0-9a-f]+\"");
    return std::regex_replace(text, nonce, "nonce");
  };
  EXPECT_EQ(withoutNonces(document), withoutNonces(client->get(address).body));

  screen.web->stringByEvaluatingJavaScriptFromString("document.getElementById('next').innerHTML='末页';");
  const nlohmann::json next = webOp(server.refresh());
  ASSERT_TRUE(next.contains("h")) << "the edited page has a new document";
  EXPECT_FALSE(next.contains("w")) << "a later document is asked for";

  const uint64_t shownVersion = screen.web->contentVersion();
  screen.web->loadHTMLString("<p>" + std::string(kFirstFrameDocumentLargestBytes, 'x') + "</p>", std::nullopt);
  ASSERT_TRUE(runUntil([&] { return screen.web->contentVersion() != shownVersion && !screen.web->isLoading(); }))
      << "the large page did not load";
  const nlohmann::json large = comesBack();
  ASSERT_TRUE(large.contains("h"));
  EXPECT_FALSE(large.contains("w")) << "a large first document is asked for";
}

TEST_F(DisplayServerTest, AFileChosenInThePageReachesTheViewThatAsksForIt) {
  auto chooser = std::make_shared<TestFileChooser>(CGRect{{0, 256}, {375, 200}}, true);
  screen.window->addSubview(chooser);
  server.refresh();
  const std::string page = client->get(client->session("")).body;
  const size_t at = page.find("\" data-class=\"TestFileChooser\"");
  ASSERT_NE(at, std::string::npos);
  const size_t open = page.rfind('"', at - 1) + 1;
  const std::string view = page.substr(open, at - open);
  EXPECT_NE(page.find("<input type=\"file\" accept=\"image/*\">", at), std::string::npos);

  const auto upload = [&](const std::string& to, const std::string& bytes, httplib::Headers headers) {
    if (!headers.count("X-Qimu-Token")) headers.emplace("X-Qimu-Token", client->token());
    return client->run([&](httplib::Client& http) {
      return http.Post(client->session("api/file?view=" + to), headers, bytes, "image/png");
    });
  };
  const Data png = *encodePNG(Bitmap{2, 2, std::vector<uint8_t>(16, 200)});
  const std::string picture(png.begin(), png.end());

  const Answer taken = upload(view, picture, {});
  EXPECT_EQ(taken.status, 200) << taken.body;
  ASSERT_EQ(chooser->chosen.size(), 1u);
  const std::string& path = chooser->chosen[0];
  EXPECT_EQ(path.rfind(AppHome::temporaryPath() + "/display-files/", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".png");
  EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path).value_or(Data()), png);

  // What the view refuses comes back with its reason, and its copy is not kept.
  const Answer refused = upload(view, "not a picture at all", {});
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(refused.body.find("not a picture"), std::string::npos);
  EXPECT_EQ(chooser->chosen.size(), 1u);
  EXPECT_EQ(FileManager::defaultManager().contentsOfDirectoryAtPath(AppHome::temporaryPath() + "/display-files")
                .value_or(std::vector<std::string>{})
                .size(),
            1u);

  // Only a view that takes files, only with the token.
  EXPECT_EQ(upload("999999", picture, {}).status, 404);
  EXPECT_EQ(upload(view, picture, {{"X-Qimu-Token", "abc"}}).status, 403);
  EXPECT_EQ(upload("x", picture, {}).status, 400);
  EXPECT_EQ(chooser->chosen.size(), 1u);
}

}  // namespace
}  // namespace qimu::testing

namespace qimu::testing {
namespace {

TEST_F(DisplayServerTest, ACrowdOfWaitingClientsHoldsUpNoOne) {
  const std::string host = "Host: " + client->host() + "\r\n";
  std::vector<std::unique_ptr<RawConnection>> crowd;
  // Idle connections, clients stuck in the middle of their request's head or body, and pages
  // following the feed.
  for (int i = 0; i < 40; ++i) crowd.push_back(std::make_unique<RawConnection>(server.port()));
  for (int i = 0; i < 20; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    crowd.back()->send("GET " + client->session("") + " HTTP/1.1\r\n" + host + "X-Slow: ");
  }
  for (int i = 0; i < 10; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    crowd.back()->send("POST " + client->session("api/event") + " HTTP/1.1\r\n" + host +
                       "X-Qimu-Token: " + client->token() + "\r\nContent-Length: 100\r\n\r\n{");
  }
  for (int i = 0; i < 20; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    crowd.back()->send("GET " + client->session("api/feed?since=" + server.feed()->epoch() + "-" +
                                                std::to_string(server.version())) +
                       " HTTP/1.1\r\n" + host + "\r\n");
  }
  for (const auto& connection : crowd) ASSERT_TRUE(connection->connected());
  ASSERT_TRUE(runUntil([&] { return server.feed()->followerCount() == 20; }));

  // Each of a page, a picture and an event is answered as if no one else were there.
  const auto started = std::chrono::steady_clock::now();
  const Answer page = client->get(client->session(""));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(client->event(R"({"type":"tap","x":80,"y":102})").status, 202);
  EXPECT_TRUE(runUntil([&] { return screen.recorder->taps == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// The pointer is the person's finger: pressed, it holds the button down until it is lifted; a
// double click is two taps. What the work changed reaches a page following the feed with no
// one asking for a look, and an idle display leaves nothing to run.
TEST_F(DisplayServerTest, ThePointerIsTheFingerAndTheFeedFollowsTheWorkNotAClock) {
  const uint64_t version = server.refresh();
  RawConnection page(server.port());
  page.send("GET " + client->session("api/feed?since=" + server.feed()->epoch() + "-" + std::to_string(version)) +
            " HTTP/1.1\r\nHost: " + client->host() + "\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return server.feed()->followerCount() == 1; }));

  EXPECT_EQ(client->event(R"({"type":"down","finger":1,"x":80,"y":102})").status, 202);
  ASSERT_TRUE(runUntil([&] { return screen.button->isHighlighted(); }));
  EXPECT_EQ(screen.recorder->taps, 0);
  EXPECT_EQ(client->event(R"({"type":"move","finger":1,"x":82,"y":103})").status, 202);
  EXPECT_EQ(client->event(R"({"type":"up","finger":1,"x":82,"y":103})").status, 202);
  ASSERT_TRUE(runUntil([&] { return screen.recorder->taps == 1; }));
  EXPECT_TRUE(runUntil([&] { return server.feed()->changesSince(version).find("tap 1") != std::string::npos; }))
      << "the change is published after the work that made it";

  // A double click: two presses, two taps (not three).
  for (const char* phase : {"down", "up", "down", "up"}) {
    client->event(std::string(R"({"type":")") + phase + R"(","finger":1,"x":80,"y":102})");
  }
  ASSERT_TRUE(runUntil([&] { return screen.recorder->taps == 3; }));
  EXPECT_TRUE(runUntil([] { return !TouchInjector::isBusy(); }));
  EXPECT_EQ(screen.recorder->taps, 3);
  // A cancelled press is no tap.
  client->event(R"({"type":"down","finger":7,"x":80,"y":102})");
  client->event(R"({"type":"cancel","finger":7})");
  EXPECT_TRUE(runUntil([&] { return !TouchInjector::isBusy() && !screen.button->isHighlighted(); }));
  EXPECT_EQ(screen.recorder->taps, 3);

  // Idle: nothing is scheduled (no timer looks at the screen), and nothing changes.
  EXPECT_TRUE(runUntil([] { return RunLoop::main().pendingCount() == 0; }));
  // (The last work's change is published once the loop looks before it waits.)
  RunLoop::main().runPending();
  const uint64_t settled = server.version();
  EXPECT_EQ(RunLoop::main().runPending(), 0u);
  EXPECT_EQ(server.version(), settled);
}

TEST_F(DisplayServerTest, EachRouteTakesABodyOfItsOwnSizeAndEventsNestShallowly) {
  // The client writes on after the answer came.
  signal(SIGPIPE, SIG_IGN);
  // Deep nesting is refused before it is parsed (a parser's memory grows with the depth).
  const Answer deep = client->event(std::string(100000, '['));
  EXPECT_EQ(deep.status, 400);
  EXPECT_NE(deep.body.find("nested too deep"), std::string::npos);
  EXPECT_EQ(client->event(R"({"type":"tap","x":1,"y":1,"z":[[[[1]]]]})").status, 400);
  // An event is small; a file may be large; a GET carries nothing.
  // (Refused on its head: a sender that writes on is cut off after a little, so the answer is
  // read before the body is sent.)
  RawConnection big(server.port());
  ASSERT_TRUE(big.send("POST " + client->session("api/event") + " HTTP/1.1\r\nHost: " + client->host() +
                       "\r\nX-Qimu-Token: " + client->token() +
                       "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(2 * 1024 * 1024) + "\r\n\r\n"));
  EXPECT_EQ(RawConnection::statusOf(big.answer(10)), 413);
  const Answer withBody = client->run([&](httplib::Client& http) {
    return http.Get(client->session(""), {{"Content-Length", "5"}});
  });
  EXPECT_NE(withBody.status, 200);
}

TEST(DisplayAddressStoreTest, KeepsThePortAndTokenForItsOwnerOnly) {
  ScopedTestHome home;
  DisplayAddressStore store(home.path() + "/Library/Display");
  EXPECT_FALSE(store.load());
  const std::string token(64, 'c');
  ASSERT_TRUE(store.save({40123, token}));
  struct stat info {};
  ASSERT_EQ(::stat(store.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto kept = store.load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->port, 40123);
  EXPECT_EQ(kept->token, token);

  // A file others may read holds no secret; a damaged one holds nothing.
  ::chmod(store.path().c_str(), 0644);
  EXPECT_FALSE(store.load());
  FileManager::defaultManager().writeFileAtomically(store.path(), Data{'x'});
  ::chmod(store.path().c_str(), 0600);
  EXPECT_FALSE(store.load());
}

TEST(DisplayAddressStoreTest, ARestartedDisplayServesTheSameAddress) {
  ScopedTestHome home;
  auto screen = makeDisplayTestScreen();
  std::string address;
  int port = 0;
  {
    DisplayServer first;
    ASSERT_TRUE(first.start());
    address = first.address();
    port = first.port();
  }
  DisplayServer second(DisplayServer::Options{port, address.substr(address.size() - 65, 64)});
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.address(), address);
  DisplayClient client(second);
  EXPECT_EQ(client.get(client.session("")).status, 200);
}

}  // namespace
}  // namespace qimu::testing
