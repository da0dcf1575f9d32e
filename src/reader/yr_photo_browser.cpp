/*
 * Shows a list of photos as pages side by side in a paging scroll view, with fading controls, an
 * optional caption and a share menu. viewDidLoad builds the views and tilePages places just the
 * pages in sight, reusing those scrolled away. Scrolling moves currentPageIndex_, which drives the
 * loading of neighbours and the release of distant pictures. Photos load in the background and
 * report back to the browser, which passes the result to the page on show. Layout and rotation
 * suspend the scroll handling while they resize the strip. Disappearing tears everything down,
 * except behind the mail sheet.
 */
#include "reader/yr_photo_browser.h"

#include <algorithm>
#include <cmath>

#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/services/photo_album.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_image_object.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

namespace {

// The application delegate opens the sharing service's sheet for the object.
constexpr char kShareSDKNotification[] = "kw_share_sdk_notification";
constexpr char kMailSignature[] = "\r\n[发自iPhone客户端 • 栖木漫阅]";

// floor(x / width) within 0 ... last.
unsigned long pageAt(double x, double width, unsigned long last) {
  // Written as a negation so that a NaN width is caught along with zero and negative ones; each
  // gives page 0.
  if (!(width > 0)) return 0;
  const double page = std::floor(x / width);
  if (!std::isfinite(page) || page < 0) return 0;
  // The inner limit comes before the cast because converting a double too large for the integer
  // type is undefined. With a width of 340, x = 700 gives page 2, or page 1 if that is the last.
  return std::min(static_cast<unsigned long>(std::min(page, 1e9)), last);
}

}  // namespace

std::shared_ptr<YRPhotoBrowser> YRPhotoBrowser::create(
    std::vector<std::shared_ptr<YRPhoto>> photos) {
  auto browser = std::make_shared<YRPhotoBrowser>();
  browser->photos_ = std::move(photos);
  return browser;
}

YRPhotoBrowser::YRPhotoBrowser() {
  setWantsFullScreenLayout(true);
  setHidesBottomBarWhenPushed(true);
}

YRPhotoBrowser::~YRPhotoBrowser() {
  // The delayed performLayout is registered under this pointer, so it is withdrawn before the
  // address becomes invalid.
  RunLoop::main().cancelPerforms(this);
  if (controlVisibilityTimer_) controlVisibilityTimer_->invalidate();
  // The view tree may keep the scroll view longer than the browser, whose delegate part must not
  // be called by then.
  if (pagingScrollView_) pagingScrollView_->setDelegate({});
}

// Needs a shared_ptr that already owns the browser, so it cannot be used in the constructor.
std::shared_ptr<YRPhotoBrowser> YRPhotoBrowser::self() {
  return std::static_pointer_cast<YRPhotoBrowser>(shared_from_this());
}

void YRPhotoBrowser::setInitialPageIndex(unsigned long index) {
  // Once the view is loaded the strip already stands at its starting page, so a later call is
  // ignored. An index past the end falls back to the first photo.
  if (isViewLoaded()) return;
  currentPageIndex_ = index < photos_.size() ? index : 0;
}

// ---- Geometry ----

CGRect YRPhotoBrowser::frameForPagingScrollView() const {
  // The strip sticks out of the view by kPagePadding on each side, which puts the gap between
  // pages off screen at rest. If the padding were 10 and the view 320 wide, the strip would start
  // at -10 and be 340 wide. The const_cast is there because view() is not const.
  CGRect frame = const_cast<YRPhotoBrowser*>(this)->view()->bounds();
  frame.origin.x -= kPagePadding;
  frame.size.width += 2 * kPagePadding;
  return frame;
}

CGRect YRPhotoBrowser::frameForPageAtIndex(unsigned long index) const {
  // Once the strip exists its own bounds are the measure, so it must be resized before the frames
  // of its pages. With a strip 340 wide and a padding of 10, page 2 starts at 2 * 340 + 10 = 690
  // and is 320 wide.
  const CGRect strip = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
  return CGRectMake(strip.size.width * static_cast<double>(index) + kPagePadding, 0,
                    strip.size.width - 2 * kPagePadding, strip.size.height);
}

