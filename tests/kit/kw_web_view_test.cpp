// The kit's web view: gestures and pulls reported to its delegate, the pull header's texts
// and ring, paging, the script queries, the selection read back through the pasteboard, and
// the edit menu.
#include "kit/kw_web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

std::string at(CGPoint p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

class Recorder : public KWWebDelegate {
 public:
  void singleTapOnWeb(KWWebView&, CGPoint p) override { calls.push_back("single " + at(p)); }
  void doubleTapOnWeb(KWWebView&, CGPoint p) override { calls.push_back("double " + at(p)); }
  void singleTapAndHoldOnWeb(KWWebView&, CGPoint p) override { calls.push_back("hold " + at(p)); }
  void leftSwipeOnWeb(KWWebView&) override { calls.push_back("left"); }
  void rightSwipeOnWeb(KWWebView&) override { calls.push_back("right"); }
  void pullFromTop(KWWebView&) override { calls.push_back("top"); }
  void pullFromBottom(KWWebView&) override { calls.push_back("bottom"); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// The header of a JPEG picture of 32 × 16 pixels (enough for its size).
Data jpegBytes() {
  return {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20,
          0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xd9};
}
// The header of a PNG picture of 8 × 8 pixels.
Data pngBytes() {
  return {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
          0, 0, 0, 8, 0, 0, 0, 8, 8, 6, 0, 0, 0};
}

class KWWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web = KWWebView::initWithFrame(CGRectMake(0, 0, 320, 400));
    recorder = std::make_shared<Recorder>();
    web->setKwWebDelegate(recorder);
    web->scrollView().setContentSize(CGSize{320, 1000});
  }
  void TearDown() override {
    if (window) window->setHidden(true);
    window.reset();
    web.reset();
  }
  // Puts the web view on screen at the window's origin.
  void show() {
    window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(web);
  }
  // A finger on the page: from offset `from`, pulled or pushed to `to`, then let go.
  void dragPage(double from, double to) {
    UIScrollView& s = web->scrollView();
    s.setContentOffset(CGPoint{0, from});
    s.dragBegan(CGPoint{100, 300});
    s.dragMoved(CGPoint{100, 300 - (to - from)});
    ASSERT_DOUBLE_EQ(s.contentOffset().y, to);
    label = web->refreshLabel()->text().value_or("");
    s.dragEnded(CGPoint{0, 0});
    context.clock()->advance(2);
  }
  double heldStrokeEnd() {
    auto animation =
        std::dynamic_pointer_cast<CABasicAnimation>(web->shapeLayer()->animationForKey("animation"));
    if (!animation || !animation->toValue()) return -1;
    return std::get<double>(*animation->toValue());
  }
  void settle() {
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 5));
    RunLoop::main().runPending();
  }

  TestContext context;
  ScopedDeviceProfile device{DeviceProfile{}};
  std::shared_ptr<KWWebView> web;
  std::shared_ptr<Recorder> recorder;
  std::shared_ptr<UIWindow> window;
  std::string label;
};

TEST_F(KWWebViewTest, SetUpGivesTheDefaultsHeaderAndSlider) {
  EXPECT_TRUE(web->disableWebMenu());
  EXPECT_EQ(web->mSliderMeginTop(), 20);
  EXPECT_EQ(web->mSliderMeginBottom(), 60);
  EXPECT_EQ(web->innerScrollView(), &web->scrollView());
  EXPECT_EQ(web->dataDetectorTypes(), 0u);
  EXPECT_TRUE(web->allowsInlineMediaPlayback());
  EXPECT_TRUE(web->suppressesIncrementalRendering());
  // The platform's shadow pictures are hidden.
  for (const auto& v : web->scrollView().subviews()) {
    if (dynamic_cast<UIImageView*>(v.get())) {
      EXPECT_TRUE(v->isHidden());
    }
  }
  // The header sits above the page's content, in the page scroller.
  ASSERT_TRUE(web->refreshHeaderView());
  EXPECT_EQ(web->refreshHeaderView()->superview(), &web->scrollView());
  EXPECT_EQ(web->refreshHeaderView()->frame(), CGRectMake(0, -80, 320, 80));
  EXPECT_EQ(web->shapeLayer()->frame(), CGRectMake(70, 40, 30, 30));
  EXPECT_EQ(web->shapeLayer()->strokeEnd(), 0);
  EXPECT_FALSE(web->shapeLayer()->fillColor());
  // Adding the header again moves it, never doubles it.
  web->addPullView();
  size_t headers = 0;
  for (const auto& v : web->scrollView().subviews()) headers += v == web->refreshHeaderView();
  EXPECT_EQ(headers, 1u);
  // The slider's track on the left, not on screen before the page scrolls.
  ASSERT_TRUE(web->webscrollView());
  EXPECT_EQ(web->webscrollView()->frame(), CGRectMake(0, 20, 40, 320));
  EXPECT_EQ(web->webscrollView()->originalHeight(), 400);
  EXPECT_FALSE(web->webscrollView()->superview());
  EXPECT_FALSE(web->scrollView().showsVerticalScrollIndicator());
}

