#pragma once
// A reader pushed in a window on a fake network, with a scripted parser and doubles of the
// screens it opens by class name (reply and report editors, member page, login, settings): the
// tests of its command links and gestures drive it through its web view.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/app/settings_login_bridge.h"
#include "engine/parse/bbs_content_parser.h"
#include "kit/base_modal_view_controller.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "reader/inside_web_view_controller.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/reader_test_helpers.h"
#include "reader/thread_view_controller.h"
#include "reader/yr_photo.h"
#include "reader/yr_photo_browser.h"
#include "support/settle_main_loop.h"

namespace qimu::reader_test {

inline constexpr char kThread[] = "http://bbs.example.com/abcd/10010001.html";

inline std::string pageURL(int page) { return threadPageURL(kThread, page); }

// One page as the scripted parser answers it: the starter's post and replies by "网友2",
// "网友3" ... (user ids 102, 103 ...), page links that can reach any page.
struct ScriptedPage {
  int current = 1;
  int total = 3;
  int replies = 3;
  // The body of the starter's post.
  std::string ownerHtml = "<p>正文</p>";
};

inline std::map<std::string, ScriptedPage>& scriptedPages() {
  static std::map<std::string, ScriptedPage> pages;
  return pages;
}

// Reads its page from the scripted pages (the body is the key). The site's threads are under
// "http://bbs.example.com/abcd/"; smilies under "/smiles/".
class ScriptedParser : public BBSContentParser {
 public:
  std::string className() const override { return "ScriptedParser"; }
  bool initWithGBKData(const Data& data) override {
    auto found = scriptedPages().find(std::string(data.begin(), data.end()));
    if (found == scriptedPages().end()) return false;
    page_ = found->second;
    return true;
  }
  std::shared_ptr<BBSPost> getOwner() override {
    auto post = BBSPost::create();
    post->rpUserName = "楼主";
    post->rpUserID = "1";
    post->rpUserAccount = "starter";
    post->mContentString = page_.ownerHtml;
    return post;
  }
  std::optional<PostList> getAllPost() override {
    PostList list;
    for (int i = 2; i < page_.replies + 2; ++i) {
      auto post = BBSPost::create();
      post->rpUserName = "网友" + std::to_string(i);
      post->rpUserID = std::to_string(100 + i);
      post->rpUserAccount = "account" + std::to_string(i);
      post->rpUserVCardImageUrl = "http://img.example.com/face" + std::to_string(i) + ".jpg";
      post->mContentString = "<p>回复" + std::to_string(i) + "</p>";
      list.push_back(post);
    }
    return list;
  }
  std::shared_ptr<BBSLink> getLinkInfo() override {
    auto link = std::make_shared<AnyPageLink>(kThread);
    link->currentPage = page_.current;
    link->totalPage = page_.total;
    return link;
  }
  OptString getPostsTitleAndPostsReplyInfo(uint64_t*, uint64_t*) override { return "山路"; }
  bool isInnerItem(OptText link) override {
    return link && link->find("http://bbs.example.com/abcd/") == 0;
  }
  bool isEmotionPhoto(std::string_view address) const override {
    return address.find("/smiles/") != std::string_view::npos;
  }