CGSize YRPhotoBrowser::contentSizeForPagingScrollView() const {
  const CGRect strip = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
  return CGSize{strip.size.width * static_cast<double>(photos_.size()), strip.size.height};
}

CGPoint YRPhotoBrowser::contentOffsetForPageAtIndex(unsigned long index) const {
  const CGRect strip = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
  // A whole number of strip widths, as paging needs: page 2 of a strip 340 wide rests at 680. The
  // strip's overhang then cancels the page's padding, and the picture fills the view exactly.
  return CGPoint{strip.size.width * static_cast<double>(index), 0};
}

CGRect YRPhotoBrowser::frameForNavigationBarAtOrientation(UIInterfaceOrientation orientation) const {
  const double width = const_cast<YRPhotoBrowser*>(this)->view()->bounds().size.width;
  const double height = UIInterfaceOrientationIsPortrait(orientation) ? 44 : 32;
  return CGRectMake(0, 20, width, height);
}

UIInterfaceOrientationMask YRPhotoBrowser::supportedInterfaceOrientations() const {
  return UIInterfaceOrientationMaskAll;
}

// ---- Set-up ----

void YRPhotoBrowser::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::blackColor());
  // Despite its name this is true when the status bar was hidden. It is read before viewWillAppear
  // shows the bar, and viewWillDisappear puts it back.
  oldShowStatus_ = UIApplication::sharedApplication()->isStatusBarHidden();
  setupPage();
  updateNavigation();
  std::weak_ptr<Object> weak = weak_from_this();
  // The layout is repeated after kLayoutDelay with the bounds the view has by then. The block
  // holds the browser weakly, so a pending layout does not keep it alive.
  RunLoop::main().performAfter(kLayoutDelay, this, "performLayout", [weak] {
    if (auto browser = std::static_pointer_cast<YRPhotoBrowser>(weak.lock())) {
      browser->performLayout();
    }
  });
}

