/*
 * Drives the message composer and the store product sheet without a screen presenting them and
 * checks what their delegates, callbacks and outbox lines report. A composer is finished with a
 * chosen result, which may be changed on the way to the delegate. The store sheet loads a product
 * after a configured delay on the test clock and reports to a completion callback, while closing
 * goes to the delegate. Abilities, load failures and the lists of sent messages and loaded
 * products are static, so they are shared by all instances.
 */
#include <functional>

#include "platform/services/message_compose_view_controller.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "services/services_test_support.h"

namespace qimu {
namespace {

// Keeps the results in order of arrival, so one delegate can serve several composers and the whole
// sequence can be compared at the end.
class MessageDelegate : public MFMessageComposeViewControllerDelegate {
 public:
  void messageComposeViewController(MFMessageComposeViewController&,
                                    MessageComposeResult result) override {
    results.push_back(result);
  }
  std::vector<MessageComposeResult> results;
};

class StoreDelegate : public SKStoreProductViewControllerDelegate {
 public:
  void productViewControllerDidFinish(SKStoreProductViewController&) override { ++closed; }
  int closed = 0;
};

class ComposersTest : public test::ServicesTest {};

TEST_F(ComposersTest, MessageResultsReachTheDelegateAndOnlySentMessagesAreRecorded) {
  auto delegate = std::make_shared<MessageDelegate>();
  // The last row is the one where result and delivery differ: with text sending off, a finish with
  // Sent becomes Failed, both as the return value and for the delegate.
  struct Case {
    MessageComposeResult result;
    bool canSend;
    MessageComposeResult delivered;
  } cases[] = {
      {MessageComposeResult::Sent, true, MessageComposeResult::Sent},
      {MessageComposeResult::Cancelled, true, MessageComposeResult::Cancelled},
      {MessageComposeResult::Failed, true, MessageComposeResult::Failed},
      {MessageComposeResult::Sent, false, MessageComposeResult::Failed},
  };
  for (const Case& c : cases) {
    // The switch is static, so every row sets it anew; otherwise a row would run with the value
    // left by the row before.
    MFMessageComposeViewController::setCanSendText(c.canSend);
    auto composer = MFMessageComposeViewController::create();
    composer->setMessageComposeDelegate(delegate);
    composer->setRecipients({"5551234"});
    composer->setBody("看看这个 http://bbs.example.com/1.html");
    EXPECT_EQ(composer->finish(c.result), c.delivered);
  }
  std::vector<MessageComposeResult> delivered;
  for (const Case& c : cases) delivered.push_back(c.delivered);
  EXPECT_EQ(delegate->results, delivered);

  // Two of the four rows ask for Sent, but the last is turned into Failed, so one message is
  // recorded.
  ASSERT_EQ(MFMessageComposeViewController::sentMessages().size(), 1u);
  std::vector<Value> lines = outboxLines("message");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["recipients"][0], Value("5551234"));
  EXPECT_EQ(lines[0]["body"], Value("看看这个 http://bbs.example.com/1.html"));
}

TEST_F(ComposersTest, AttachmentsNeedADeviceThatSendsThem) {
  auto composer = MFMessageComposeViewController::create();
  EXPECT_TRUE(composer->addAttachmentData(Data{1}, "public.png", "image.png"));
  // Turning attachments off affects a composer that already exists. The refused second file is not
  // added, while the one accepted earlier stays in the message.
  MFMessageComposeViewController::setCanSendAttachments(false);
  EXPECT_FALSE(MFMessageComposeViewController::canSendAttachments());
  EXPECT_FALSE(composer->addAttachmentData(Data{2}, "public.png", "b.png"));
  EXPECT_EQ(composer->message().attachments.size(), 1u);
}

TEST_F(ComposersTest, StoreSheetLoadsByIdentifierOnTheMainLoopAndTellsWhenClosed) {
  SKStoreProductViewController::setLoadFailure("999", Error::withDescription(SKErrorDomain, 0, "x"));
  SKStoreProductViewController::setLoadDelay(0.5);
  // An identifier may be an integer or a string of digits. "999" is well formed but has a failure
  // configured above; "id123" and a null value fail as identifiers.
  struct Case {
    Value identifier;
    bool loads;
  } cases[] = {{Value(int64_t{414478124}), true},
               {Value("123"), true},
               {Value("999"), false},
               {Value("id123"), false},
               {Value(), false}};
  auto delegate = std::make_shared<StoreDelegate>();
  std::vector<bool> results;
  std::vector<std::shared_ptr<SKStoreProductViewController>> sheets;
  for (const Case& c : cases) {
    auto sheet = SKStoreProductViewController::create();
    sheet->setDelegate(delegate);
    Dictionary parameters;
    parameters.set(SKStoreProductParameterITunesItemIdentifier, c.identifier);
    sheet->loadProductWithParameters(parameters,
                                     [&results](bool ok, const std::optional<Error>& error) {
                                       // Success and error exclude each other: the callback gets
                                       // an error exactly when the load failed.
                                       EXPECT_EQ(ok, !error.has_value());
                                       results.push_back(ok);
                                     });
    // Holding the sheets here keeps them available for the checks and the closing steps after the
    // loads have finished.
    sheets.push_back(sheet);
  }
  clock_.advance(0.4);
  // Failures wait for the delay as well: at 0.4 of 0.5 seconds not even the unusable identifiers
  // have been answered. The remaining 0.1 brings all five answers, in the order of the requests.
  EXPECT_TRUE(results.empty());
  clock_.advance(0.1);
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_TRUE(sheets[0]->isLoaded());
  // The integer identifier is listed in its decimal text form. Failed loads appear neither here
  // nor in the outbox.
  EXPECT_EQ(SKStoreProductViewController::loadedProducts(),
            (std::vector<std::string>{"414478124", "123"}));
  EXPECT_EQ(outboxLines("store").size(), 2u);

  sheets[0]->userClose();
  EXPECT_EQ(delegate->closed, 1);

  // The sheet's own close button tells the delegate too; its line names the loaded product.
  std::vector<UIView*> views;
  // Walks the view tree depth first. The lambda calls itself through its own std::function
  // variable, which is why that variable is captured by reference and given an explicit type.
  std::function<void(UIView*)> collect = [&](UIView* view) {
    views.push_back(view);
    for (const UIViewPtr& child : view->subviews()) collect(child.get());
  };
  collect(sheets[1]->view().get());
  UIButton* close = nullptr;
  bool namesProduct = false;
  for (UIView* view : views) {
    if (auto* button = dynamic_cast<UIButton*>(view);
        button && button->titleForState(UIControlStateNormal) == "完成") {
      close = button;
    }
    if (auto* label = dynamic_cast<UILabel*>(view); label && label->text() == "App Store: 123") {
      namesProduct = true;
    }
  }
  EXPECT_TRUE(namesProduct);
  ASSERT_NE(close, nullptr);
  // Fires the button's action directly, without a touch. The count goes from 1 to 2 because both
  // sheets share the delegate.
  close->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(delegate->closed, 2);
  EXPECT_TRUE(SKStoreProductViewController::isAvailable());
  SKStoreProductViewController::setAvailable(false);
  EXPECT_FALSE(SKStoreProductViewController::isAvailable());
}

}  // namespace
}  // namespace qimu
