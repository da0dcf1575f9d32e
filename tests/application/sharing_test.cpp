// The bridge to the social sharing service: what a share request puts on the share sheet, what
// its result shows in the message strip, the delayed shares and the authorised accounts.
#include <gtest/gtest.h>

#include "application/share_account_list.h"
#include "application_test_support.h"
#include "kit/ag_message_view.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_image_object.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/ss_share_sheet.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"

namespace qimu::testing {
namespace {

class SharingTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    delegate = launch();
  }
  // Returns the content of the sheet now open. ASSERT_TRUE cannot be used in a function that
  // returns a value, so a missing sheet is recorded as a failure and an empty content is returned,
  // which spares the caller a null dereference.
  const SSPublishContent& sheet() {
    auto shown = ShareSDK::currentSheet();
    EXPECT_TRUE(shown);
    // Static because the function returns a reference, which must outlive the call.
    static const SSPublishContent none;
    return shown ? shown->content() : none;
  }
  // The text counts only while the strip has its overlay; a strip that was made earlier but is now
  // hidden gives nullopt, the same as no strip at all.
  std::optional<std::string> strip() {
    auto view = delegate->messageView();
    if (!view || !view->overlay()) return std::nullopt;
    return view->messageLabel()->text();
  }
  void post(Value object, Dictionary info = {}) {
    NotificationCenter::defaultCenter().post(kShareSDKNotification, std::move(object),
                                             std::move(info));
  }
  std::shared_ptr<BBSDelegate> delegate;
};