void YRPhotoBrowser::setupPage() {
  const UIViewPtr& root = view();
  const CGRect bounds = root->bounds();
  std::weak_ptr<Object> weak = weak_from_this();

  // The strip is added first so that the toolbar and the caption, added later, lie above the
  // pages.
  pagingScrollView_ = std::make_shared<UIScrollView>(frameForPagingScrollView());
  pagingScrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                         UIViewAutoresizingFlexibleHeight);
  pagingScrollView_->setPagingEnabled(true);
  pagingScrollView_->setShowsHorizontalScrollIndicator(false);
  pagingScrollView_->setShowsVerticalScrollIndicator(false);
  pagingScrollView_->setBackgroundColor(UIColor::blackColor());
  // This pointer shares ownership with the browser but points at its delegate base. The same form
  // is used wherever the browser hands itself out as a listener, host or delegate.
  pagingScrollView_->setDelegate(
      std::shared_ptr<UIScrollViewDelegate>(self(), static_cast<UIScrollViewDelegate*>(this)));
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  root->addSubview(pagingScrollView_);
  // The content size has to be set before this, since an offset makes sense only within the
  // content.
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentPageIndex_));

  // This position is provisional: performLayout moves the toolbar to the lower edge of the view.
  toolbar_ = std::make_shared<UIView>(CGRectMake(0, 20, bounds.size.width, kBarHeight));
  toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  toolbar_->setBackgroundColor(UIColor::clearColor());
  auto backButton = std::make_shared<UIButton>(UIButtonType::Custom);
  backButton->setFrame(CGRectMake(0, 0, 44, 44));
  backButton->setImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  backButton->addTarget(TargetAction(weak, "back:", [weak](const ObjectPtr& sender) {
                          if (auto b = std::static_pointer_cast<YRPhotoBrowser>(weak.lock())) {
                            b->back(sender);
                          }
                        }),
                        UIControlEventTouchUpInside);
  btnShare_ = std::make_shared<UIButton>(UIButtonType::Custom);
  btnShare_->setFrame(CGRectMake(bounds.size.width - 44, 0, 44, 44));
  btnShare_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  btnShare_->setImage(imageNamed("nav_btn_sent.png"), UIControlStateNormal);
  btnShare_->addTarget(TargetAction(weak, "sharePhoto:", [weak](const ObjectPtr& sender) {
                         if (auto b = std::static_pointer_cast<YRPhotoBrowser>(weak.lock())) {
                           b->sharePhoto(sender);
                         }
                       }),
                       UIControlEventTouchUpInside);
  // The position title spans the bar; the buttons lie over its ends.
  navTitle_ = std::make_shared<UILabel>(CGRectMake(0, 0, bounds.size.width, kBarHeight));
  navTitle_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  navTitle_->setBackgroundColor(UIColor::clearColor());
  navTitle_->setTextColor(UIColor::whiteColor());
  navTitle_->setFont(UIFont::systemFontOfSize(17));
  navTitle_->setTextAlignment(NSTextAlignment::Center);
  toolbar_->addSubview(navTitle_);
  toolbar_->addSubview(backButton);
  toolbar_->addSubview(btnShare_);
  root->addSubview(toolbar_);

  // Without needTitle_ the caption views stay null, so the methods that touch them test for that
  // first.
  if (needTitle_) {
    titleView_ = std::make_shared<UIView>(
        CGRectMake(0, bounds.size.height - kCaptionHeight, bounds.size.width, kCaptionHeight));
    titleView_->setBackgroundColor(UIColor(0.0, 0.5));
    titleView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleTopMargin);
    titleLable_ = std::make_shared<UITextView>(CGRectMake(5, 0, bounds.size.width - 10, 70));
    titleLable_->setEditable(false);
    titleLable_->setTextColor(UIColor::whiteColor());
    titleLable_->setBackgroundColor(UIColor::clearColor());
    titleLable_->setFont(UIFont::systemFontOfSize(13));
    titleLable_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    titleView_->addSubview(titleLable_);
    root->addSubview(titleView_);
  }

  visiblePages_.clear();
  recycledPages_.clear();
  // Places the starting page now instead of waiting for the first scroll.
  tilePages();
}

// ---- Pages ----

bool YRPhotoBrowser::isDisplayingPageForIndex(unsigned long index) const {
  return std::any_of(visiblePages_.begin(), visiblePages_.end(),
                     [index](const auto& page) { return page->index() == index; });
}

std::optional<unsigned long> YRPhotoBrowser::indexOfPhoto(const YRPhoto& photo) const {
  for (size_t i = 0; i < photos_.size(); ++i) {
    // Photos are matched by identity, so two entries with the same address remain distinct.
    if (photos_[i].get() == &photo) return i;
  }
  return std::nullopt;
}

// Null when the photo is no longer in the list or its page is out of sight. Load reports rely on
// this to ignore photos that are not on show.
std::shared_ptr<ZoomingImagePage> YRPhotoBrowser::pageDisplayingPhoto(const YRPhoto& photo) const {
  std::optional<unsigned long> index = indexOfPhoto(photo);
  if (!index) return nullptr;
  for (const auto& page : visiblePages_) {
    if (page->index() == *index) return page;
  }
  return nullptr;
}

void YRPhotoBrowser::configurePage(ZoomingImagePage& page, unsigned long index) {
  // Frame and index are both renewed before the picture is shown, since a recycled page still has
  // the frame of its former place.
  page.setFrame(frameForPageAtIndex(index));
  page.setIndex(index);
  page.displayImage();
}

