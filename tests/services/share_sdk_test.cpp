// The social sharing service: registration, platform connections, account updates, the share
// sheet's units and their results, and the open-URL hand-off.
#include "platform/services/share_sdk.h"

#include "platform/services/composer_form_view.h"
#include "platform/services/ss_share_sheet.h"
#include "platform/services/ss_share_sheet_view.h"
#include "platform/ui/progress_overlay_view.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_text_view.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/ui_pasteboard.h"
#include "services_test_support.h"

namespace qimu::test {
namespace {

// One call of the share handler, in a form that lets whole sequences be compared with ==. The
// error is reduced to its text, so no error and an error with an empty description look the same
// here.
struct Result {
  ShareType platform;
  SSResponseState state;
  std::string error;
  bool end;
  bool operator==(const Result&) const = default;
};

// GoogleTest prints a Result with this when a comparison fails. It has to stay in the same
// namespace as Result to be found.
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << ShareSDK::platformName(r.platform) << " " << static_cast<int>(r.state) << " '"
             << r.error << "' " << r.end;
}

// Tests connect the platforms, open a sheet with open(), act on the sheet or its composer, and
// compare results_ with the calls they expect in order.
class ShareSDKTest : public ServicesTest {
 protected:
  // Connects four platforms with made-up keys. QQ is left out, and the tests use it as the
  // platform that is not connected. The keys are repeated in the addresses of the open-URL test,
  // so changing one here means changing it there.
  void connectAll() {
    // Registration has to come first: a platform connected before it stays unconnected, as the
    // account test shows.
    ShareSDK::registerApp("0123456789ab");
    ShareSDK::connectPlatform(ShareType::SinaWeibo,
                              Dictionary{{"appKey", "1234567890"}, {"appSecret", "s"},
                                         {"redirectUri", "http://127.0.0.1/"}});
    ShareSDK::connectPlatform(ShareType::TencentWeibo,
                              Dictionary{{"appKey", "123456789"}, {"appSecret", "s"}});
    // This appId is the number in the tencent100000001 scheme; the appKey plays no part in it.
    ShareSDK::connectPlatform(ShareType::QQSpace,
                              Dictionary{{"appId", "100000001"}, {"appKey", "k"}});
    ShareSDK::connectPlatform(ShareType::WeChatSession,
                              Dictionary{{"appId", "wx0123456789abcdef"}});
  }

  // Content with its own mail and message units. The general text, the mail body and the message
  // text all differ, so a test can tell which of them a unit used.
  static SSPublishContent newsContent() {
    SSPublishContent content;
    content.content = "a thread";
    content.defaultContent = "a thread";
    content.title = "title";
    content.url = "http://127.0.0.1/t/1";
    content.mediaType = SSPublishContentMediaType::News;
    content.image = SSPublishImage::withData(Data{1, 2, 3}, "image.png", "image/png");
    // The true marks the body as HTML, which the composer reports back through isHTML.
    content.addMailUnit(SSMailUnit{"title", "<p>a thread</p>", true,
                                   {SSPublishImage::withData(Data{1, 2, 3}, "image.png",
                                                             "image/png")}});
    // This text carries the link, while the general content keeps it in url. The copy test
    // therefore finds "a thread" and the address apart, and the message composer shows them
    // together.
    content.addSMSUnit(SSSMSUnit{"a thread http://127.0.0.1/t/1", "title", {}});
    return content;
  }

  // Opens a sheet whose answers go to results_. The empty platform list gives the default offer,
  // which has Copy and SinaWeibo but not QQ. The result is null while no app is registered. The
  // handler holds a pointer to the fixture, so it must not be called after the test ends.
  std::shared_ptr<SSShareSheet> open(SSPublishContent content = newsContent()) {
    return ShareSDK::showShareActionSheet(
        std::move(content), {},
        [this](ShareType platform, SSResponseState state, const std::optional<Error>& error,
               bool end) {
          results_.push_back({platform, state, error ? error->localizedDescription() : "", end});
        });
  }

