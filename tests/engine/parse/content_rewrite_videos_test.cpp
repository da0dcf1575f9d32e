// Video rewriting: a playable video element before every embed that yields a stream address,
// built from the embed's own address or looked up from the video site (a fake transport).
#include <string>

#include "content_rewrite_test_support.h"
#include "engine/parse/bbs_video_rewriter.h"
#include "engine/parse/youtube_embed.h"
#include "platform/foundation/log.h"

namespace qimu::testing {
namespace {

// Feeds embeds of several video sites to the video rewriting and reads back the video elements it
// inserts. A test that expects a look-up registers the reply with answer() on the current fake
// transport, then parses the post with content() and calls handleVideoNode, which edits the tree
// in place. content() has to come first because it also sets parser_. videoSources() and
// tagBefore() then show which addresses were found and where the videos went. The Youku address
// functions and the YouTube replacement, which works on text, are called directly.
class VideoRewriteTest : public ContentRewriteTest {
 protected:
  // The src of every video element, in document order.
  std::vector<std::string> videoSources(const HTMLNode& node) {
    std::vector<std::string> sources;
    for (const HTMLNode& video : all(node, "//video")) {
      // A video without its own "src" is recorded as "", so it still counts in the comparison
      // instead of being skipped.
      sources.push_back(video.getAttributeNamed("src").value_or(""));
    }
    return sources;
  }
  // The element before the first node the query selects.
  std::string tagBefore(const HTMLNode& node, const std::string& query) {
    std::optional<HTMLNode> target = node.nodeForXPath(query);
    // The parentheses keep this answer apart from a tag name; a missing target and a target
    // without a previous sibling both give it.
    if (!target) return "(none)";
    std::optional<HTMLNode> before = target->previousSibling();
    return before ? before->tagName() : "(none)";
  }
  // The reply is labelled as JSON whatever the body is; the PPS answers, for example, are bare
  // addresses.
  void answer(const std::string& url, const std::string& body, int status = 200) {
    transport_->respond("GET", url, FakeResponse::text(body, status, "application/json"));
  }
};

TEST_F(VideoRewriteTest, JWPlayerScriptGetsVideoWithMp4Source) {
  HTMLNode node = content(
      R"~(<div id="p"></div><script>jwplayer("p").setup({file:"http://v.example.com/clip/a.mp4",width:600});</script>)~");
  handleVideoNode(*parser_, node);
  std::vector<HTMLNode> videos = all(node, "//video");
  ASSERT_EQ(videos.size(), 1u);
  // The address belongs to the child source element, so the video itself must carry no attributes.
  EXPECT_TRUE(videos[0].allAttributeInfo().size() == 0u);
  std::vector<HTMLNode> sources = all(node, "//video/source");
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].getAttributeNamed("src").value_or(""), "http://v.example.com/clip/a.mp4");
  EXPECT_EQ(sources[0].getAttributeNamed("type").value_or(""), "video/mp4");
  EXPECT_EQ(tagBefore(node, "//script"), "video");
}

TEST_F(VideoRewriteTest, PlainMp4ReadsSrcOnlyAndSkipsVideoElements) {
  HTMLNode node = content(
      R"~(<embed src="http://v.example.com/clip/river.mp4" type="x"></embed>)~"
      R"~(<embed src="HTTPS://v.example.com/clip/sea.mp4"></embed>)~"
      // The selection itself is case-sensitive: ".MP4" is not picked.
      R"~(<embed src="http://v.example.com/clip/caps.MP4"></embed>)~"
      R"~(<a href="http://v.example.com/clip/only-href.mp4">link</a>)~"
      R"~(<video src="http://v.example.com/clip/lake.mp4"></video>)~"
      R"~(<video><source src="http://v.example.com/clip/pond.mp4"></video>)~");
  handleVideoNode(*parser_, node);
  // river and sea each get a new video with the address copied as written, "HTTPS" included. lake
  // is the post's own video, listed once because it gets no second one, and the last video yields
  // "" because its address is on its source child.
  EXPECT_EQ(videoSources(node),
            (std::vector<std::string>{"http://v.example.com/clip/river.mp4",
                                      "HTTPS://v.example.com/clip/sea.mp4",
                                      "http://v.example.com/clip/lake.mp4", ""}));
  // The caps.MP4 embed is still the link's direct neighbour, so an "href" ending in .mp4 does not
  // bring a video.
  EXPECT_EQ(tagBefore(node, "//a"), "embed") << node.XMLString();
}

struct YoukuCase {
  const char* url;
  const char* id;  // "" = no id
};

// The id is the path part after "sid/", the text between "id_" and ".html", or the "VideoIDS"
// parameter up to the next "&": "VideoIDS=XABC123&autoplay=1" gives XABC123.
TEST_F(VideoRewriteTest, YoukuIdsFromEveryAddressForm) {
  const YoukuCase cases[] = {
      {"http://player.youku.example.com/player.php/sid/XMTIzNDU2/v.swf", "XMTIzNDU2"},
      {"http://v.youku.example.com/v_show/id_XNDU2Nzg5.html", "XNDU2Nzg5"},
      {"http://static.youku.example.com/loader.swf?VideoIDS=XABC123&autoplay=1", "XABC123"},
      {"http://static.youku.example.com/loader.swf?nothing=1", ""},
  };
  for (const YoukuCase& c : cases) {
    // A new capture for each address keeps one case's log lines out of the next case's check.
    LogCapture log;
    std::optional<std::string> id = UK_VideoIDSFromURL(c.url);
    EXPECT_EQ(id.value_or(""), c.id) << c.url;
    // The failure line must appear exactly when no id was found, so a success that logs it fails
    // too.
    EXPECT_EQ(log.contains(std::string("UK_VideoIDS Failed!, ") + c.url), std::string(c.id).empty());
  }
  EXPECT_EQ(UK_GetRealM3U8URLFromURL(cases[0].url).value_or(""),
            "http://pl.youku.example.com/player/getRealM3U8/vid/XMTIzNDU2/type/video.m3u8");
  EXPECT_FALSE(UK_GetRealM3U8URLFromURL(cases[3].url));
}

TEST_F(VideoRewriteTest, YoukuEmbedAndObjectParameterNeedNoLookUp) {
  HTMLNode node = content(
      R"~(<embed class="video" src="http://player.youku.example.com/player.php/sid/XAAA/v.swf">)~"
      R"~(<object><param name="src" value="http://v.youku.example.com/v_show/id_XBBB.html"></object>)~");
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node),
            (std::vector<std::string>{
                "http://pl.youku.example.com/player/getRealM3U8/vid/XAAA/type/video.m3u8",
                "http://pl.youku.example.com/player/getRealM3U8/vid/XBBB/type/video.m3u8"}));
  // The stream address is built from the id alone, so nothing may be requested.
  EXPECT_EQ(transport_->requestCount(), 0u);
}

// The id runs from the underscore to ".swf" whatever stands before it: v_OTk5.swf gives OTk5 and
// deux_Nzc3.swf gives Nzc3.
TEST_F(VideoRewriteTest, FiftySixBuildsFromTheSwfName) {
  HTMLNode node = content(
      R"~(<embed class="video" src="http://www.56.example.com/v_OTk5.swf">)~"
      R"~(<embed src="http://player.56.example.com/cpm_ODg4.swf">)~"
      R"~(<embed src="http://player.56.example.com/deux_Nzc3.swf">)~");
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node),
            (std::vector<std::string>{
                "http://vxml.56.example.com/m3u8/OTk5/?src=site&callback=",
                "http://vxml.56.example.com/m3u8/ODg4/?src=site&callback=",
                "http://vxml.56.example.com/m3u8/Nzc3/?src=site&callback="}));
}