void YRPhotoBrowser::tilePages() {
  // The empty list must be ruled out here, because size() - 1 below would wrap around to a huge
  // index.
  if (!pagingScrollView_ || photos_.empty()) return;
  const CGRect visible = pagingScrollView_->bounds();
  const double width = visible.size.width;
  const unsigned long last = photos_.size() - 1;
  // Takes in a page only when its picture, not just its padding, reaches the view. With a padding
  // of 10 and a width of 340, resting on page 1 gives 360 / 340 and 659 / 340, so both ends are 1.
  // Once the left edge has moved from 340 to 361, the far end becomes 680 / 340 = 2 and the next
  // page is placed.
  const unsigned long first = pageAt(CGRectGetMinX(visible) + 2 * kPagePadding, width, last);
  const unsigned long end = pageAt(CGRectGetMaxX(visible) - 2 * kPagePadding - 1, width, last);

  // Pages that left the range are collected before new ones are needed, so the loop below can
  // reuse them at once.
  for (auto it = visiblePages_.begin(); it != visiblePages_.end();) {
    if ((*it)->index() < first || (*it)->index() > end) {
      (*it)->setIndex(ZoomingImagePage::kNoIndex);
      (*it)->removeFromSuperview();
      // The page is kept for reuse with kNoIndex, so it no longer stands for a photo.
      recycledPages_.push_back(*it);
      it = visiblePages_.erase(it);
    } else {
      ++it;
    }
  }
  for (unsigned long index = first; index <= end; ++index) {
    if (isDisplayingPageForIndex(index)) continue;
    std::shared_ptr<ZoomingImagePage> page;
    if (!recycledPages_.empty()) {
      page = recycledPages_.back();
      recycledPages_.pop_back();
    } else {
      // A page is created only when none is waiting for reuse. Its host is set this once and stays
      // with it through recycling.
      page = ZoomingImagePage::create();
      page->setHost(
          std::shared_ptr<ZoomingImagePageHost>(self(), static_cast<ZoomingImagePageHost*>(this)));
    }
    configurePage(*page, index);
    visiblePages_.push_back(page);
    pagingScrollView_->addSubview(page);
  }
}

std::optional<UIImage> YRPhotoBrowser::imageAtIndex(unsigned long index) {
  if (index >= photos_.size()) return std::nullopt;
  const std::shared_ptr<YRPhoto>& photo = photos_[index];
  // A picture already held is answered at once. Otherwise a background load starts and the answer
  // is none for now; the outcome arrives through photoDidFinishLoading or photoDidFailToLoad.
  // Asking again during the load starts no second one.
  if (std::optional<UIImage> image = photo->image()) return image;
  photo->obtainImageInBackgroundAndNotify(
      std::shared_ptr<YRPhotoDelegate>(self(), static_cast<YRPhotoDelegate*>(this)));
  return std::nullopt;
}

void YRPhotoBrowser::didStartViewingPageAtIndex(unsigned long index) {
  // Only the pictures around the one shown stay loaded.
  for (unsigned long i = 0; i < photos_.size(); ++i) {
    // Written with additions because index - 1 would wrap around at page 0. For index 5 the photos
    // 4, 5 and 6 are kept and the others released; pictures given in memory survive the release.
    if (i + 1 < index || i > index + 1) photos_[i]->releasePhoto();
  }
  auto listener = std::shared_ptr<YRPhotoDelegate>(self(), static_cast<YRPhotoDelegate*>(this));
  // Loads the neighbours ahead of a swipe. The two bounds tests drop the missing neighbour at
  // either end of the list.
  if (index > 0) {
    const auto& before = photos_[index - 1];
    if (!before->isImageAvailable()) before->obtainImageInBackgroundAndNotify(listener);
  }
  if (index + 1 < photos_.size()) {
    const auto& after = photos_[index + 1];
    if (!after->isImageAvailable()) after->obtainImageInBackgroundAndNotify(listener);
  }
}

