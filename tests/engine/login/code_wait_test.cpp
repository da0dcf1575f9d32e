// The verification-code wait: the headless panel driven as a user would, on the main thread
// and from a background thread.
#include <gtest/gtest.h>

#include <thread>

#include "code_site_delegate.h"
#include "engine/login/bbs_user.h"
#include "engine/login/kw_asc_view.h"
#include "login_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/net/http_request.h"
#include "platform/ui/interface_files.h"

namespace qimu::testing {
namespace {

constexpr const char* kImageUrl = kCodeImageUrl;
constexpr const char* kCheckUrl = kCodeCheckUrl;

// An account whose panel requests go to the fake transport: the image, then the typed code
// as the body of a POST that the site answers "ok" for "k7m2".
class CodeUser : public CodeSiteDelegate<ScriptedUser> {
 public:
  bool KWAscViewNeedSubmit(KWAscView&) override { return true; }
};

class CodeWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpTransport::setCurrent(transport);
    transport->respond("GET", kImageUrl, FakeResponse::text("PNGDATA", 200, "image/png"));
    transport->setHandler([](const TransportRequest& r) -> std::optional<FakeResponse> {
      if (r.url.absoluteString() != kCheckUrl) return std::nullopt;
      return FakeResponse::text(stringFromData(r.body) == "k7m2" ? "ok" : "no");
    });
    user = std::make_shared<CodeUser>();
    user->initWithUser("alice", "secret");
  }
  void TearDown() override {
    if (driver) driver->invalidate();
    RunLoop::main().runPending();
    HttpTransport::setCurrent(nullptr);
  }

  // Types each code in turn into the panel once its image has arrived, and submits it.
  void typeCodes(std::vector<std::string> codes, bool cancelInstead = false) {
    auto left = std::make_shared<std::vector<std::string>>(std::move(codes));
    auto typed = std::make_shared<int>(0);
    driver = Timer::scheduled(0.01, true, [this, left, typed, cancelInstead](Timer&) {
      KWAscViewPtr panel = user->topView();
      if (!panel || !panel->imagePath() || panel->currentRequest()) return;
      if (cancelInstead) {
        panel->cancel();
        return;
      }
      // Each code goes with a fresh image.
      if (left->empty() || user->events[kKWAscViewEventGetCode] <= *typed) return;
      ++*typed;
      panel->mTextField().setText("\t" + left->front() + "\r\n");
      left->erase(left->begin());
      panel->submit();
    });
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::shared_ptr<CodeUser> user;
  std::shared_ptr<Timer> driver;
};

TEST_F(CodeWaitTest, AnAcceptedCodeIsAnsweredAfterARefusedOne) {
  user->performAddKWAscView(std::string("old"));
  KWAscViewPtr old = user->topView();
  ASSERT_TRUE(old);
  typeCodes({"zzzz", "k7m2"});
  bool cancelled = false;
  OptString code = user->CheckValideCode(&cancelled, std::string("http://bbs.example.com/t/1"),
                                         std::string("payload"));
  EXPECT_EQ(code, "k7m2");
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(user->checkVCString(), "k7m2");
  EXPECT_FALSE(user->topView());
  EXPECT_FALSE(old->hasSuperview());
  // The refused code made the panel fetch a second image by itself.
  EXPECT_EQ(user->events[kKWAscViewEventGetCode], 2);
  EXPECT_EQ(user->events[kKWAscViewEventSubmit], 2);
  auto check = transport->lastRequestTo(kCheckUrl);
  ASSERT_TRUE(check);
}

TEST_F(CodeWaitTest, TheUsersCancelEndsTheWaitWithNothing) {
  typeCodes({}, true);
  LogCapture log;
  bool cancelled = false;
  OptString code = user->CheckValideCode(&cancelled, std::string("http://bbs.example.com/t/1"),
                                         std::nullopt);
  EXPECT_FALSE(code);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(log.contains("取消认证"));
  EXPECT_FALSE(user->topView());
  EXPECT_FALSE(user->valideCodeShow());
  EXPECT_FALSE(user->checkVCString());
}

TEST_F(CodeWaitTest, WithoutAPanelTheWaitEndsAtOnce) {
  ASSERT_TRUE(InterfaceFiles::shared().unregisterFile("KWAscView"));
  LogCapture log;
  bool cancelled = false;
  OptString code = user->CheckValideCode(&cancelled, std::string("http://bbs.example.com/t/1"),
                                         std::nullopt);
  InterfaceFiles::shared().registerFile(
      "KWAscView", [] { return std::vector<ObjectPtr>{KWAscView::makeFromInterfaceFile()}; });
  EXPECT_FALSE(code);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(log.contains("取消认证"));
  EXPECT_EQ(user->events[kKWAscViewEventGetCode], 0);
}

// A stop signal while the panel waits (the wait runs inside the application's run): the wait
// ends as a cancel and the application stops.
TEST_F(CodeWaitTest, StoppingTheApplicationEndsTheWaitAsACancel) {
  bool cancelled = false, returned = false;
  OptString code = std::string("untouched");
  RunLoop::main().dispatch([&] {
    RunLoop::main().dispatch([] { RunLoop::main().stopAll(); });
    code = user->CheckValideCode(&cancelled, std::string("http://bbs.example.com/t/1"),
                                 std::nullopt);
    returned = true;
  });
  auto far = Timer::scheduled(20, false, [this](Timer&) {
    ADD_FAILURE() << "the wait went on after the stop";
    if (KWAscViewPtr panel = user->topView()) panel->cancel();
  });
  RunLoop::main().run();
  far->invalidate();
  EXPECT_TRUE(returned);
  EXPECT_FALSE(code);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(user->topView());
  EXPECT_FALSE(RunLoop::main().isStoppingAll());
}

TEST_F(CodeWaitTest, AWaitOnABackgroundThreadDrivesThePanelOnTheMainThread) {
  typeCodes({"k7m2"});
  OptString code;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    code = user->CheckValideCode(nullptr, std::string("http://bbs.example.com/t/1"), std::nullopt);
    done = true;
  });
  bool ended = RunLoop::main().runUntil([&] { return done.load(); }, 20);
  waiter.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, "k7m2");
  EXPECT_FALSE(user->topView());
}