 private:
  ScriptedPage page_;
};

class TestReader : public ThreadViewController {
 public:
  std::string parserClass() override { return "ScriptedParser"; }
  std::string className() const override { return "TestReader"; }
};

// ---- Doubles of the screens the reader opens ----

class ReplyEditorDouble : public BaseModalViewController, public ReplyTextEditing {
 public:
  std::string className() const override { return "ReplyTextViewController"; }
  void setDelegate(std::weak_ptr<ReplyTextThreadProtocal> d) override { delegate = std::move(d); }
  void setBbsItem(BBSItemPtr i) override { item = std::move(i); }
  void setInitContent(std::optional<std::string> c) override {
    content = std::move(c);
    contentSet = true;
  }
  std::weak_ptr<ReplyTextThreadProtocal> delegate;
  BBSItemPtr item;
  std::optional<std::string> content;
  bool contentSet = false;
};

class ReportEditorDouble : public BaseModalViewController, public ReportThreadEditing {
 public:
  std::string className() const override { return "ReportThreadViewController"; }
  void setReportDelegate(std::weak_ptr<ReportThreadProtocol> d) override {
    delegate = std::move(d);
  }
  void setReportPoster(std::shared_ptr<BBSPost> p) override { post = std::move(p); }
  std::weak_ptr<ReportThreadProtocol> delegate;
  std::shared_ptr<BBSPost> post;
};

class MemberPageDouble : public BaseModalViewController, public AuthorPageShowing {
 public:
  std::string className() const override { return "UserAccountViewController"; }
  void setAuthor(std::shared_ptr<BBSAuthor> a) override { author = std::move(a); }
  std::shared_ptr<BBSAuthor> author;
};

class PlainScreenDouble : public BaseModalViewController {
 public:
  explicit PlainScreenDouble(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// A login session with one cookie.
class LoggedInBridge : public SettingsLoginBridge {
 public:
  bool isLogined() const override { return true; }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const override {
    return std::vector<HttpCookie>{
        *HttpCookie::fromProperties(Dictionary{{kHTTPCookieName, Value("sid")},
                                               {kHTTPCookieValue, Value("s1")},
                                               {kHTTPCookieDomain, Value(".example.com")},
                                               {kHTTPCookiePath, Value("/")}})};
  }
};

class ReaderScreenTest : public ::testing::Test {
 public:
  void SetUp() override {
    scriptedPages().clear();
    registerClasses();
    URLOpener::installIntoApplication();
    for (int page = 1; page <= 3; ++page) serve(page, ScriptedPage{.current = page});
    messageToken_ = NotificationCenter::defaultCenter().addObserver(
        "APP_STATUES_BAR_MESSAGENOTIFICATION", nullptr, [this](const Notification& note) {
          if (const std::string* text = note.object.string()) messages.push_back(*text);
        });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(messageToken_);
    closeReader();
    scriptedPages().clear();
  }
  // Lets the reader, its stack and its window go.
  void closeReader() {
    // No picture load of an open picture browser may outlive the test's context.
    if (auto browser =
            reader ? std::dynamic_pointer_cast<YRPhotoBrowser>(reader->presentedViewController())
                   : nullptr) {
      RunLoop::main().runUntil(
          [&] {
            for (const auto& photo : browser->photos()) {
              if (photo->workingInBackground()) return false;
            }
            return true;
          },
          10);
    }
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
  }

  void registerClasses() {
    ClassRegistry& registry = ClassRegistry::shared();
    registry.registerClass<ScriptedParser>("ScriptedParser", "BBSContentParser");
    registry.registerClass<TestReader>("TestReader", "ThreadViewController");
    registry.registerClass<ReplyEditorDouble>("ReplyTextViewController", "UIViewController");
    registry.registerClass<ReportEditorDouble>("ReportThreadViewController", "UIViewController");
    registry.registerClass<MemberPageDouble>("UserAccountViewController", "UIViewController");
    for (const char* name : {"AddUserViewController", "SettingViewController"}) {
      registry.registerClass(name, "UIViewController", [name] {
        return ObjectPtr(std::make_shared<PlainScreenDouble>(name));
      });
    }
  }

  // Page n answers with the scripted page (at `url` when given).
  void serve(int page, ScriptedPage scripted, const std::string& url = "") {
    const std::string body =
        "page-" + std::to_string(page) + "-" + std::to_string(scriptedPages().size());
    scriptedPages()[body] = scripted;
    fake()->respond("GET", url.empty() ? pageURL(page) : url, FakeResponse::text(body));
  }
  std::shared_ptr<FakeTransport> fake() { return context->transport(); }

  void settle(double seconds) { settleMainLoop(*context->clock(), seconds); }

  // Pushes a reader of the thread and lets it open page 1.
  void open() {
    auto opened = std::make_shared<TestReader>();
    opened->setMBBSItem(threadItem());
    show(opened);
  }
  // Pushes `shown` as the reader in a key window and lets it load for a second.
  void show(std::shared_ptr<TestReader> shown) {
    reader = std::move(shown);
    pushInKeyWindow(reader, navigation, window);
    settle(1);
  }
  // An item of the thread.
  static BBSItemPtr threadItem() {
    auto item = BBSItem::create();
    item->urlString = kThread;
    return item;
  }
  void logIn() { Settings::setLoginBridge(std::make_shared<LoggedInBridge>()); }

  // The thread's pages requested, in order.
  std::vector<std::string> requested() {
    std::vector<std::string> urls;
    for (const auto& request : fake()->requests()) {
      if (request.url.host() == "bbs.example.com") urls.push_back(request.url.absoluteString());
    }
    return urls;
  }
  // The screen the reader presents, as T (null when none or another).
  template <class T>
  std::shared_ptr<T> presented() {
    return std::dynamic_pointer_cast<T>(reader->presentedViewController());
  }
  // The screen on top of the navigation stack, as T.
  template <class T>
  std::shared_ptr<T> pushed() {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<TestReader> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::vector<std::string> messages;

 private:
  ObserverToken messageToken_{};
};

}  // namespace qimu::reader_test
