// The composers, the store sheet and the image picker are controllers that a screen presents
// modally and dismisses when their delegate hears the answer.
#include "platform/foundation/file_manager.h"
#include "platform/ui/image_codec.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/services/image_picker_view.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/services/ui_image_picker_controller.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_window.h"
#include "services_test_support.h"

namespace qimu::test {
namespace {

// A screen that presents the system's sheets and dismisses them when they answer.
class Screen : public UIViewController,
               public MFMailComposeViewControllerDelegate,
               public MFMessageComposeViewControllerDelegate,
               public SKStoreProductViewControllerDelegate,
               public UIImagePickerControllerDelegate {
 public:
  // One list for all kinds of sheet, so a test can check the order of answers across them. Results
  // are written as the numbers of their enum values.
  std::vector<std::string> answers;
  std::optional<UIImagePickerInfo> picked;

  void mailComposeController(MFMailComposeViewController&, MFMailComposeResult result,
                             const std::optional<Error>&) override {
    answers.push_back("mail " + std::to_string(static_cast<int>(result)));
    // Dismissing without animation inside the callback means that nothing is presented any more
    // once the call that gave the answer returns.
    dismissViewControllerAnimated(false);
  }
  void messageComposeViewController(MFMessageComposeViewController&,
                                    MessageComposeResult result) override {
    answers.push_back("message " + std::to_string(static_cast<int>(result)));
    dismissViewControllerAnimated(false);
  }
  void productViewControllerDidFinish(SKStoreProductViewController&) override {
    answers.push_back("store closed");
    // The one animated dismissal here: the sheet goes away after some time has passed, so a test
    // must advance the clock before it looks.
    dismissViewControllerAnimated(true);
  }
  void imagePickerController(UIImagePickerController&, const UIImagePickerInfo& info) override {
    answers.push_back("picked");
    picked = info;
    dismissViewControllerAnimated(false);
  }
  void imagePickerControllerDidCancel(UIImagePickerController&) override {
    answers.push_back("pick cancelled");
    dismissViewControllerAnimated(false);
  }
};

class ModalControllersTest : public ServicesTest {
 protected:
  // The screen needs to sit in a visible window, since the tests check that a presented
  // controller's view ends up in that same window.
  ModalControllersTest() {
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
  }

  // A small PNG file in the home.
  std::string pictureFile() {
    // Four pixels of four bytes make the 16 bytes, all set to 200. The size of 2 by 2 is
    // recognised again in the picked image.
    Bitmap bitmap{2, 2, std::vector<uint8_t>(16, 200)};
    std::string path = home_.path() + "/picked.png";
    EXPECT_TRUE(FileManager::defaultManager().writeFileAtomically(path, *encodePNG(bitmap)));
    return path;
  }

