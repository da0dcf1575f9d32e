#include "platform/ui/zooming_image_page.h"

#include <gtest/gtest.h>

#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_image_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

// A 240 x 160 picture.
UIImage widePicture() {
  return *UIImage::fromFile(std::string(QIMU_SOURCE_DIR) +
                            "/sample-site/pages/img.example.com/pic/sample/1.png");
}

class RecordingHost : public ZoomingImagePageHost {
 public:
  std::optional<UIImage> imageAtIndex(unsigned long index) override {
    asked.push_back(index);
    return image;
  }
  void toggleControls() override { ++toggles; }
  void cancelControlHiding() override { ++cancels; }
  void hideControlsAfterDelay() override { ++hides; }
  std::optional<UIImage> image;
  std::vector<unsigned long> asked;
  int toggles = 0, cancels = 0, hides = 0;
};

class ZoomingImagePageTest : public testing::UITest {
 protected:
  void SetUp() override {
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
    page = ZoomingImagePage::create();
    page->setHost(host);
    page->setFrame(CGRectMake(0, 0, 120, 200));
    page->setIndex(3);
    root->view()->addSubview(page);
  }
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<ZoomingImagePage> page;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(ZoomingImagePageTest, ASpinnerWaitsForThePictureWhichThenFitsThePageAndAFailureReplacesIt) {
  page->displayImage();
  EXPECT_EQ(host->asked, std::vector<unsigned long>{3});
  EXPECT_TRUE(page->isShowingSpinner());

  host->image = widePicture();
  page->displayImage();
  EXPECT_FALSE(page->isShowingSpinner());
  EXPECT_DOUBLE_EQ(page->minimumZoomScale(), 0.5);
  EXPECT_DOUBLE_EQ(page->maximumZoomScale(), 1);
  EXPECT_DOUBLE_EQ(page->zoomScale(), 0.5);
  page->layoutIfNeeded();
  EXPECT_EQ(page->imageView()->frame(), CGRectMake(0, 60, 120, 80)) << "centred in the page";

  page->displayImageFailure();
  EXPECT_TRUE(page->isShowingFailure());
  EXPECT_FALSE(page->imageView()->image().has_value());
}

TEST_F(ZoomingImagePageTest, ASingleTapTogglesTheControlsAfterItsDelayButADoubleTapDoesNot) {
  host->image = widePicture();
  page->displayImage();
  TouchInjector::tap(CGPoint{60, 100});
  TouchInjector::runUntilIdle();
  clock.advance(1);
  EXPECT_EQ(host->toggles, 1);

  TouchInjector::doubleTap(CGPoint{60, 100});
  TouchInjector::runUntilIdle();
  clock.advance(1);
  EXPECT_EQ(host->toggles, 1);
  EXPECT_GE(host->hides, 1);
  EXPECT_DOUBLE_EQ(page->zoomScale(), page->maximumZoomScale()) << "zoomed in where tapped";
}

}  // namespace
}  // namespace qimu