void YRPhotoBrowser::performLayout() {
  // The delayed call can come after releaseViews, when there is no strip left to lay out.
  if (!pagingScrollView_) return;
  // Resizing the strip makes it report scrolls with half-changed bounds. The flag makes
  // scrollViewDidScroll ignore them, as they would otherwise retile and overwrite
  // currentPageIndex_.
  performingLayout_ = true;
  const CGRect bounds = view()->bounds();
  if (toolbar_) {
    toolbar_->setFrame(
        CGRectMake(0, bounds.size.height - kBarHeight, bounds.size.width, kBarHeight));
  }
  const unsigned long keep = currentPageIndex_;
  // The strip's frame must come first: the content size, page frames and offset below are all
  // computed from its new bounds.
  pagingScrollView_->setFrame(frameForPagingScrollView());
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  for (const auto& page : visiblePages_) {
    page->setFrame(frameForPageAtIndex(page->index()));
    // The zoom limits depend on the page's size, so they are renewed after its frame.
    page->setMaxMinZoomScalesForCurrentBounds();
  }
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(keep));
  currentPageIndex_ = keep;
  performingLayout_ = false;
}

void YRPhotoBrowser::updateNavigation() {
  if (!photos_.empty() && navTitle_) {
    // The index counts from 0 and the label from 1: index 0 of 12 photos reads "1 / 12".
    navTitle_->setText(std::to_string(currentPageIndex_ + 1) + " / " +
                       std::to_string(photos_.size()));
  }
  if (titleLable_ && currentPageIndex_ < photos_.size()) {
    // A photo without a title empties the caption, so the previous photo's text does not remain.
    titleLable_->setText(photos_[currentPageIndex_]->title().value_or(""));
  }
  if (previousButton_) previousButton_->setEnabled(currentPageIndex_ > 0);
  if (nextButton_) nextButton_->setEnabled(currentPageIndex_ + 1 < photos_.size());
}

void YRPhotoBrowser::jumpToPageAtIndex(unsigned long index) {
  if (index < photos_.size() && pagingScrollView_) {
    const CGRect page = frameForPageAtIndex(index);
    // Taking the padding off the page's left edge gives the same offset as
    // contentOffsetForPageAtIndex. The scroll report this causes updates currentPageIndex_, which
    // updateNavigation then shows.
    pagingScrollView_->setContentOffset(CGPoint{page.origin.x - kPagePadding, 0});
    updateNavigation();
  }
  hideControlsAfterDelay();
}

void YRPhotoBrowser::gotoPreviousPage() {
  if (currentPageIndex_ > 0) {
    jumpToPageAtIndex(currentPageIndex_ - 1);
  } else {
    hideControlsAfterDelay();
  }
}

// No bounds test is needed: past the last photo jumpToPageAtIndex does not move and only restarts
// the hiding timer.
void YRPhotoBrowser::gotoNextPage() { jumpToPageAtIndex(currentPageIndex_ + 1); }

// ---- Scrolling ----

void YRPhotoBrowser::scrollViewDidScroll(UIScrollView& scrollView) {
  // Ignores scroll reports caused by a layout or a rotation, and protects the size() - 1 below
  // from an empty list.
  if (performingLayout_ || rotating_ || photos_.empty()) return;
  tilePages();
  const CGRect b = scrollView.bounds();
  const unsigned long previous = currentPageIndex_;
  // The page under the middle of the strip is the current one, so it changes halfway through a
  // swipe: with a width of 340, a left edge of 171 puts the middle at 341, on page 1.
  currentPageIndex_ = pageAt(CGRectGetMidX(b), b.size.width, photos_.size() - 1);
  // Scroll reports come many times per swipe; loading and releasing happen only when the page
  // really changes.
  if (currentPageIndex_ != previous) didStartViewingPageAtIndex(currentPageIndex_);
}

void YRPhotoBrowser::scrollViewWillBeginDragging(UIScrollView&) { setControlsHidden(true); }

// The position and caption wait until the strip comes to rest, while currentPageIndex_ already
// changes during the swipe.
void YRPhotoBrowser::scrollViewDidEndDecelerating(UIScrollView&) { updateNavigation(); }