// Two steps lead to the stream: xuid=abc123 in the embed becomes playlistid=abc123 in the look-up,
// and the reply's vid, a JSON number, becomes ipad778899.m3u8.
TEST_F(VideoRewriteTest, SohuLooksUpTheVideoId) {
  answer("http://hot.vrs.sohu.example.com/pl/videolist?playlistid=abc123&order=0&encoding=utf-8",
         R"~({"vid":778899,"title":"x"})~");
  HTMLNode node =
      content(R"~(<embed class="video" src="http://share.vrs.sohu.example.com/my/v.swf&amp;xuid=abc123&amp;topBar=1">)~");
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node),
            (std::vector<std::string>{"http://hot.vrs.sohu.example.com/ipad778899.m3u8"}));
  // Stops the test here if no request was made, since the next line reads the first one.
  ASSERT_EQ(transport_->requestCount(), 1u);
  TransportRequest sent = transport_->requests()[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_DOUBLE_EQ(sent.timeoutSeconds, 5);
  // The look-up goes to a video site, so it must carry no Cookie header.
  EXPECT_FALSE(headerValue(sent.headers, "Cookie"));
}

// Each result gives a video when its picUrl holds three numeric path parts in a row. The second
// result has no digits and the third no picUrl, so both are skipped; in the fourth the leading "a"
// is passed over and 111/222/333 is used.
TEST_F(VideoRewriteTest, TudouInsertsOneVideoPerResultBeforeTheEmbed) {
  answer("http://api.tudou.example.com/v3/gw?method=item.info.get&appKey=qimuk&format=json&itemCodes=tdAB12",
         R"~({"multiResult":{"results":[
              {"picUrl":"http://p.tudou.example.com/123/456/789/p.jpg"},
              {"picUrl":"no digits here"},
              {"title":"no picture"},
              {"picUrl":"http://p.tudou.example.com/a/111/222/333/q.jpg"},
              {"picUrl":"http://p.tudou.example.com/444/555/666/r.jpg"}]}})~");
  HTMLNode node = content(R"~(<embed class="video" src="http://www.tudou.example.com/v/tdAB12/&amp;rpid=1/v.swf">)~");
  handleVideoNode(*parser_, node);
  // The videos keep the order of the results, although each is inserted before the same embed.
  EXPECT_EQ(videoSources(node),
            (std::vector<std::string>{"http://vr.tudou.example.com/123/456/789/3.m3u8",
                                      "http://vr.tudou.example.com/111/222/333/3.m3u8",
                                      "http://vr.tudou.example.com/444/555/666/3.m3u8"}));
  EXPECT_EQ(tagBefore(node, "//embed"), "video");
}