TEST_F(KWWebViewTest, LettingGoPastEitherEndReportsAPull) {
  // A 1,000-point page in a 400-point view: the end is at 600, a push past it by more than
  // 80 points reports; a pull of 80 points or more above the top reports.
  struct Case {
    double from, to;
    Calls expected;
    std::string label;  // what the header says at the release ("" when not pulled)
  };
  const std::vector<Case> cases = {
      {0, -80, {"top"}, "下拉重新下载文章"},  // reports, though the text still says pull
      {0, -79, {}, "下拉重新下载文章"},
      {0, -81, {"top"}, "松开重新下载文章"},
      {600, 681, {"bottom"}, ""},
      {600, 680, {}, ""},
      {300, 350, {}, ""},
  };
  for (const Case& c : cases) {
    web->refreshLabel()->setText(std::nullopt);
    dragPage(c.from, c.to);
    EXPECT_EQ(recorder->take(), c.expected) << c.from << " -> " << c.to;
    EXPECT_EQ(label, c.label) << c.from << " -> " << c.to;
    EXPECT_FALSE(web->isDragging());
  }

  // A text set replaces only its own default.
  web->setMPullUpText(std::string("松开重新下载..."));
  dragPage(0, -90);
  EXPECT_EQ(label, "松开重新下载...");
  EXPECT_EQ(recorder->take(), Calls{"top"});
  dragPage(0, -30);
  EXPECT_EQ(label, "下拉重新下载文章");
  web->setMPullDownText(std::string("下拉重新下载..."));
  dragPage(0, -30);
  EXPECT_EQ(label, "下拉重新下载...");

  // Without a delegate nothing is reported, and nothing breaks.
  web->setKwWebDelegate({});
  dragPage(0, -100);
  EXPECT_TRUE(recorder->take().empty());
}

TEST_F(KWWebViewTest, TheRingFillsWithThePullAndStopsFull) {
  dragPage(0, -40);
  EXPECT_DOUBLE_EQ(heldStrokeEnd(), 0.5);
  // Scrolling down the page (not a pull) leaves the ring as it is.
  dragPage(0, 200);
  EXPECT_DOUBLE_EQ(heldStrokeEnd(), 0.5);

  web->setDragProgress(1.5);
  auto animation =
      std::dynamic_pointer_cast<CABasicAnimation>(web->shapeLayer()->animationForKey("animation"));
  ASSERT_TRUE(animation);
  EXPECT_DOUBLE_EQ(std::get<double>(*animation->fromValue()), 0.5);
  EXPECT_DOUBLE_EQ(std::get<double>(*animation->toValue()), 1);
  EXPECT_DOUBLE_EQ(animation->duration(), 0.5 * 0.25 + 0.35);
  EXPECT_FALSE(animation->isRemovedOnCompletion());
  EXPECT_EQ(animation->fillMode(), kCAFillModeForwards);
  context.clock()->advance(1);
  // The ring shows full; its own value stays 0.
  EXPECT_DOUBLE_EQ(
      std::get<double>(*web->shapeLayer()->presentationLayer()->valueForKeyPath("strokeEnd")), 1);
  EXPECT_EQ(web->shapeLayer()->strokeEnd(), 0);

  // A negative progress changes nothing.
  web->setDragProgress(-0.2);
  EXPECT_EQ(web->shapeLayer()->animationForKey("animation").get(), animation.get());
}