  // Calls of the share handler in order of arrival. Tests that share more than once clear it in
  // between, so that each comparison covers one share.
  std::vector<Result> results_;
};

TEST_F(ShareSDKTest, AccountUpdatesArriveOnTheMainLoopForConnectedPlatforms) {
  // Before registration nothing connects and nothing is reported.
  ShareSDK::connectPlatform(ShareType::SinaWeibo, Dictionary{{"appKey", "1234567890"}});
  EXPECT_FALSE(ShareSDK::isConnected(ShareType::SinaWeibo));
  EXPECT_FALSE(ShareSDK::authorize(ShareType::SinaWeibo, Dictionary{{"nickname", "x"}}));
  // No sheet can be had before registration, so callers have to expect null.
  EXPECT_EQ(open(), nullptr);

  connectAll();
  std::vector<std::pair<int, std::string>> updates;
  // Only the address of this variable matters: it names the observer, so that the same address can
  // remove it later.
  int owner = 0;
  ShareSDK::addNotification("ssnUserInfoUpdate", &owner, [&](const Notification& n) {
    // The notice carries the platform as a number and the account as a dictionary. Without an
    // account the name is recorded as an empty string instead of reading through null.
    const Dictionary* user = n.userInfo.get("sskUser").dictionary();
    updates.emplace_back(n.userInfo.get("sskPlat").intValue(),
                         user ? user->get("nickname").stringValue() : "");
  });
  EXPECT_TRUE(ShareSDK::authorize(ShareType::SinaWeibo, Dictionary{{"uid", "1"},
                                                                   {"nickname", "first"}}));
  // QQ and QQSpace are separate platforms: connecting QQSpace does not let an account for QQ
  // through.
  EXPECT_FALSE(ShareSDK::authorize(ShareType::QQ, Dictionary{{"nickname", "not connected"}}));
  // authorize has already returned true, yet the observer hears nothing until the main loop runs.
  EXPECT_TRUE(updates.empty());
  RunLoop::main().runPending();
  // The observer writes to updates, a local variable, so it has to be removed before the test
  // returns.
  NotificationCenter::defaultCenter().removeObserver(&owner);
  // One entry only: the refused QQ account posted no notice.
  EXPECT_EQ(updates, (std::vector<std::pair<int, std::string>>{
                         {static_cast<int>(ShareType::SinaWeibo), "first"}}));
  // Mail, SMS and Copy need no connection and stand after the connected platforms. QQ is missing
  // because it was not connected.
  EXPECT_EQ(ShareSDK::defaultPlatforms(),
            (std::vector<ShareType>{ShareType::SinaWeibo, ShareType::TencentWeibo,
                                    ShareType::QQSpace, ShareType::WeChatSession,
                                    ShareType::Mail, ShareType::SMS, ShareType::Copy}));
}

TEST_F(ShareSDKTest, OpenURLsAreTakenOnlyForConnectedPlatformsSchemes) {
  // The same address is taken as soon as WeChatSession is connected, so here it is the missing
  // connection that refuses it.
  EXPECT_FALSE(ShareSDK::handleOpenURL("wx0123456789abcdef://oauth?code=1"));
  connectAll();
  // The scheme is made from a connected platform's key: the WeChat appId as it stands,
  // "sinaweibosso." before the SinaWeibo appKey, "tencent" before the QQSpace appId and "wb"
  // before the TencentWeibo appKey. Upper and lower case count as equal. With appId 100000001
  // connected, tencent100000001 is taken and tencent999 is not.
  struct Case {
    const char* url;
    bool taken;
  } cases[] = {
      {"wx0123456789abcdef://oauth?code=1", true},
      {"WX0123456789ABCDEF://pay", true},
      {"sinaweibosso.1234567890://response", true},
      {"tencent100000001://qzapp", true},
      {"wb123456789://x", true},
      {"tencent999://qzapp", false},
      {"http://127.0.0.1/", false},
      {"no scheme", false},
      {"", false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(ShareSDK::handleOpenURL(c.url), c.taken) << c.url;
    if (c.taken) expected.push_back(c.url);
  }
  // The list keeps each taken address as it was written, upper case included, and leaves out the
  // refused ones, also the one tried before connecting.
  EXPECT_EQ(ShareSDK::handledURLs(), expected);
}

TEST_F(ShareSDKTest, MailUnitSendsThroughTheComposer) {
  connectAll();
  auto sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(ShareSDK::currentSheet(), sheet);
  // A refused pick leaves the sheet open, so the next line can still choose Mail from it.
  EXPECT_FALSE(sheet->choose(ShareType::QQ));  // not offered
  ASSERT_TRUE(sheet->choose(ShareType::Mail));
  // The sheet closes on the pick, long before the share is over. From here on the result depends
  // on the composer.
  EXPECT_FALSE(sheet->isShowing());
  EXPECT_EQ(ShareSDK::currentSheet(), nullptr);
  auto composer = sheet->mailComposer();
  ASSERT_NE(composer, nullptr);
  EXPECT_TRUE(composer->isPresented());
  EXPECT_EQ(composer->message().subject, "title");
  EXPECT_EQ(composer->message().body, "<p>a thread</p>");
  EXPECT_TRUE(composer->message().isHTML);
  ASSERT_EQ(composer->message().attachments.size(), 1u);
  EXPECT_EQ(composer->message().attachments[0].mimeType, "image/png");
  // finish() stands in for the person's choice in the composer and brings the final answer without
  // the main loop being run.
  composer->finish(MFMailComposeResult::Sent);
  EXPECT_FALSE(composer->isPresented());
  // Two calls exactly: the refused QQ pick reported nothing.
  EXPECT_EQ(results_, (std::vector<Result>{{ShareType::Mail, SSResponseState::Begin, "", false},
                                           {ShareType::Mail, SSResponseState::Success, "", true}}));
  ASSERT_EQ(outboxLines("mail").size(), 1u);
}

TEST_F(ShareSDKTest, EachUnitAnswersItsResult) {
  connectAll();
  // One share from pick to final answer. act does what the person does after the pick; it is empty
  // for units that answer inside choose() itself.
  struct Case {
    const char* name;
    ShareType platform;
    std::function<void(SSShareSheet&)> act;  // after the pick
    SSResponseState state;
    std::string error;
  };
  std::vector<Case> cases = {
      {"mail cancelled", ShareType::Mail,
       [](SSShareSheet& s) { s.mailComposer()->finish(MFMailComposeResult::Cancelled); },
       SSResponseState::Cancel, ""},
      {"mail failed", ShareType::Mail,
       [](SSShareSheet& s) {
         // The description of this error has to reach the share handler unchanged.
         s.mailComposer()->finish(MFMailComposeResult::Failed,
                                  Error::withDescription("mail", 5, "no route"));
       },
       SSResponseState::Fail, "no route"},
      {"message sent", ShareType::SMS,
       [](SSShareSheet& s) { s.messageComposer()->finish(MessageComposeResult::Sent); },
       SSResponseState::Success, ""},
      {"message cancelled", ShareType::SMS,
       [](SSShareSheet& s) { s.messageComposer()->finish(MessageComposeResult::Cancelled); },
       SSResponseState::Cancel, ""},
      {"copy", ShareType::Copy, [](SSShareSheet&) {}, SSResponseState::Success, ""},
      {"connected platform", ShareType::SinaWeibo, [](SSShareSheet&) {},
       SSResponseState::Success, ""},
  };
  for (const Case& c : cases) {
    results_.clear();
    // The sheet of the case before was closed by its pick. If it were still open, this call would
    // replace it and add a Cancel to results_.
    auto sheet = open();
    ASSERT_TRUE(sheet->choose(c.platform)) << c.name;
    c.act(*sheet);
    // Each share reports Begin with end false, then one last state with end true. Only that last
    // state differs between the cases.
    EXPECT_EQ(results_, (std::vector<Result>{{c.platform, SSResponseState::Begin, "", false},
                                             {c.platform, c.state, c.error, true}}))
        << c.name;
  }
  // The copy case puts text and address on the pasteboard separately, and the platform share that
  // follows it does not disturb them.
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "a thread");
  EXPECT_EQ(UIPasteboard::generalPasteboard().url(), "http://127.0.0.1/t/1");
  // Two messages were composed but one was cancelled, so one line is written.
  ASSERT_EQ(outboxLines("message").size(), 1u);
  auto shares = outboxLines("share");
  // Only the platform share writes to this kind. Copy succeeds without leaving a line here.
  ASSERT_EQ(shares.size(), 1u);
  const Dictionary& share = *shares[0].dictionary();
  EXPECT_EQ(share.get("platform").stringValue(), "SinaWeibo");
  EXPECT_EQ(share.get("mediaType").stringValue(), "news");
  EXPECT_EQ(share.get("url").stringValue(), "http://127.0.0.1/t/1");
  EXPECT_EQ(share.get("image").dictionary()->get("fileName").stringValue(), "image.png");
}

TEST_F(ShareSDKTest, UnitsThatCannotSendFailAtOnce) {
  connectAll();
  // Both switches belong to the composer classes, not to one composer, so they have to be set
  // before the sheet makes its choice.
  MFMailComposeViewController::setCanSendMail(false);
  MFMessageComposeViewController::setCanSendText(false);
  for (ShareType platform : {ShareType::Mail, ShareType::SMS}) {
    results_.clear();
    auto sheet = open();
    // choose() is true although the share fails: it says that the platform was offered and picked,
    // not that anything was sent.
    ASSERT_TRUE(sheet->choose(platform));
    // Begin and Fail both arrive inside choose(), with no composer to finish and no run of the
    // main loop.
    ASSERT_EQ(results_.size(), 2u);
    EXPECT_EQ(results_[1].state, SSResponseState::Fail);
    EXPECT_FALSE(results_[1].error.empty());
  }
  // A platform offered but not connected fails; nothing is recorded.
  results_.clear();
  // An explicit list takes the place of the default offer, which is how QQ gets onto a sheet
  // without being connected. open() cannot be used, as it passes an empty list.
  auto sheet = ShareSDK::showShareActionSheet(newsContent(), {ShareType::QQ},
                                              [this](ShareType p, SSResponseState s,
                                                     const std::optional<Error>& e, bool end) {
                                                results_.push_back(
                                                    {p, s, e ? e->localizedDescription() : "", end});
                                              });
  ASSERT_TRUE(sheet->choose(ShareType::QQ));
  EXPECT_EQ(results_.back().state, SSResponseState::Fail);
  EXPECT_TRUE(outboxLines("share").empty());
}

TEST_F(ShareSDKTest, ClosingOrReplacingASheetCancelsIt) {
  connectAll();
  auto first = open();
  // Only one sheet is current at a time, so opening this one cancels the first and reports that to
  // the first one's handler.
  auto second = open();
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(ShareSDK::currentSheet(), second);
  second->cancel();
  // The repeated call has no effect. The two results below are one for the replaced sheet and one
  // for this sheet.
  second->cancel();
  EXPECT_EQ(ShareSDK::currentSheet(), nullptr);
  // A sheet closed without a pick answers with Any, as there is no platform to name, and without a
  // Begin before it.
  EXPECT_EQ(results_, (std::vector<Result>{{ShareType::Any, SSResponseState::Cancel, "", true},
                                           {ShareType::Any, SSResponseState::Cancel, "", true}}));
  // A closed sheet takes no pick, even for a platform it offered.
  EXPECT_FALSE(second->choose(ShareType::Copy));
}

TEST_F(ShareSDKTest, TheSheetOnScreenIsTappedToPickOrToClose) {
  connectAll();
  // The window has to be key and visible before the sheet opens, because the sheet's view is
  // expected to appear in it.
  auto window = std::make_shared<UIWindow>();
  window->makeKeyAndVisible();
  // Taps the middle of a view through the touch system instead of calling its action. The point is
  // worked out in the view's own coordinates and then converted: for a view of 100 by 40 it is 50,
  // 20 before the conversion.
  const auto tapCentre = [](const UIView& view) {
    TouchInjector::tap(view.convertPointToView(
        CGPoint{view.bounds().size.width / 2, view.bounds().size.height / 2}, nullptr));
    TouchInjector::runUntilIdle();
  };

  auto sheet = open();
  // A weak pointer, so that the test does not keep the view alive after the sheet has let it go.
  std::weak_ptr<SSShareSheetView> view = sheet->view();
  ASSERT_TRUE(view.lock());
  EXPECT_EQ(view.lock()->window(), window.get());
  // A button per offered platform, under its name; none for the others.
  ASSERT_TRUE(view.lock()->buttonFor(ShareType::Copy));
  EXPECT_EQ(view.lock()->buttonFor(ShareType::Copy)->titleLabel()->text(), "复制");
  EXPECT_EQ(view.lock()->buttonFor(ShareType::SinaWeibo)->titleLabel()->text(), "新浪微博");
  EXPECT_FALSE(view.lock()->buttonFor(ShareType::QQ));

  tapCentre(*view.lock()->buttonFor(ShareType::Copy));
  // The tap gives the same two calls as choose() does, with no further step.
  EXPECT_EQ(results_, (std::vector<Result>{{ShareType::Copy, SSResponseState::Begin, "", false},
                                           {ShareType::Copy, SSResponseState::Success, "", true}}));
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "a thread");
  RunLoop::main().runPending();
  // Either outcome is accepted: the view is gone altogether, or it still exists but is in no
  // window.
  EXPECT_TRUE(!view.lock() || !view.lock()->window()) << "the sheet left the screen";