// ---- Controls ----

bool YRPhotoBrowser::areControlsHidden() const {
  // The status bar itself is the record of whether the controls are hidden. toggleControls and the
  // hiding timer both go by it, so it must change together with the bars.
  return UIApplication::sharedApplication()->isStatusBarHidden();
}

void YRPhotoBrowser::setControlsHidden(bool hidden) {
  if (photos_.empty()) return;
  isHideStatusBar_ = hidden;
  UIApplication::sharedApplication()->setStatusBarHidden(hidden, UIStatusBarAnimation::Fade);
  setNeedsStatusBarAppearanceUpdate();
  std::shared_ptr<UINavigationBar> bar;
  if (UINavigationController* navigation = navigationController()) {
    bar = navigation->navigationBar();
    const CGRect status = UIApplication::sharedApplication()->statusBarFrame();
    CGRect frame = bar->frame();
    // Places the navigation bar directly under the status bar, whose height is read after the
    // change made above.
    frame.origin.y = status.size.height;
    bar->setFrame(frame);
  }
  const double alpha = hidden ? 0 : 1;
  // The animation block holds the views themselves, not the browser, so it does not depend on the
  // browser's members while it runs.
  std::shared_ptr<UIView> strip = toolbar_;
  UIView::animateWithDuration(kControlsFadeDuration, [bar, strip, alpha] {
    if (bar) bar->setAlpha(alpha);
    if (strip) strip->setAlpha(alpha);
  });
  // After showing, this starts a new countdown; after hiding, it merely cancels the old one.
  hideControlsAfterDelay();
}

void YRPhotoBrowser::cancelControlHiding() {
  if (controlVisibilityTimer_) {
    controlVisibilityTimer_->invalidate();
    controlVisibilityTimer_.reset();
  }
}

void YRPhotoBrowser::hideControlsAfterDelay() {
  // The old timer goes first, so the delay counts from the latest call and two timers never run
  // together. Cancelling before the test below also means that hidden controls leave no timer
  // behind.
  cancelControlHiding();
  if (UIApplication::sharedApplication()->isStatusBarHidden()) return;
  std::weak_ptr<Object> weak = weak_from_this();
  // The timer holds the browser weakly and fires once.
  controlVisibilityTimer_ = Timer::scheduled(kHideControlsDelay, false, [weak](Timer&) {
    if (auto browser = std::static_pointer_cast<YRPhotoBrowser>(weak.lock())) {
      browser->hideControls();
    }
  });
}

void YRPhotoBrowser::toggleControls() { setControlsHidden(!areControlsHidden()); }

void YRPhotoBrowser::showTitle() {
  // Switches the caption between shown and hidden, independently of the other controls.
  if (titleView_) titleView_->setHidden(!titleView_->isHidden());
}

// ---- Rotation ----

void YRPhotoBrowser::willRotateToInterfaceOrientation(UIInterfaceOrientation, double) {
  // The page is remembered before the bounds change, and scroll reports are ignored until the
  // rotation has ended.
  pageIndexBeforeRotation_ = currentPageIndex_;
  rotating_ = true;
}

void YRPhotoBrowser::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation, double) {
  // Must precede performLayout, which positions the strip at currentPageIndex_.
  currentPageIndex_ = pageIndexBeforeRotation_;
  performLayout();
  hideControlsAfterDelay();
}

void YRPhotoBrowser::didRotateFromInterfaceOrientation(UIInterfaceOrientation) { rotating_ = false; }

// ---- Loading ----

void YRPhotoBrowser::photoDidFinishLoading(YRPhoto& photo) {
  // A neighbour loaded in advance usually has no page yet; its picture then waits in the photo
  // until tilePages brings the page in.
  if (auto page = pageDisplayingPhoto(photo)) {
    page->displayImage();
    if (titleLable_) titleLable_->setText(photo.title().value_or(""));
  }
}