TEST_F(KWWebViewTest, GesturesAreReportedWithTheirPlaces) {
  show();
  auto run = [&](auto inject) {
    inject();
    TouchInjector::runUntilIdle();
    context.clock()->advance(1);
    return recorder->take();
  };
  // The slider's track (0, 20, 40, 320) takes its taps, even while it is not shown.
  EXPECT_EQ(run([] { TouchInjector::tap({39, 200}); }), Calls{});
  EXPECT_EQ(run([] { TouchInjector::tap({40, 200}); }), Calls{"single 40,200"});
  EXPECT_EQ(run([] { TouchInjector::tap({200, 10}); }), Calls{"single 200,10"});
  // A double tap is one report, with no single tap.
  EXPECT_EQ(run([] { TouchInjector::doubleTap({200, 300}); }), Calls{"double 200,300"});
  // A right swipe from the left edge strip belongs to the screen's swipe back.
  EXPECT_EQ(run([] { TouchInjector::swipe({100, 300}, {250, 300}); }), Calls{});
  EXPECT_EQ(run([] { TouchInjector::swipe({101, 300}, {251, 300}); }), Calls{"right"});
  EXPECT_EQ(run([] { TouchInjector::swipe({300, 300}, {150, 300}); }), Calls{"left"});

  // A hold recogniser that a user attaches reports when the hold ends.
  auto hold = std::make_shared<UILongPressGestureRecognizer>();
  std::weak_ptr<KWWebView> weak = web;
  hold->addTarget(TargetAction(web, "handleLongPress:", [weak](const ObjectPtr& sender) {
    auto r = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
    if (auto w = weak.lock(); w && r) w->handleLongPress(*r);
  }));
  web->addGestureRecognizer(hold);
  EXPECT_EQ(run([] { TouchInjector::longPress({150, 250}, 1.0); }), Calls{"hold 150,250"});
}

TEST_F(KWWebViewTest, TabletsHaveNoRightSwipe) {
  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  pad.model = "iPad";
  ScopedDeviceProfile tablet{pad};
  web = KWWebView::initWithFrame(CGRectMake(0, 0, 320, 400));
  web->setKwWebDelegate(recorder);
  EXPECT_FALSE(web->rightSwipeRecognizer());
  ASSERT_TRUE(web->leftSwipeRecognizer());
  show();
  TouchInjector::swipe({150, 300}, {300, 300});
  TouchInjector::swipe({300, 300}, {150, 300});
  TouchInjector::runUntilIdle();
  context.clock()->advance(1);
  EXPECT_EQ(recorder->take(), Calls{"left"});
}

TEST_F(KWWebViewTest, PagingMovesByAScreenAndStopsAtTheEnd) {
  // View 400, default bottom margin 60: a page moves by 340, and never past 600.
  struct Case {
    double content, from, expected;
  };
  const std::vector<Case> cases = {
      {1000, 0, 340},    // far from the end
      {1000, 250, 590},
      {1000, 300, 600},  // 640 would show blank page below the end
      {1000, 590, 600},
      {1000, 600, 600},
      {400, 0, 0},  // the page fits: nothing to do
      {300, 0, 0},
  };
  for (const Case& c : cases) {
    web->scrollView().setContentSize(CGSize{320, c.content});
    web->scrollView().setContentOffset(CGPoint{0, c.from});
    web->scrollByPage();
    context.clock()->advance(1);
    EXPECT_DOUBLE_EQ(web->scrollView().contentOffset().y, c.expected)
        << c.content << " from " << c.from;
  }
  web->scrollView().setContentSize(CGSize{320, 1000});
  web->setMSliderMeginBottom(100);
  web->scrollView().setContentOffset(CGPoint{0, 0});
  web->scrollByPage();
  context.clock()->advance(1);
  EXPECT_DOUBLE_EQ(web->scrollView().contentOffset().y, 300);
  web->scrollToTop();
  context.clock()->advance(1);
  EXPECT_DOUBLE_EQ(web->scrollView().contentOffset().y, 0);
}

TEST_F(KWWebViewTest, ScriptQueriesReadThePage) {
  web->loadHTMLString("<html><head><title>第一页</title></head><body><p>正文</p></body></html>",
                      URL::parse("http://bbs.example.com/t.html"));
  settle();
  EXPECT_EQ(web->getCurrentHtmlDocumentTitle(), "第一页");
  EXPECT_NE(web->getCurrentHtmlDocument().find("<p>正文</p>"), std::string::npos);
  web->scrollView().setContentOffset(CGPoint{0, 120.7});
  EXPECT_EQ(web->windowSize(), (CGSize{320, 400}));
  EXPECT_EQ(web->scrollOffset(), (CGPoint{0, 120}));
  EXPECT_EQ(web->contentSize(), (CGSize{320, 1000}));
}