TEST(KWAscViewTest, APanelWhoseDelegateGivesNoRequestStaysBusyUntilClosed) {
  // No image request: the panel says so and ignores every later tap.
  auto panel = KWAscView::loadPanel();
  ASSERT_TRUE(panel);
  panel->refrush();
  EXPECT_EQ(panel->statusText(), "不能获得验证信息。");
  panel->mTextField().setText(" ab\tc \n");
  EXPECT_EQ(panel->userInputMessage(), "abc");
  panel->submit();
  EXPECT_EQ(panel->statusText(), "不能获得验证信息。");
  EXPECT_FALSE(panel->isVeritySuccess());

  // No check request: likewise, and a later refresh does nothing either.
  auto second = KWAscView::loadPanel();
  ASSERT_TRUE(second);
  second->submit();  // empty field: nothing
  EXPECT_EQ(second->statusText(), "");
  second->mTextField().setText(std::string("abc"));
  second->submit();
  EXPECT_EQ(second->statusText(), "提交验证信息失败。");
  second->refrush();
  EXPECT_EQ(second->statusText(), "提交验证信息失败。");
  EXPECT_FALSE(second->loadVerityImageData(std::nullopt));
}

TEST(KWAscViewTest, AStateTextSetFromAnotherThreadIsShownOnTheMainThread) {
  auto panel = KWAscView::loadPanel();
  ASSERT_TRUE(panel);
  std::thread([panel] { panel->setStateText("获取验证信息失败，请重试。"); }).join();
  EXPECT_EQ(panel->statusText(), "");
  RunLoop::main().runPending();
  EXPECT_EQ(panel->statusText(), "获取验证信息失败，请重试。");
  EXPECT_EQ(panel->mStateLabel()->text(), "获取验证信息失败，请重试。");
}

}  // namespace
}  // namespace qimu::testing