void YRPhotoBrowser::photoDidFailToLoad(YRPhoto& photo) {
  // A failed load of a photo that is out of sight goes unmentioned.
  if (auto page = pageDisplayingPhoto(photo)) {
    if (titleLable_) {
      titleLable_->setTextAlignment(NSTextAlignment::Center);
      titleLable_->setText("该贴图没有可下载的图片.");
    }
    page->displayImageFailure();
  }
}

// ---- Sharing ----

void YRPhotoBrowser::sharePhoto(const ObjectPtr&) {
  if (photos_.empty()) return;
  // The order of the three titles fixes the button indexes 0, 1 and 2 that actionSheet switches
  // on, so the two must change together.
  shareSheet_ = UIActionSheet::create(
      "", std::shared_ptr<UIActionSheetDelegate>(self(), static_cast<UIActionSheetDelegate*>(this)),
      "取消", std::nullopt, {"保存图片到相册", "邮件转发图片", "更多共享"});
  shareSheet_->setActionSheetStyle(UIActionSheetStyle::BlackTranslucent);
  shareSheet_->showInView(view());
}

void YRPhotoBrowser::actionSheet(UIActionSheet& sheet, long buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  // The page is looked up when the choice is made. If its picture is not loaded, the choice has no
  // effect beyond starting the load.
  std::optional<UIImage> image = imageAtIndex(currentPageIndex_);
  switch (buttonIndex) {
    case 0:
      if (image) savePhoto(*image);
      break;
    case 1:
      if (image) mailPhoto(*image);
      break;
    case 2:
      if (image) {
        // The picture travels as the notification's object, wrapped because a UIImage is not
        // itself an object; the share button goes along as the sender.
        NotificationCenter::defaultCenter().post(
            kShareSDKNotification, Value(UIImageObject::withImage(*image)),
            Dictionary{{"sender", Value(btnShare_)}, {"rect", NSStringFromCGRect(CGRectZero)}});
      }
      break;
    default:
      break;
  }
}

void YRPhotoBrowser::savePhoto(const UIImage& image) {
  UIImageWriteToSavedPhotosAlbum(image, [](const UIImage&, const std::optional<Error>& error) {
    // One callback serves both outcomes: the error's own text if saving failed, otherwise the
    // success message.
    NLBaseAlert::ShowTipMessage(error ? error->localizedDescription()
                                      : Bundle::main().localizedString("图片已经保存到相册！"));
  });
}

void YRPhotoBrowser::mailPhoto(const UIImage& image) {
  showingMailController_ = true;
  if (!MFMailComposeViewController::canSendMail()) {
    NLBaseAlert::ShowTipMessage("你不能发送邮件,请检查你的配置");
    return;
  }
  auto composer = KWMFMailComposeViewController::create();
  composer->setMailComposeDelegate(std::shared_ptr<MFMailComposeViewControllerDelegate>(
      self(), static_cast<MFMailComposeViewControllerDelegate*>(this)));
  composer->setSubject("");
  // The signature begins with a line break of its own, so the body opens with two. The false marks
  // it as plain text, not HTML.
  composer->setMessageBody(std::string("\r\n") + kMailSignature, false);
  // If the picture cannot be encoded as PNG, the composer still opens, without an attachment.
  if (std::optional<Data> png = pngRepresentation(image)) {
    composer->addAttachmentData(std::move(*png), "image/png", "image.png");
  }
  presentModalViewController(composer, true);
}

void YRPhotoBrowser::mailComposeController(MFMailComposeViewController& controller,
                                           MFMailComposeResult result,
                                           const std::optional<Error>&) {
  // The sheet is closed whatever the result. A cancelled or saved draft gets no message.
  controller.dismissViewControllerAnimated(true);
  if (result == MFMailComposeResult::Sent) {
    NLBaseAlert::ShowTipMessage("发送完成!");
  } else if (result == MFMailComposeResult::Failed) {
    NLBaseAlert::ShowTipMessage("发送失败，请检查你的配置");
  }
}

// ---- Leaving ----