TEST_F(KWWebViewTest, ArchivesGiveTheirFirstJpegPicture) {
  auto resource = [](const std::string& type, Data bytes) {
    Dictionary d;
    d.set("WebResourceData", Value(std::move(bytes)));
    d.set("WebResourceMIMEType", Value(type));
    return Value(d);
  };
  auto archive = [](const Value& value) { return *propertyListXMLData(value); };
  const std::string text = "not a property list <plist";
  struct Case {
    std::string name;
    std::optional<Data> data;
    bool image;
  };
  Dictionary mainOnly{{"WebMainResource", resource("text/html", Data{'<', 'p', '>'})}};
  Dictionary jpegInDictionary{{"title", Value(std::string("x"))},
                              {"WebMainResource", resource("image/jpeg", jpegBytes())}};
  Dictionary jpegInList{
      {"WebMainResource", resource("text/html", Data{'<', 'p', '>'})},
      {"WebSubresources",
       Value(Array{resource("image/png", pngBytes()), resource("image/jpeg", jpegBytes())})}};
  Dictionary otherPictures{
      {"WebSubresources",
       Value(Array{resource("image/png", pngBytes()), resource("image/gif", jpegBytes())})}};
  Dictionary typeOnly{{"WebMainResource", Value(Dictionary{{"WebResourceMIMEType",
                                                            Value(std::string("image/jpeg"))}})}};
  Dictionary notAPicture{{"WebMainResource", resource("image/jpeg", Data{1, 2, 3})}};
  const std::vector<Case> cases = {
      {"no data", std::nullopt, false},
      {"not a property list", Data(text.begin(), text.end()), false},
      {"not a dictionary", archive(Value(Array{resource("image/jpeg", jpegBytes())})), false},
      {"no picture", archive(Value(mainOnly)), false},
      {"a resource", archive(Value(jpegInDictionary)), true},
      {"in a list", archive(Value(jpegInList)), true},
      {"only PNG and GIF", archive(Value(otherPictures)), false},
      {"no data key", archive(Value(typeOnly)), false},
      {"bytes that are no picture", archive(Value(notAPicture)), false},
  };
  for (const Case& c : cases) {
    auto image = web->unArchive(c.data);
    EXPECT_EQ(image.has_value(), c.image) << c.name;
    if (image) {
      EXPECT_EQ(image->size(), (CGSize{32, 16})) << c.name;
    }
  }
}

TEST_F(KWWebViewTest, TheSelectionIsReadFromThePageOrThroughThePasteboard) {
  auto picture = [](const std::string& type, Data bytes) {
    FakeResponse r;
    r.headers = {{"Content-Type", type}};
    r.body = std::move(bytes);
    return r;
  };
  context.transport()->respond("GET", "http://bbs.example.com/p/a.jpg",
                               picture("image/jpeg", jpegBytes()));
  context.transport()->respond("GET", "http://bbs.example.com/p/b.png",
                               picture("image/png", pngBytes()));
  web->loadHTMLString(
      "<html><body><p id='t'>选中的文字</p><img id='a' src='/p/a.jpg'><img id='b' "
      "src='/p/b.png'></body></html>",
      URL::parse("http://bbs.example.com/t.html"));
  settle();
  UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
  pasteboard.setString(std::string("earlier"));

  // A selection the page reports is answered as it is; the pasteboard is left alone.
  web->setSelectedText("选中的文字");
  EXPECT_EQ(web->getCurrentHtmlSelectedString(), "选中的文字");
  EXPECT_EQ(pasteboard.string(), "earlier");

  // Nothing selected: nothing to copy, and the pasteboard's old text is not the selection.
  web->setSelectedText("");
  EXPECT_EQ(web->getCurrentHtmlSelectedString(), std::nullopt);
  EXPECT_EQ(web->getCurrentHtmlSelectedImage(), std::nullopt);
  EXPECT_EQ(pasteboard.string(), "earlier");

  // Only pictures selected: the page reports no text, so the copy command runs and the
  // pasteboard keeps what it copied.
  web->selectElements("//img");
  EXPECT_EQ(web->getCurrentHtmlSelectedString(), "");
  EXPECT_NE(pasteboard.string(), "earlier");
  auto image = web->getCurrentHtmlSelectedImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format(), ImageFormat::JPEG);
  EXPECT_EQ(image->size(), (CGSize{32, 16}));

  // A PNG alone gives no picture.
  web->selectElements("//img[@id='b']");
  EXPECT_EQ(web->getCurrentHtmlSelectedImage(), std::nullopt);
}

TEST_F(KWWebViewTest, TheEditMenuIsRefusedUntilSwitchedBack) {
  web->setSelectedText("文字");
  const auto app = UIApplication::sharedApplication();
  for (const char* action : {"cut:", "copy:", "paste:", "select:", "selectAll:", "delete:"}) {
    EXPECT_FALSE(web->canPerformAction(action, app)) << action;
  }
  web->setDisableWebMenu(false);
  EXPECT_TRUE(web->canPerformAction("copy:", app));
  EXPECT_EQ(web->canPerformAction("paste:", app), web->UIWebView::canPerformAction("paste:", app));
  web->setSelectedText("");
  EXPECT_FALSE(web->canPerformAction("copy:", app));  // the platform's answer: nothing to copy
}

}  // namespace
}  // namespace qimu