TEST_F(VideoRewriteTest, PpsAnswersInEachForm) {
  // The embed carries ABCDEFGH but the look-up asks for ABCDEF, without the last two characters.
  const std::string lookUp = "http://dp.pps.example.com/get_play_url_cdn.php?sid=ABCDEF&flash_type=1";
  const std::string embed = R"~(<embed class="video" src="http://player.pps.example.com/sid/ABCDEFGH/v.swf">)~";
  const std::string info = "http://info.pps.example.com/play?id=7";
  struct Case {
    const char* name;
    std::string answer;
    // Reply of the second address, which is asked when the first reply is an info address.
    std::string infoAnswer;  // "" = no second look-up
    std::vector<std::string> videos;
    bool logged;
  };
  // A .pfv address becomes .mp4 and keeps its query. An info address leads to a second look-up
  // whose "dm" and "m3u8Location" are joined: ".../base/" and "v/1.m3u8" give ".../base/v/1.m3u8".
  // Any other http address is used as it stands and logged, and a reply that is no address gives
  // neither a video nor a log line.
  const Case cases[] = {
      {"pfv", "http://cdn.pps.example.com/a.pfv?x=1", "", {"http://cdn.pps.example.com/a.mp4?x=1"}, false},
      {"info", info, R"~({"dm":"http://media.pps.example.com/base/","tkl":[{"vs":[{"m3u8Location":"v/1.m3u8"}]}]})~",
       {"http://media.pps.example.com/base/v/1.m3u8"}, false},
      {"info_missing_parts", info, R"~({"dm":"http://media.pps.example.com/base/","tkl":[]})~", {}, false},
      {"unknown", "http://other.example.com/stream", "", {"http://other.example.com/stream"}, true},
      {"no_http", "error", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a fresh transport, so a reply registered for an earlier case cannot
    // answer this one. It has to be made current again, because SetUp installed the previous one.
    transport_ = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport_);
    answer(lookUp, c.answer);
    if (!c.infoAnswer.empty()) answer(info, c.infoAnswer);
    LogCapture log;
    HTMLNode node = content(embed);
    handleVideoNode(*parser_, node);
    EXPECT_EQ(videoSources(node), c.videos);
    EXPECT_EQ(log.contains("PPS UNDEFINE URL: " + c.answer), c.logged);
  }
}

TEST_F(VideoRewriteTest, Ku6TakesTheFileAddressOrLogsStatus406) {
  answer("http://v.ku6.example.com/fetchVideo4Player/K_good..html",
         R"~({"data":{"f":"http://f.ku6.example.com/g.f4v"},"status":200})~");
  // The refusal differs in its types as well: "status" is a string here and a number above, and
  // "data" is a message instead of an object.
  answer("http://v.ku6.example.com/fetchVideo4Player/K_gone..html",
         R"~({"data":"video removed","status":"406"})~");
  HTMLNode node = content(R"~(<embed class="video" src="http://player.ku6.example.com/refer/K_good../v.swf">)~"
                          R"~(<embed src="http://player.ku6.example.com/layer/K_gone../v.swf">)~");
  // The capture has to exist before the rewriting runs, or the message would be missed.
  LogCapture log;
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node), (std::vector<std::string>{"http://f.ku6.example.com/g.f4v"}));
  EXPECT_TRUE(log.contains("video removed"));
}

TEST_F(VideoRewriteTest, AConfiguredHostWithQuotesSelectsOnlyItsOwnEmbeds) {
  // Both quote characters in the host: the query must still match it literally, neither
  // breaking the query nor selecting every embed of the post.
  VideoSiteConfig quoted = videoSiteConfig();
  // An XPath 1.0 string literal has no escape for its own quote character, so a host with both
  // kinds cannot be written as a single literal.
  quoted.ku6Domain = "player.k'u\"6.example.com";
  ScopedVideoSiteConfig scoped(quoted);
  answer("http://v.ku6.example.com/fetchVideo4Player/K_good..html",
         R"~({"data":{"f":"http://f.ku6.example.com/g.f4v"},"status":200})~");
  // Both embeds have the same path form, so the host alone keeps the second one out.
  HTMLNode node = content(R"~(<embed src="http://player.k'u&quot;6.example.com/refer/K_good../v.swf">)~"
                          R"~(<embed src="http://other.example.com/refer/K_other../v.swf">)~");
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node), (std::vector<std::string>{"http://f.ku6.example.com/g.f4v"}));
  EXPECT_EQ(transport_->requestCount(), 1u);
}

// The reply is JSON wrapped in an assignment, so "QZOutputJson=" and the closing ";" have to come
// off before it can be parsed. The vid ends at the "&" that follows it.
TEST_F(VideoRewriteTest, TencentReadsTheWrappedJson) {
  answer("http://vv.video.qq.example.com/geturl?vid=q1w2e3&otype=json&platform=1&ran=",
         R"~(QZOutputJson={"vd":{"vi":{"url":"http://stream.qq.example.com/q.mp4"}}};)~");
  HTMLNode node = content(R"~(<embed class="video" src="http://v.qq.example.com/player.swf?vid=q1w2e3&amp;auto=0">)~");
  handleVideoNode(*parser_, node);
  EXPECT_EQ(videoSources(node), (std::vector<std::string>{"http://stream.qq.example.com/q.mp4"}));
}

TEST_F(VideoRewriteTest, FailedOrOddLookUpsLeaveTheEmbedAlone) {
  const std::string sohu =
      "http://hot.vrs.sohu.example.com/pl/videolist?playlistid=abc&order=0&encoding=utf-8";
  // In order: an error status, text that is not JSON, JSON with an array at the top, an empty vid,
  // a transport failure, and bytes that are not valid UTF-8.
  const FakeResponse answers[] = {
      FakeResponse::text("server error", 500),
      FakeResponse::text("not json at all"),
      FakeResponse::text(R"~(["vid"])~"),
      FakeResponse::text(R"~({"vid":""})~"),
      FakeResponse::failure(Error("HTTPRequestErrorDomain", 1)),
      FakeResponse::text("\xff\xfe{}"),
  };
  for (const FakeResponse& response : answers) {
    transport_->respond("GET", sohu, response);
    // A new tree for each reply, so a video left by one case cannot show up in the next.
    HTMLNode node = content(R"~(<embed class="video" src="http://share.vrs.sohu.example.com/v.swf&amp;xuid=abc">)~");
    handleVideoNode(*parser_, node);
    EXPECT_TRUE(all(node, "//video").empty()) << node.XMLString();
  }
}

TEST_F(VideoRewriteTest, LookUpsCanBeSwitchedOff) {
  VideoSiteConfig off;
  off.lookupsEnabled = false;
  ScopedVideoSiteConfig scoped(off);
  HTMLNode node = content(
      R"~(<embed class="video" src="http://share.vrs.sohu.example.com/v.swf&amp;xuid=abc">)~"
      R"~(<embed class="video" src="http://player.youku.example.com/player.php/sid/XAAA/v.swf">)~");
  handleVideoNode(*parser_, node);
  // The Sohu embed cannot get an address without asking, so it stays without a video.
  EXPECT_EQ(transport_->requestCount(), 0u);
  // Addresses that need no look-up still get their video.
  EXPECT_EQ(videoSources(node).size(), 1u);
}

TEST_F(VideoRewriteTest, YouTubeObjectsBecomeEmbedFrames) {
  // The tag is in upper case, the closing tag has a space before ">", and the id is followed by a
  // quote; the id ends there, so AbC_12'x gives AbC_12.
  const std::string html =
      R"~(<p>前</p><OBJECT width="425"><param name="movie" value="x"><embed src="http://www.youtube.example.com/v/AbC_12'x" /></object ><p>后</p>)~";
  // The whole object goes, with its param, embed and width, while the paragraphs around it stay as
  // they were.
  EXPECT_EQ(extendYouTubeSupportInHtml(html),
            R"~(<p>前</p><iframe src="http://www.youtube.example.com/embed/AbC_12" frameborder="0" allowfullscreen></iframe><p>后</p>)~");
  EXPECT_EQ(extendYouTubeSupportInHtml("<p>no object</p>"), "<p>no object</p>");
}

}  // namespace
}  // namespace qimu::testing