void YRPhotoBrowser::back(const ObjectPtr&) {
  UINavigationController* navigation = navigationController();
  // More than one controller on the stack means the browser was pushed and can be popped. As the
  // root, or without a navigation controller, it is dismissed instead.
  if (navigation && navigation->viewControllers().size() > 1) {
    navigation->popViewControllerAnimated(true);
  } else {
    dismissViewControllerAnimated(true);
  }
}

void YRPhotoBrowser::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto application = UIApplication::sharedApplication();
  // Runs on each appearance, so returning from the mail sheet shows the controls' bars again as
  // well.
  application->setStatusBarHidden(false, UIStatusBarAnimation::None);
  isHideStatusBar_ = false;
  application->setStatusBarStyle(UIStatusBarStyle::LightContent, true);
  if (UINavigationController* navigation = navigationController()) {
    navigation->navigationBar()->setBarStyle(UIBarStyle::BlackTranslucent);
    navigation->navigationBar()->setTintColor(std::nullopt);
    navigation->setNavigationBarHidden(false, false);
  }
}

void YRPhotoBrowser::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // The countdown begins only when the browser is really on screen, not during the transition.
  hideControlsAfterDelay();
}

void YRPhotoBrowser::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (UINavigationController* navigation = navigationController()) {
    // Hands the shared bars back in their former state, since the next screen uses the same
    // navigation bar and status bar.
    navigation->navigationBar()->setBarStyle(oldBarStyle_);
    navigation->navigationBar()->setTintColor(oldBarTintColor_);
    navigation->setNavigationBarHidden(!showNavigationBar_, false);
  }
  auto application = UIApplication::sharedApplication();
  application->setStatusBarHidden(oldShowStatus_, UIStatusBarAnimation::None);
  application->setStatusBarStyle(oldStatusBarStyle_, false);
  // A timer firing after this point would hide the status bar of the next screen.
  cancelControlHiding();
}

void YRPhotoBrowser::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  // The mail sheet also makes the browser disappear, but the photos and views are needed when it
  // closes. The flag is used up here, so the next disappearance does tear everything down.
  if (showingMailController_) {
    showingMailController_ = false;
    return;
  }
  // Releasing comes before clearing the list: it cancels running loads and makes the photos forget
  // the browser as their listener.
  releaseAllUnderlyingPhotos();
  photos_.clear();
  // The strip still has the visible pages as subviews, so they are cut off from the browser before
  // the lists let go of them.
  for (const auto& page : visiblePages_) page->setHost({});
  for (const auto& page : recycledPages_) page->setHost({});
  visiblePages_.clear();
  recycledPages_.clear();
  releaseViews();
  cancelControlHiding();
}

void YRPhotoBrowser::releaseViews() {
  // The root view still holds the strip after the pointer is reset, so its delegate must be
  // removed while it can be reached.
  if (pagingScrollView_) pagingScrollView_->setDelegate({});
  pagingScrollView_.reset();
  toolbar_.reset();
  navTitle_.reset();
  btnShare_.reset();
  titleView_.reset();
  titleLable_.reset();
}

void YRPhotoBrowser::viewDidUnload() {
  // photos_ is kept, unlike in viewDidDisappear, so a reloaded view can be built again; it starts
  // at the first photo.
  currentPageIndex_ = 0;
  visiblePages_.clear();
  recycledPages_.clear();
  releaseViews();
  UIViewController::viewDidUnload();
}

void YRPhotoBrowser::releaseAllUnderlyingPhotos() {
  for (const auto& photo : photos_) photo->releasePhoto();
}

void YRPhotoBrowser::didReceiveMemoryWarning() {
  // Includes the photo on show. Its page stays in place, and imageAtIndex loads the picture again
  // when it is next asked for.
  releaseAllUnderlyingPhotos();
  recycledPages_.clear();
  qlog("didReceiveMemoryWarning");
  UIViewController::didReceiveMemoryWarning();
}

}  // namespace qimu
