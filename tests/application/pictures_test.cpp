// The picture downloads a reader hands to the application delegate: saved to the photo album
// or mailed, with the results told as tips.
#include <gtest/gtest.h>

#include "application_test_support.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/net/http_request.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/photo_album.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu::testing {
namespace {

// No doubles are registered here: results are read from the photo album, the presented mail
// composers and the current tip.
class PicturesTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    delegate = launch();
  }
  // The request is never started. It only carries the user information from which the delegate
  // chooses what to do, while the tests pass the downloaded bytes or the error directly.
  std::shared_ptr<HttpRequest> request(Dictionary userInfo) {
    auto r = HttpRequest::requestWithURL(*URL::parse("http://img.example.com/p.png"));
    r->setUserInfo(std::move(userInfo));
    return r;
  }
  // Encodes the test picture afresh on each call, so comparing two results relies on the encoder
  // giving the same bytes for the same picture.
  SharedData pictureBytes() {
    return std::make_shared<const Data>(*UIImagePNGRepresentation(*picture()));
  }
  // Takes the text of the first label among the tip's subviews. Having no tip and having a tip
  // without a label both give nullopt.
  std::optional<std::string> tip() {
    auto strip = NLBaseAlert::currentTip();
    if (!strip) return std::nullopt;
    for (const auto& view : strip->subviews()) {
      if (auto label = std::dynamic_pointer_cast<UILabel>(view)) return label->text();
    }
    return std::nullopt;
  }
  std::shared_ptr<MFMailComposeViewController> presentedComposer() {
    auto shown = MFMailComposeViewController::presentedComposers();
    // The latest composer counts; the empty case is tested first because back() on an empty
    // container is undefined.
    return shown.empty() ? nullptr : shown.back();
  }
  std::shared_ptr<BBSDelegate> delegate;
};

TEST_F(PicturesTest, AFailedDownloadIsToldAsATip) {
  // Use 0 would save the picture, but here the error comes with null data, so only the tip may
  // appear.
  delegate->WOptionResult(*request({{"use", Value(0)}}), nullptr, Error("ASIHTTPRequestErrorDomain", 1));
  EXPECT_EQ(tip(), "下载图片失败！");
  EXPECT_TRUE(PhotoAlbum::savedPicturePaths().empty());
}

TEST_F(PicturesTest, OnlyUseZeroAndOneDoAnything) {
  delegate->WOptionResult(*request({{"use", Value(2)}}), pictureBytes(), std::nullopt);
  // This request has no "use" entry at all; reading the missing value as 0 would save the picture.
  delegate->WOptionResult(*request({{"type", Value("image")}}), pictureBytes(), std::nullopt);
  // Gives queued and delayed work a chance to run, so the negative checks below would also catch a
  // late save or composer.
  RunLoop::main().runPending();
  process.clock()->advance(1);
  EXPECT_TRUE(PhotoAlbum::savedPicturePaths().empty());
  EXPECT_FALSE(presentedComposer());
  EXPECT_FALSE(tip());
}

TEST_F(PicturesTest, UseZeroSavesToThePhotoAlbum) {
  delegate->WOptionResult(*request({{"use", Value(0)}}), pictureBytes(), std::nullopt);
  RunLoop::main().runPending();  // the album's completion
  EXPECT_EQ(PhotoAlbum::savedPicturePaths().size(), 1u);
  EXPECT_EQ(tip(), "图片已经保存到相册！");
}

TEST_F(PicturesTest, UseOneMailsThePictureAndTellsTheOutcome) {
  delegate->WOptionResult(*request({{"use", Value(1)}}), pictureBytes(), std::nullopt);
  process.clock()->advance(1);
  auto composer = presentedComposer();
  ASSERT_TRUE(composer);
  // The composer must be the kit's subclass, not merely the platform class the helper returns.
  EXPECT_TRUE(std::dynamic_pointer_cast<KWMFMailComposeViewController>(composer));
  const MailMessage& mail = composer->message();
  EXPECT_EQ(mail.subject, "");
  EXPECT_EQ(mail.body, "\r\n\r\n[发自iPhone客户端 • 栖木漫阅]");
  EXPECT_FALSE(mail.isHTML);
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(mail.attachments[0].mimeType, "application/imag");
  EXPECT_EQ(mail.attachments[0].fileName, "image.png");
  EXPECT_EQ(mail.attachments[0].data, *pictureBytes());

  composer->finish(MFMailComposeResult::Sent);
  process.clock()->advance(1);
  EXPECT_FALSE(presentedComposer()) << "dismissed";
  EXPECT_EQ(tip(), "发送完成!");
}

TEST_F(PicturesTest, MailFailuresAndAMissingMailAccountAreTips) {
  // Goes straight to the mail step, without a request or its "use" value.
  delegate->sendImageFromEmail(*picture());
  process.clock()->advance(1);
  ASSERT_TRUE(presentedComposer());
  presentedComposer()->finish(MFMailComposeResult::Failed);
  process.clock()->advance(1);
  EXPECT_EQ(tip(), "发送失败，请检查你的配置");
  // Lets time pass so that the first half's composer and tip are not mistaken for results of the
  // second.
  process.clock()->advance(3);

  MFMailComposeViewController::setCanSendMail(false);
  delegate->sendImageFromEmail(*picture());
  // The clock is not advanced here: the refusal is told at once, in place of a composer.
  EXPECT_EQ(tip(), "你不能发送邮件,请检查你的配置");
  EXPECT_FALSE(presentedComposer());
}

}  // namespace
}  // namespace qimu::testing