  // The cancel button, and a tap on the backdrop, close the sheet without a pick.
  for (int backdrop = 0; backdrop < 2; ++backdrop) {
    results_.clear();
    auto next = open();
    auto nextView = next->view();
    ASSERT_TRUE(nextView);
    if (backdrop) {
      // This point has to lie on the backdrop, outside the panel with the buttons. A change to the
      // sheet's layout could make it miss.
      TouchInjector::tap(CGPoint{20, 40});
      TouchInjector::runUntilIdle();
    } else {
      tapCentre(*nextView->cancelButton());
    }
    EXPECT_EQ(results_, (std::vector<Result>{{ShareType::Any, SSResponseState::Cancel, "", true}}));
    EXPECT_FALSE(next->isShowing());
    // The test's own reference is dropped before the loop runs, so the old view can go before the
    // next sheet opens.
    nextView.reset();
    RunLoop::main().runPending();
  }
}

// The composers a share opens are on screen as the phone's are: over the front screen, with
// the message in fields the person edits, 发送 (once there is a recipient) and 取消; a send
// writes the outbox line and a note says in which file; either way the composer goes and the
// share answers, though nobody but the composer holds the closed sheet.
TEST_F(ShareSDKTest, TheComposersOpenOnScreenAndThePersonSendsOrCancels) {
  connectAll();
  auto window = std::make_shared<UIWindow>();
  // The composer is presented on this controller, so its presentedViewController tells whether one
  // is on screen.
  auto root = std::make_shared<UIViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // Lets delayed steps finish. The manual clock does not move by itself, so the loop is run and
  // the clock advanced by 1 three times. The last run handles what the final advance made due.
  const auto settle = [this] {
    for (int i = 0; i < 3; ++i) {
      RunLoop::main().runPending();
      clock_.advance(1);
    }
    RunLoop::main().runPending();
  };
  // Types at the end of what the field already holds. The assertion leaves only this lambda, so a
  // field that refuses the focus fails the test without stopping it.
  const auto type = [&](const std::shared_ptr<UITextField>& field, const std::string& text) {
    ASSERT_TRUE(field->becomeFirstResponder());
    TouchInjector::typeText(text);
    TouchInjector::runUntilIdle();
  };
  const auto barItem = [](UINavigationBar& bar, bool right) {
    std::shared_ptr<UINavigationItem> item = bar.topItem();
    return right ? item->rightBarButtonItem() : item->leftBarButtonItem();
  };
  // Text of the first progress overlay directly in the window, or an empty string if there is none
  // or it has no text. As the first one wins, the mail note must no longer be showing when the
  // message note is read.
  const auto note = [&]() -> std::string {
    for (const UIViewPtr& view : window->subviews()) {
      if (auto overlay = std::dynamic_pointer_cast<ProgressOverlayView>(view))
        return overlay->labelText().value_or("");
    }
    return "";
  };

  // Mail: the sheet is let go by everyone but its composer.
  std::shared_ptr<MFMailComposeViewController> mail;
  {
    auto sheet = open();
    ASSERT_TRUE(sheet->choose(ShareType::Mail));
    // The composer is taken out of the block and the sheet is not, so from the closing brace on
    // the test holds no reference to the sheet.
    mail = sheet->mailComposer();
  }
  settle();
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(root->presentedViewController(), mail);
  ASSERT_NE(mail->viewIfLoaded(), nullptr);
  EXPECT_EQ(mail->subjectField()->text(), "title");
  EXPECT_EQ(mail->form()->textView()->text(), "<p>a thread</p>");
  // The content names no recipient, so this field starts empty and sending has to wait for the
  // person.
  EXPECT_EQ(mail->toField()->text(), "");
  EXPECT_NE(mail->form()->footnote()->text().value_or("").find(Outbox::folderPath() + "/mail.jsonl"),
            std::string::npos);
  std::shared_ptr<UIBarButtonItem> send = barItem(*mail->navigationBar(), true);
  ASSERT_EQ(send->title(), "发送");
  // The button the person taps on the bar follows the item.
  const auto sendShown = [&] {
    // The button is looked up after a layout pass, so that it reflects the item's present state.
    // If the item has no control on screen the answer is false.
    window->layoutAndDisplayIfNeeded();
    auto button = std::dynamic_pointer_cast<UIControl>(send->shownView());
    return button && button->isEnabled();
  };
  EXPECT_FALSE(send->isEnabled()) << "no recipient yet";
  EXPECT_FALSE(sendShown());
  type(mail->toField(), "reader@example.com");
  // The field already holds "title", so the line in the outbox should say "title!". This shows
  // that the edited text is sent and not the text the share supplied.
  type(mail->subjectField(), "!");
  EXPECT_TRUE(send->isEnabled());
  EXPECT_TRUE(sendShown());
  EXPECT_TRUE(send->tap());
  settle();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // Only the last call is compared here; the Begin from the pick stands before it.
  EXPECT_EQ(results_.back(), (Result{ShareType::Mail, SSResponseState::Success, "", true}));
  auto mails = outboxLines("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].dictionary()->get("to").array()->at(0).stringValue(), "reader@example.com");
  EXPECT_EQ(mails[0].dictionary()->get("subject").stringValue(), "title!");
  EXPECT_NE(note().find("Outbox/mail.jsonl"), std::string::npos) << note();
  // Gives up the test's reference to the mail composer before the message rounds present their
  // own.
  mail.reset();

  // A text message: shown too; 取消 takes it away, a send writes its line.
  for (bool sending : {false, true}) {
    // Cancelling comes first and sending second. One line in the outbox at the end therefore means
    // that the cancelled round wrote nothing.
    results_.clear();
    std::shared_ptr<MFMessageComposeViewController> message;
    {
      auto sheet = open();
      ASSERT_TRUE(sheet->choose(ShareType::SMS));
      message = sheet->messageComposer();
    }
    settle();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(root->presentedViewController(), message);
    ASSERT_NE(message->viewIfLoaded(), nullptr);
    EXPECT_EQ(message->form()->textView()->text(), "a thread http://127.0.0.1/t/1");
    EXPECT_EQ(message->subjectField()->text(), "title");
    if (sending) {
      type(message->recipientsField(), "13800000000");
      EXPECT_TRUE(barItem(*message->navigationBar(), true)->tap());
    } else {
      // Cancelling needs no recipient, so this round leaves the field empty.
      ASSERT_EQ(barItem(*message->navigationBar(), false)->title(), "取消");
      EXPECT_TRUE(barItem(*message->navigationBar(), false)->tap());
    }
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(results_.back().state, sending ? SSResponseState::Success : SSResponseState::Cancel);
  }
  auto messages = outboxLines("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].dictionary()->get("recipients").array()->at(0).stringValue(),
            "13800000000");
  EXPECT_NE(note().find("Outbox/message.jsonl"), std::string::npos) << note();
}

}  // namespace
}  // namespace qimu::test
