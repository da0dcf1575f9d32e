#pragma once
// YRPhotoBrowser: the full-screen picture browser. One page per picture on a paging strip
// that leaves 20 points between pictures, only the pages in sight kept as views; the pictures
// next to the one shown are loaded ahead and every other picture loaded from a file or an
// address is let go. A bar holds the back button, the position ("3 / 7") and the share
// button, whose sheet saves the picture to the photo album, mails it or hands it to the
// sharing service. The bar and the status bar hide 5 s after the last touch; a tap on the
// picture brings them back. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_text_view.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/zooming_image_page.h"
#include "reader/yr_photo.h"

namespace qimu {

class YRPhotoBrowser : public UIViewController,
                       public UIScrollViewDelegate,
                       public YRPhotoDelegate,
                       public UIActionSheetDelegate,
                       public MFMailComposeViewControllerDelegate,
                       public ZoomingImagePageHost {
 public:
  static constexpr double kPagePadding = 10;
  static constexpr double kHideControlsDelay = 5;
  static constexpr double kControlsFadeDuration = 0.35;
  static constexpr double kLayoutDelay = 0.1;
  static constexpr double kCaptionHeight = 80;
  static constexpr double kBarHeight = 44;

  // `initWithPhotos:`: full-screen, hides a tab bar when pushed, page 0.
  static std::shared_ptr<YRPhotoBrowser> create(std::vector<std::shared_ptr<YRPhoto>> photos);
  YRPhotoBrowser();
  ~YRPhotoBrowser() override;
  std::string className() const override { return "YRPhotoBrowser"; }

  const std::vector<std::shared_ptr<YRPhoto>>& photos() const { return photos_; }
  unsigned long currentPageIndex() const { return currentPageIndex_; }
  // Before the view is loaded only: the index when it names a photo, else 0.
  void setInitialPageIndex(unsigned long index);
  bool needTitle() const { return needTitle_; }
  void setNeedTitle(bool needTitle) { needTitle_ = needTitle; }

  // The photo's loaded picture; for one not loaded, starts its background load (the browser
  // listening) and answers none.
  std::optional<UIImage> imageAtIndex(unsigned long index) override;
  void jumpToPageAtIndex(unsigned long index);
  void gotoPreviousPage();
  void gotoNextPage();
  void toggleControls() override;
  void hideControls() { setControlsHidden(true); }
  void setControlsHidden(bool hidden);
  void hideControlsAfterDelay() override;
  void cancelControlHiding() override;
  bool areControlsHidden() const;
  // Shows the caption area when it is hidden, hides it when shown.
  void showTitle();
  CGRect frameForNavigationBarAtOrientation(UIInterfaceOrientation orientation) const;

  // Bar actions.
  void back(const ObjectPtr& sender);
  void sharePhoto(const ObjectPtr& sender);

  // Views and state, for the screen's owner and tests.
  const std::shared_ptr<UIScrollView>& pagingScrollView() const { return pagingScrollView_; }
  const std::shared_ptr<UIView>& toolbar() const { return toolbar_; }
  const std::shared_ptr<UILabel>& navTitle() const { return navTitle_; }
  const std::shared_ptr<UIButton>& btnShare() const { return btnShare_; }
  const std::shared_ptr<UIView>& titleView() const { return titleView_; }
  const std::shared_ptr<UITextView>& titleLable() const { return titleLable_; }
  const std::vector<std::shared_ptr<ZoomingImagePage>>& visiblePages() const {
    return visiblePages_;
  }
  const std::vector<std::shared_ptr<ZoomingImagePage>>& recycledPages() const {
    return recycledPages_;
  }
  bool hasControlHidingTimer() const { return controlVisibilityTimer_ && controlVisibilityTimer_->isValid(); }
  bool showingMailController() const { return showingMailController_; }
  bool isHideStatusBar() const { return isHideStatusBar_; }
  const std::shared_ptr<UIActionSheet>& shareSheet() const { return shareSheet_; }
  std::shared_ptr<UIBarButtonItem> previousButton() const { return previousButton_; }
  std::shared_ptr<UIBarButtonItem> nextButton() const { return nextButton_; }

  // Geometry.
  CGRect frameForPagingScrollView() const;
  CGRect frameForPageAtIndex(unsigned long index) const;
  CGSize contentSizeForPagingScrollView() const;
  CGPoint contentOffsetForPageAtIndex(unsigned long index) const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The controls hide 5 s after the browser comes on screen.
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyle::LightContent; }
  bool prefersStatusBarHidden() const override { return isHideStatusBar_; }
  bool shouldAutorotate() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                        double duration) override;
  void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                 double duration) override;
  void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) override;

  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
  void photoDidFinishLoading(YRPhoto& photo) override;
  void photoDidFailToLoad(YRPhoto& photo) override;
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;
  void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                             const std::optional<Error>& error) override;

  void performLayout();
  void updateNavigation();
  void tilePages();
  void didStartViewingPageAtIndex(unsigned long index);

 private:
  std::shared_ptr<YRPhotoBrowser> self();
  void setupPage();
  bool isDisplayingPageForIndex(unsigned long index) const;
  std::shared_ptr<ZoomingImagePage> pageDisplayingPhoto(const YRPhoto& photo) const;
  void configurePage(ZoomingImagePage& page, unsigned long index);
  std::optional<unsigned long> indexOfPhoto(const YRPhoto& photo) const;
  void savePhoto(const UIImage& image);
  void mailPhoto(const UIImage& image);
  void releaseAllUnderlyingPhotos();
  // Lets go of the strip, the bar and the caption area.
  void releaseViews();

  std::vector<std::shared_ptr<YRPhoto>> photos_;
  unsigned long currentPageIndex_ = 0;
  unsigned long pageIndexBeforeRotation_ = 0;
  std::shared_ptr<UIScrollView> pagingScrollView_;
  std::vector<std::shared_ptr<ZoomingImagePage>> visiblePages_;
  std::vector<std::shared_ptr<ZoomingImagePage>> recycledPages_;
  std::shared_ptr<UIView> toolbar_;
  std::shared_ptr<UILabel> navTitle_;
  std::shared_ptr<UIButton> btnShare_;
  std::shared_ptr<UIView> titleView_;
  std::shared_ptr<UITextView> titleLable_;
  std::shared_ptr<Timer> controlVisibilityTimer_;
  std::shared_ptr<UIActionSheet> shareSheet_;
  std::shared_ptr<UIBarButtonItem> previousButton_;
  std::shared_ptr<UIBarButtonItem> nextButton_;
  bool performingLayout_ = false;
  bool rotating_ = false;
  bool showingMailController_ = false;
  bool isHideStatusBar_ = false;
  bool needTitle_ = false;
  bool oldShowStatus_ = false;
  UIBarStyle oldBarStyle_ = UIBarStyle::Default;
  std::optional<UIColor> oldBarTintColor_;
  UIStatusBarStyle oldStatusBarStyle_ = UIStatusBarStyle::Default;
  bool showNavigationBar_ = true;
};

}  // namespace qimu