  // Declared ahead of the screen and the window so that the device profile is in place before they
  // are built. Members are destroyed in reverse order, so it also outlasts them.
  ScopedDeviceProfile device_{DeviceProfile{}};
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
  std::shared_ptr<UIWindow> window_;
};

TEST_F(ModalControllersTest, MailComposerIsTheScreensModalControllerUntilDismissed) {
  auto composer = MFMailComposeViewController::create();
  composer->setMailComposeDelegate(screen_);
  composer->setSubject("subject");
  composer->presentModally(screen_, false);
  // The composer's own way of presenting goes through the screen's modal slot, so the screen and
  // the composer agree on what is shown.
  EXPECT_EQ(screen_->presentedViewController(), composer);
  EXPECT_TRUE(composer->isPresented());
  EXPECT_EQ(composer->view()->window(), window_.get());
  EXPECT_EQ(MFMailComposeViewController::presentedComposers().size(), 1u);
  composer->finish(MFMailComposeResult::Sent);
  // The screen's delegate method has dismissed the composer during finish, so no turn of the main
  // loop is needed before this check.
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
  EXPECT_FALSE(composer->isPresented());
  EXPECT_EQ(screen_->answers, std::vector<std::string>{"mail 2"});
  EXPECT_EQ(outboxLines("mail").size(), 1u);

  // Presented the controller way, it is on screen too.
  auto second = MFMailComposeViewController::create();
  second->setMailComposeDelegate(screen_);
  screen_->presentViewController(second, false);
  // The composer notices being presented by the screen as well. This matters because finishing has
  // an effect only while the composer is on screen.
  EXPECT_TRUE(second->isPresented());
  second->finish(MFMailComposeResult::Cancelled);
  EXPECT_FALSE(second->isPresented());
  EXPECT_TRUE(MFMailComposeViewController::presentedComposers().empty());
}

TEST_F(ModalControllersTest, MessageComposerAndStoreSheetArePresentedAndDismissed) {
  auto message = MFMessageComposeViewController::create();
  message->setMessageComposeDelegate(screen_);
  message->setBody("hello");
  screen_->presentViewController(message, false);
  EXPECT_EQ(screen_->presentedViewController(), message);
  message->finish(MessageComposeResult::Sent);
  // Dismissed within finish, which frees the modal slot for the store sheet below.
  EXPECT_EQ(screen_->presentedViewController(), nullptr);

  auto store = SKStoreProductViewController::create();
  store->setDelegate(screen_);
  screen_->presentViewController(store, true);
  // The sheet is presented with animation; one second on the clock and a run of the loop let that
  // finish before the window is checked.
  clock_.advance(1);
  RunLoop::main().runPending();
  EXPECT_EQ(screen_->presentedViewController(), store);
  EXPECT_EQ(store->view()->window(), window_.get());
  bool loaded = false;
  store->loadProductWithParameters(Dictionary{{"id", "123"}},
                                   [&](bool ok, const std::optional<Error>&) { loaded = ok; });
  // No load delay is configured here, so a run of the main loop without moving the clock is enough
  // for the callback.
  RunLoop::main().runPending();
  EXPECT_TRUE(loaded);
  store->userClose();
  // The delegate dismisses the store sheet with animation, so the clock has to move again before
  // the screen is free.
  clock_.advance(1);
  RunLoop::main().runPending();
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
  EXPECT_EQ(screen_->answers, (std::vector<std::string>{"message 1", "store closed"}));
}

TEST_F(ModalControllersTest, PickerSourcesFollowAvailability) {
  using Source = UIImagePickerControllerSourceType;
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(Source::SavedPhotosAlbum));
  EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(Source::Camera));
  auto picker = std::make_shared<UIImagePickerController>();
  // Refusing an unavailable source leaves the picker with the one it had, the photo library, which
  // is also the default.
  EXPECT_FALSE(picker->setSourceType(Source::Camera));
  EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
  // Availability is a static setting, so the picker that was refused a moment ago now accepts the
  // camera without being made again.
  UIImagePickerController::setSourceTypeAvailable(Source::Camera, true);
  EXPECT_TRUE(picker->setSourceType(Source::Camera));
  EXPECT_EQ(picker->sourceType(), Source::Camera);
}

TEST_F(ModalControllersTest, ScriptedPicksAnswerOncePresented) {
  const std::string path = pictureFile();
  // Picks are queued ahead of time and used up in order, one for each picker presented. A path
  // chooses that file; no value stands for the user cancelling.
  UIImagePickerController::scriptPick(path);
  UIImagePickerController::scriptPick(std::nullopt);

  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen_);
  screen_->presentViewController(picker, false);
  EXPECT_TRUE(screen_->answers.empty()) << "the pick comes on the main loop";
  // The scripted pick is answered on this turn of the loop, not inside the presenting call, so the
  // presentation is complete before the delegate dismisses the picker.
  RunLoop::main().runPending();
  ASSERT_TRUE(screen_->picked);
  EXPECT_EQ(screen_->picked->mediaType, "public.image");
  EXPECT_EQ(screen_->picked->originalImage.width(), 2);
  EXPECT_EQ(screen_->picked->referenceURL, "file://" + path);
  EXPECT_EQ(screen_->presentedViewController(), nullptr);

  auto second = std::make_shared<UIImagePickerController>();
  second->setDelegate(screen_);
  screen_->presentViewController(second, false);
  // The second picker takes the next entry of the script, the cancellation, and closes through the
  // delegate's other method.
  RunLoop::main().runPending();
  EXPECT_EQ(screen_->answers, (std::vector<std::string>{"picked", "pick cancelled"}));
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
}