// The share notification: what its object and user information make of the share.
TEST_F(SharingTest, TheShareNotificationTable) {
  // The gif row needs a real file: the expected image holds these six bytes and takes its name,
  // smile.gif, from the end of the path.
  const std::string gifPath = AppHome::temporaryPath() + "/smile.gif";
  ASSERT_TRUE(writeFileAtomically(gifPath, Data{'G', 'I', 'F', '8', '9', 'a'}));
  const auto png = *UIImagePNGRepresentation(*picture());
  struct Case {
    const char* name;
    Value object;
    Dictionary info;
    SSPublishContentMediaType kind;
    std::string title, url, content;
    // Empty when the share carries no picture; the number of mail attachments expected below
    // follows from it.
    std::optional<SSPublishImage> image;
  };
  // A text object serves as both title and content. In the remote row the "content" entry does the
  // same, and the http path stays a link instead of being loaded. Without any text the default
  // title is used and the content is empty, and without a "url" entry the link is the maker's
  // site. The number 42 is neither text nor image, so the last row falls back to news made of
  // defaults.
  const Case cases[] = {
      {"text", Value("一段文字"), {}, SSPublishContentMediaType::News, "一段文字",
       BBSDelegate::kMakerSiteAddress, "一段文字", std::nullopt},
      {"image", Value(UIImageObject::withImage(*picture())), {}, SSPublishContentMediaType::Image,
       BBSDelegate::kDefaultShareTitle, BBSDelegate::kMakerSiteAddress, "",
       SSPublishImage::withData(png, "image.png", "image/png")},
      {"remote path",
       Value(),
       {{"path", Value("http://img.example.com/a.jpg")}, {"content", Value("看图")}},
       SSPublishContentMediaType::Image, "看图", BBSDelegate::kMakerSiteAddress, "看图",
       SSPublishImage::withUrl("http://img.example.com/a.jpg")},
      {"gif",
       Value(),
       {{"path", Value(gifPath)}, {"gif", Value(true)}, {"url", Value("http://bbs.example.com/")}},
       SSPublishContentMediaType::Gif, BBSDelegate::kDefaultShareTitle,
       "http://bbs.example.com/", "",
       SSPublishImage::withData(Data{'G', 'I', 'F', '8', '9', 'a'}, "smile.gif", "gif")},
      {"nothing", Value(42), {}, SSPublishContentMediaType::News, BBSDelegate::kDefaultShareTitle,
       BBSDelegate::kMakerSiteAddress, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    post(c.object, c.info);
    const SSPublishContent& content = sheet();
    EXPECT_EQ(content.mediaType, c.kind);
    EXPECT_EQ(content.title, c.title);
    EXPECT_EQ(content.url, c.url);
    EXPECT_EQ(content.shownText(), c.content);
    EXPECT_EQ(content.image, c.image);
    // Stops here if there is no mail unit, since the next lines dereference it.
    ASSERT_TRUE(content.mailUnit);
    EXPECT_EQ(content.mailUnit->subject, c.title);
    // The three picture rows expect one attachment, the text and "nothing" rows none.
    EXPECT_EQ(content.mailUnit->attachments.size(), c.image ? 1u : 0u);
    // Closes this row's sheet so that the next row is not checked against it.
    ShareSDK::currentSheet()->cancel();
  }
}

TEST_F(SharingTest, TheShortEntryMakesNewsOfContentWithALink) {
  // This overload takes no media type, so the news kind checked below is the delegate's own choice
  // for content with a link and no picture.
  delegate->shareSDKWithView(nullptr, CGRectZero, 2, std::string("标题\nhttp://bbs.example.com/1.html"),
                             std::string("http://bbs.example.com/1.html"), std::nullopt);
  const SSPublishContent& content = sheet();
  EXPECT_EQ(content.mediaType, SSPublishContentMediaType::News);
  ASSERT_TRUE(content.smsUnit);
  // The SMS text is the content, a space and the link. The content already ends with the link
  // here, so it appears twice: nothing is removed as a duplicate.
  EXPECT_EQ(content.smsUnit->content,
            "标题\nhttp://bbs.example.com/1.html http://bbs.example.com/1.html");
  ASSERT_TRUE(content.messengerUnit);
  EXPECT_EQ(content.messengerUnit->type, SSPublishContentMediaType::News);
}

TEST_F(SharingTest, TheMiddleEntryMarksMarkupAsHTMLAndTitlesItWithTheContent) {
  // The <br/> supplies both the "<" and the "/>" that make the mail HTML.
  const std::string markup = "第一行<br/>第二行";
  delegate->shareSDKWithView(nullptr, CGRectZero, 0, markup, std::nullopt, std::nullopt, false,
                             std::nullopt, SSPublishContentMediaType::Text);
  const SSPublishContent& content = sheet();
  ASSERT_TRUE(content.mailUnit);
  EXPECT_TRUE(content.mailUnit->isHTML);
  // No title was passed, so the content stands in for it, markup included.
  EXPECT_EQ(content.title, markup);
  EXPECT_EQ(content.description, markup);
  ShareSDK::currentSheet()->cancel();

  // Has a "<" but no "/>", so a plain comparison in a text is not taken for markup.
  delegate->shareSDKWithView(nullptr, CGRectZero, 0, std::string("a < b"), std::nullopt,
                             std::nullopt, false, std::nullopt, SSPublishContentMediaType::Text);
  EXPECT_FALSE(sheet().mailUnit->isHTML) << "both \"<\" and \"/>\" are needed";
}

// The result of a share in the message strip: the unit's own words on success, the error's
// text (or the failure's own words) on failure, nothing when it was cancelled.
TEST_F(SharingTest, ResultsInTheMessageStrip) {
  struct Case {
    ShareType platform;
    SSResponseState state;
    std::optional<Error> error;
    // nullopt means that no strip may be visible after the result.
    std::optional<std::string> shown;
  };
  // Copy and mail have success words of their own, and Weibo shows the general ones. A failure
  // shows its error's description if there is one; an error without a description, or no error,
  // gives the general failure text. The row whose error is described as "分享成功" expects the failure
  // text too, so a failed share is not announced with the words of a successful one. Cancel and
  // Begin show nothing.
  const Case cases[] = {
      {ShareType::Copy, SSResponseState::Success, std::nullopt, "复制成功"},
      {ShareType::Mail, SSResponseState::Success, std::nullopt, "邮件发送成功"},
      {ShareType::SinaWeibo, SSResponseState::Success, std::nullopt, "分享成功"},
      {ShareType::SinaWeibo, SSResponseState::Fail,
       Error::withDescription("ShareSDK", 5, "SinaWeibo is not connected"),
       "SinaWeibo is not connected"},
      {ShareType::QQ, SSResponseState::Fail, Error("ShareSDK", 7), "分享失败！"},
      {ShareType::QQ, SSResponseState::Fail, std::nullopt, "分享失败！"},
      {ShareType::QQ, SSResponseState::Fail, Error::withDescription("ShareSDK", 8, "分享成功"),
       "分享失败！"},
      {ShareType::QQ, SSResponseState::Cancel, std::nullopt, std::nullopt},
      {ShareType::QQ, SSResponseState::Begin, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Hides the previous row's strip and lets its fade finish. Otherwise the Cancel and Begin
    // rows, which expect nothing, would still find the older text on show.
    delegate->hideAppMessageStatusBar();
    process.clock()->advance(1);
    delegate->shareResult(c.platform, c.state, c.error);
    EXPECT_EQ(strip(), c.shown) << static_cast<int>(c.platform) << " "
                                << static_cast<int>(c.state);
  }
}

// End to end through the sheet: a copy succeeds, a mail that fails is told as a failure.
TEST_F(SharingTest, TheSheetsUnitsReportThroughTheStrip) {
  post(Value("复制这段"));
  ASSERT_TRUE(ShareSDK::currentSheet()->choose(ShareType::Copy));
  // Read without advancing the clock: the copy reports its result before choose returns.
  EXPECT_EQ(strip(), "复制成功");

  delegate->hideAppMessageStatusBar();
  process.clock()->advance(1);
  post(Value("寄出这段"));
  ASSERT_TRUE(ShareSDK::currentSheet()->choose(ShareType::Mail));
  // The composer is looked for only after its presentation has had a second to complete.
  process.clock()->advance(1);
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  composers.front()->finish(MFMailComposeResult::Failed);
  // This is the error's own description passing through the strip, as in the table's row with a
  // described error, not the general failure text.
  EXPECT_EQ(strip(), "The mail was not sent");
}

TEST_F(SharingTest, DelayedSharesWaitASecondAndNeedTitleAndContentOrAPicture) {
  delegate->delayShareSDKWithView(nullptr, CGRectZero, 0, std::string("标题"), std::nullopt,
                                  std::nullopt, std::nullopt);
  // Two seconds is well past the one-second delay, so a missing sheet means the share was refused
  // and not merely still waiting.
  process.clock()->advance(2);
  EXPECT_FALSE(ShareSDK::currentSheet()) << "a title alone is not shared";

  delegate->delayShareSDKWithView(nullptr, CGRectZero, 0, std::string("标题"),
                                  std::string("内容"), std::nullopt, std::nullopt);
  // The two steps bracket the delay: at 0.9 seconds nothing may be open, and at 0.9 + 0.2 = 1.1
  // seconds the sheet must be.
  process.clock()->advance(0.9);
  EXPECT_FALSE(ShareSDK::currentSheet());
  process.clock()->advance(0.2);
  ASSERT_TRUE(ShareSDK::currentSheet());
  EXPECT_EQ(sheet().mediaType, SSPublishContentMediaType::News);
  EXPECT_EQ(sheet().title, "标题");
  // Without this the sheet just checked could satisfy the next check for an open one.
  ShareSDK::currentSheet()->cancel();

  // A picture is enough by itself, with neither title nor content, and makes the share an image
  // instead of news.
  delegate->delayShareSDKWithView(nullptr, CGRectZero, 0, std::nullopt, std::nullopt,
                                  picture());
  process.clock()->advance(1.1);
  ASSERT_TRUE(ShareSDK::currentSheet());
  EXPECT_EQ(sheet().mediaType, SSPublishContentMediaType::Image);
}

TEST_F(SharingTest, AuthorisedAccountsKeepOneEntryPerPlatform) {
  ShareSDK::authorize(ShareType::SinaWeibo, Dictionary{{"uid", Value("1")}, {"nickname", Value("甲")}});
  // The account list is brought up to date by work queued on the main loop, so each authorisation
  // is followed by a run of the loop before the next.
  RunLoop::main().runPending();
  ShareSDK::authorize(ShareType::QQSpace, Dictionary{{"uid", Value("2")}, {"nickname", Value("乙")}});
  RunLoop::main().runPending();
  // Same platform and uid as the first authorisation but a new nickname, so the stored entry has
  // to change.
  ShareSDK::authorize(ShareType::SinaWeibo, Dictionary{{"uid", Value("1")}, {"nickname", Value("丙")}});
  RunLoop::main().runPending();
  const Array list = ShareAccountList::load();
  // Three authorisations leave two entries. The second Weibo one replaces the first in place, so
  // Weibo stays at index 0 with the name 丙 and QQSpace at index 1 with 乙.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].dictionary()->get("type").intValue(), static_cast<int>(ShareType::SinaWeibo));
  // The nickname given by the platform is stored under "username".
  EXPECT_EQ(list[0].dictionary()->get("username").stringValue(), "丙");
  EXPECT_EQ(list[0].dictionary()->get("title").stringValue(),
            ShareSDK::platformName(ShareType::SinaWeibo));
  EXPECT_EQ(list[1].dictionary()->get("username").stringValue(), "乙");
}

TEST_F(SharingTest, ACorruptAccountFileIsKeptAsideAndANewListWritten) {
  const std::string path = ShareAccountList::path();
  // These bytes are no property list, so the next authorisation finds a file it cannot read as
  // accounts.
  ASSERT_TRUE(writeFileAtomically(path, Data{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'}));
  // Has to exist before the authorisation, because the line about the kept file is logged while
  // the list is being updated.
  LogCapture logs;
  ShareSDK::authorize(ShareType::QQSpace, Dictionary{{"uid", Value("2")}, {"nickname", Value("乙")}});
  RunLoop::main().runPending();
  EXPECT_TRUE(logs.contains("kept as " + path + ".corrupt"));
  EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(path + ".corrupt"));
  const Array list = ShareAccountList::load();
  // The new list starts from nothing: it holds just the account authorised now, while the old
  // bytes stay in the file beside it.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dictionary()->get("username").stringValue(), "乙");
}

TEST_F(SharingTest, OpenedURLsGoToTheServiceOnlyWithSharingSetUp) {
  // The scheme is asked of the service rather than written out, so the URL below matches whatever
  // is registered for this platform.
  const auto scheme = ShareSDK::callbackScheme(ShareType::WeChatSession);
  ASSERT_TRUE(scheme);
  const URL url = *URL::parse(*scheme + "://oauth?code=1");
  // Goes in through the application object, as an opened URL would, so the hand-over to the
  // delegate is covered too.
  EXPECT_TRUE(UIApplication::sharedApplication()->handleOpenURL(url, "com.tencent.xin"));
  // An ordinary web address is not one of the callbacks, and the false result tells the caller
  // that nobody handled it.
  EXPECT_FALSE(UIApplication::sharedApplication()->handleOpenURL(*URL::parse("http://elsewhere/"), ""));
}

}  // namespace
}  // namespace qimu::testing
