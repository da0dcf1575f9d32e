/*
 * Saves small pictures to the photo album and checks the stored file, the answer to the caller and
 * the outbox line. The answer comes only when the main loop runs, so each test saves, runs the
 * loop and then looks at the results. A failed save answers with an error and leaves neither a
 * picture nor a record.
 */
#include "platform/services/photo_album.h"

#include "platform/ui/image_codec.h"
#include "services/services_test_support.h"

namespace qimu {
namespace {

UIImage picture(int width, int height) {
  // A pixel takes four bytes, so a 3 by 2 picture has 24, each set to 200. Encoding it as JPEG
  // means that the PNG format checked later comes from the save and not from the source.
  Bitmap bitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 200)};
  return *UIImage::fromData(*encodeJPEG(bitmap, 0.8));
}

class PhotoAlbumTest : public test::ServicesTest {};

TEST_F(PhotoAlbumTest, SavedPictureIsAPngUnderPicturesAndTheCompletionRunsOnTheMainLoop) {
  std::vector<std::optional<Error>> answers;
  auto completion = [&](const UIImage& image, const std::optional<Error>& error) {
    EXPECT_TRUE(isMainThread());
    EXPECT_EQ(image.width(), 3);
    answers.push_back(error);
  };
  UIImageWriteToSavedPhotosAlbum(picture(3, 2), completion);
  UIImageWriteToSavedPhotosAlbum(picture(3, 2), completion);
  EXPECT_TRUE(answers.empty());
  RunLoop::main().runPending();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].has_value());

  const std::vector<std::string> paths = PhotoAlbum::savedPicturePaths();
  ASSERT_EQ(paths.size(), 2u);
  // Numbering starts at 1 with four digits, and saving the same picture twice gives two files
  // instead of overwriting the first.
  EXPECT_EQ(paths[0], PhotoAlbum::folderPath() + "/IMG_0001.png");
  EXPECT_EQ(paths[1], PhotoAlbum::folderPath() + "/IMG_0002.png");
  std::optional<UIImage> saved = UIImage::fromFile(paths[0]);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->format(), ImageFormat::PNG);
  EXPECT_EQ(saved->width(), 3);
  EXPECT_EQ(saved->height(), 2);

  std::vector<Value> lines = outboxLines("photo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["path"], Value(paths[0]));
  EXPECT_EQ(lines[0]["width"], Value(3));
}

TEST_F(PhotoAlbumTest, UnwritableAlbumAnswersAnErrorAndRecordsNothing) {
  // A plain file at the folder's path keeps the folder from being made, so the save has to fail.
  ASSERT_TRUE(writeFileAtomically(PhotoAlbum::folderPath(), Data{'x'}));
  std::optional<Error> answer;
  // Kept apart from the answer, because an empty answer could mean either success or no call at
  // all.
  bool called = false;
  UIImageWriteToSavedPhotosAlbum(picture(2, 2), [&](const UIImage&, const std::optional<Error>& e) {
    called = true;
    answer = e;
  });
  RunLoop::main().runPending();
  ASSERT_TRUE(called);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->domain, kPhotoAlbumErrorDomain);
  EXPECT_EQ(answer->code, kPhotoAlbumErrorWriteFailed);
  EXPECT_FALSE(answer->localizedDescription().empty());
  EXPECT_TRUE(PhotoAlbum::savedPicturePaths().empty());
  EXPECT_TRUE(Outbox::shared().records("photo").empty());
}

}  // namespace
}  // namespace qimu