TEST_F(ModalControllersTest, AFileThatIsNotAPictureIsRefused) {
  const std::string text = home_.path() + "/notes.txt";
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(text, Data{'h', 'i'}));
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen_);
  screen_->presentViewController(picker, false);
  // The file exists, but its two bytes are no image, so the choice fails at decoding and not at
  // finding the file.
  EXPECT_FALSE(picker->choose(text));
  // The result is kept so that its error can be read. A missing file is reported with the same
  // "not a picture" wording.
  auto missing = picker->choose(home_.path() + "/missing.png");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().localizedDescription().find("not a picture"), std::string::npos);
  EXPECT_TRUE(screen_->answers.empty());
  EXPECT_EQ(screen_->presentedViewController(), picker) << "the picker stays open";
  // Earlier refusals do not use up the picker's answer, so a real picture is still accepted.
  EXPECT_TRUE(picker->choose(pictureFile()));
  // The screen has dismissed the picker by now. The second choice is refused even though the file
  // is valid, and the delegate is not called again.
  EXPECT_FALSE(picker->choose(pictureFile())) << "one answer only";
  EXPECT_EQ(screen_->answers, std::vector<std::string>{"picked"});
}

TEST_F(ModalControllersTest, ThePickersScreenTakesAChosenFileOrItsCancelButton) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen_);
  screen_->presentViewController(picker, false);
  // The cast doubles as a check that the picker's view is of the expected kind; the assertion
  // stops the test before a null pointer could be used.
  auto view = std::dynamic_pointer_cast<ImagePickerView>(picker->view());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->titleLabel()->text(), "照片");
  // From here on the view is used through its file choosing interface, which gives the accepted
  // types and takes a path.
  FileChoosing& chooser = *view;
  EXPECT_EQ(chooser.acceptedFileTypes(), "image/*");
  EXPECT_FALSE(chooser.chooseFile(home_.path() + "/missing.png"));
  EXPECT_TRUE(screen_->answers.empty()) << "a refused file leaves the picker open";
  // A file chosen through the view is answered within the call, unlike a scripted pick, so the
  // answer and the dismissal can be checked without running the loop.
  EXPECT_TRUE(chooser.chooseFile(pictureFile()));
  EXPECT_EQ(screen_->answers, std::vector<std::string>{"picked"});
  EXPECT_EQ(screen_->presentedViewController(), nullptr);

  auto second = std::make_shared<UIImagePickerController>();
  // The source is set before the view is first asked for; the title of that view then differs from
  // the photo library's.
  second->setSourceType(UIImagePickerControllerSourceType::SavedPhotosAlbum);
  second->setDelegate(screen_);
  screen_->presentViewController(second, false);
  auto secondView = std::dynamic_pointer_cast<ImagePickerView>(second->view());
  ASSERT_TRUE(secondView);
  EXPECT_EQ(secondView->titleLabel()->text(), "相机胶卷");
  const UIButton& cancel = *secondView->cancelButton();
  // The tap goes to the middle of the button. Converting to a null view gives window coordinates,
  // since the button's own bounds say nothing about where it lies in the window.
  TouchInjector::tap(cancel.convertPointToView(
      CGPoint{cancel.bounds().size.width / 2, cancel.bounds().size.height / 2}, nullptr));
  // Lets the injected touch run its course before the answers are read. The cancellation is then
  // added after the first picker's answer, as both pickers share the screen.
  TouchInjector::runUntilIdle();
  EXPECT_EQ(screen_->answers, (std::vector<std::string>{"picked", "pick cancelled"}));
}

}  // namespace
}  // namespace qimu::test
