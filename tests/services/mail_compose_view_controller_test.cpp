/*
 * Checks the mail composer on its own, with a plain delegate object in place of a real screen. A
 * composer is filled in, presented and finished with a result; the delegate hears the result and
 * dismisses the composer from within that call. Sent mail is kept in a static list and written to
 * the outbox, while composers on screen are tracked in another static list. Presentation has to
 * come before finishing, since a composer that is not on screen ignores the call.
 */
#include "platform/services/mail_compose_view_controller.h"

#include <gtest/gtest.h>

#include "platform/services/mail_compose_view_controller.h"
#include "platform/foundation/app_home.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"

namespace qimu {
namespace {

// A presenting screen that dismisses the composer when told the result, as screens do.
class Presenter : public Object, public MFMailComposeViewControllerDelegate {
 public:
  std::string className() const override { return "Presenter"; }
  void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                             const std::optional<Error>& error) override {
    results.push_back(result);
    lastError = error;
    // The dismissal happens inside the callback, so by the time finish returns, the composer is
    // already off the screen.
    controller.dismiss(true);
  }
  std::vector<MFMailComposeResult> results;
  std::optional<Error> lastError;
};

class MailComposeTest : public ::testing::Test {
 protected:
  // Each test gets its own home, whose restart also stands for a new run of the app.
  ScopedTestHome home_;
};

TEST_F(MailComposeTest, TheBarAtTheTopIsTitledByTheSubject) {
  auto composer = MFMailComposeViewController::create();
  composer->setSubject("标题");
  const std::shared_ptr<UINavigationBar>& bar = composer->navigationBar();
  EXPECT_EQ(bar->topItem()->title(), "标题");
  composer->setSubject("");
  // An empty subject clears the title to no value; it does not become an empty string.
  EXPECT_EQ(bar->topItem()->title(), std::nullopt);
  EXPECT_EQ(bar->superview(), composer->view().get());
  // The bar spans the full width of the composer's view and is 44 points high, starting at the top
  // edge.
  EXPECT_EQ(bar->frame(), CGRectMake(0, 0, composer->view()->bounds().size.width, 44));
}

TEST_F(MailComposeTest, PresentedComposerIsRecordedSentOnFinishAndDismissedByItsDelegate) {
  auto presenter = std::make_shared<Presenter>();
  auto composer = MFMailComposeViewController::create();
  composer->setMailComposeDelegate(presenter);
  composer->setToRecipients({"a@example.com"});
  composer->setCcRecipients({"b@example.com"});
  composer->setSubject("标题");
  composer->setMessageBody("<b>x</b>", true);
  composer->addAttachmentData(Data{1, 2, 3}, "image/png", "image.png");

  // Finishing a composer that is not on screen does nothing.
  composer->finish(MFMailComposeResult::Sent);
  // Neither the delegate nor the list of sent mail, which is checked to hold one entry further
  // down, is touched by this early finish.
  EXPECT_TRUE(presenter->results.empty());

  composer->presentModally(presenter, true);
  composer->presentModally(presenter, false);  // already on screen: no second entry
  ASSERT_EQ(MFMailComposeViewController::presentedComposers().size(), 1u);
  EXPECT_EQ(composer->presentingController(), presenter);
  // Still true although the second call passed false: presenting again changes nothing about the
  // first presentation.
  EXPECT_TRUE(composer->presentedAnimated());
  EXPECT_EQ(composer->className(), "MFMailComposeViewController");

  composer->finish(MFMailComposeResult::Sent);
  EXPECT_EQ(presenter->results, std::vector<MFMailComposeResult>{MFMailComposeResult::Sent});
  EXPECT_FALSE(composer->isPresented());
  ASSERT_EQ(MFMailComposeViewController::sentMails().size(), 1u);
  // Takes a copy, so the later checks do not depend on the static list. The message in the
  // composer remains intact after sending and can be compared with it.
  const MailMessage sent = MFMailComposeViewController::sentMails()[0];
  EXPECT_EQ(sent, composer->message());
  EXPECT_EQ(sent.attachments[0].fileName, "image.png");
  EXPECT_TRUE(sent.isHTML);
  ASSERT_EQ(Outbox::shared().records("mail").size(), 1u);
  const Dictionary fields = Outbox::shared().records("mail")[0].fields;
  EXPECT_EQ(fields["subject"], Value("标题"));
  // Attachments are written as an array of dictionaries, each carrying its own file name.
  EXPECT_EQ(fields["attachments"][0]["fileName"], Value("image.png"));
}

TEST_F(MailComposeTest, CancelledOrFailedMailIsNotRecordedAsSent) {
  auto presenter = std::make_shared<Presenter>();
  // Both outcomes take the same path: the delegate is told and dismisses, but no mail is recorded.
  // One presenter serves both composers, which gives two results in the end.
  for (auto result : {MFMailComposeResult::Cancelled, MFMailComposeResult::Failed}) {
    auto composer = MFMailComposeViewController::create();
    composer->setMailComposeDelegate(presenter);
    composer->presentModally(presenter, true);
    composer->finish(result, Error("MFMailComposeErrorDomain", 1));
  }
  EXPECT_EQ(presenter->results.size(), 2u);
  EXPECT_TRUE(presenter->lastError.has_value());
  EXPECT_TRUE(MFMailComposeViewController::sentMails().empty());
  EXPECT_TRUE(MFMailComposeViewController::presentedComposers().empty());
  EXPECT_TRUE(Outbox::shared().records("mail").empty());
}

TEST_F(MailComposeTest, CanSendMailIsConfiguration) {
  EXPECT_TRUE(MFMailComposeViewController::canSendMail());
  MFMailComposeViewController::setCanSendMail(false);
  EXPECT_FALSE(MFMailComposeViewController::canSendMail());
  // The setting is held in memory for one run, so the restart brings back the default, which
  // allows mail.
  home_.restart();  // a new run
  EXPECT_TRUE(MFMailComposeViewController::canSendMail());
}

}  // namespace
}  // namespace qimu
