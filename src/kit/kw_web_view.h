#pragma once
// KWWebView: the web view of every screen that shows HTML (the thread reader, the in-app
// browser, the help page). On top of the platform's web view it gives:
//
//   - gestures on the page, reported to a KWWebDelegate with the touch point: single tap
//     (waiting for the double tap to fail; a tap on the scroll slider's track is the
//     slider's), double tap, left swipe, right swipe (phones only, and not from the 100
//     points at the left edge, which belong to the screen's swipe back), and a hold for a
//     recogniser its user attaches (handleLongPress);
//   - a pull header above the page: a page pulled down by 80 points or more and let go
//     reports pullFromTop, a page pushed more than 80 points past its end reports
//     pullFromBottom; while pulling, a ring fills and the text says what letting go does;
//   - the fast scroll slider at the left or right edge (KWWebScrollView), or the platform's
//     indicator, by the setting webSliderLeft (0 left, 1 right, 2 the platform's);
//   - script queries of the title, the selection and the window and scroll metrics, and the
//     selected picture read back from the pasteboard's web archive;
//   - a switch that refuses the standard edit menu's commands (on by default);
//   - paging: to the top, and down by one screen.
//
// The web view is its page scroller's delegate and its recognisers' delegate. Create it with
// initWithFrame (interface files do too), then set kwWebDelegate, and call updateScrollBar
// again after changing the margins or the setting. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/kw_web_scroll_view.h"
#include "platform/foundation/data.h"
#include "platform/graphics/ca_shape_layer.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_gesture_recognizer.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_long_press_gesture_recognizer.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_swipe_gesture_recognizer.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

class KWWebView;

// What the web view reports. Every operation is optional (a delegate hears only those it
// overrides); locations are in the web view's coordinates. Held weakly.
class KWWebDelegate {
 public:
  virtual ~KWWebDelegate() = default;
  virtual void singleTapOnWeb(KWWebView& webView, CGPoint location) {
    (void)webView;
    (void)location;
  }
  virtual void doubleTapOnWeb(KWWebView& webView, CGPoint location) {
    (void)webView;
    (void)location;
  }
  virtual void singleTapAndHoldOnWeb(KWWebView& webView, CGPoint location) {
    (void)webView;
    (void)location;
  }
  virtual void leftSwipeOnWeb(KWWebView& webView) { (void)webView; }
  virtual void rightSwipeOnWeb(KWWebView& webView) { (void)webView; }
  virtual void pullFromTop(KWWebView& webView) { (void)webView; }
  virtual void pullFromBottom(KWWebView& webView) { (void)webView; }
};

class KWWebView : public UIWebView,
                  public UIGestureRecognizerDelegate,
                  public UIScrollViewDelegate {
 public:
  // `initWithFrame:` (and what an interface file builds): the platform's web view, then
  // initWebView.
  static std::shared_ptr<KWWebView> initWithFrame(CGRect frame);
  // Use initWithFrame: the set-up needs the view held by a shared_ptr.
  explicit KWWebView(const CGRect& frame);
  ~KWWebView() override;

  std::string className() const override { return "KWWebView"; }

  // ---- Properties ----
  std::shared_ptr<KWWebDelegate> kwWebDelegate() const { return kwWebDelegate_.lock(); }
  void setKwWebDelegate(std::weak_ptr<KWWebDelegate> delegate) {
    kwWebDelegate_ = std::move(delegate);
  }
  double mSliderMeginTop() const { return mSliderMeginTop_; }
  void setMSliderMeginTop(double top) { mSliderMeginTop_ = top; }
  double mSliderMeginBottom() const { return mSliderMeginBottom_; }
  void setMSliderMeginBottom(double bottom) { mSliderMeginBottom_ = bottom; }
  // The header's texts past and short of the release distance; nullopt gives the defaults.
  const std::optional<std::string>& mPullUpText() const { return mPullUpText_; }
  void setMPullUpText(std::optional<std::string> text) { mPullUpText_ = std::move(text); }
  const std::optional<std::string>& mPullDownText() const { return mPullDownText_; }
  void setMPullDownText(std::optional<std::string> text) { mPullDownText_ = std::move(text); }
  bool disableWebMenu() const { return disableWebMenu_; }
  void setDisableWebMenu(bool disable) { disableWebMenu_ = disable; }
  const std::shared_ptr<CAShapeLayer>& shapeLayer() const { return shapeLayer_; }
  void setShapeLayer(std::shared_ptr<CAShapeLayer> layer) { shapeLayer_ = std::move(layer); }

  // ---- Parts (read-only) ----
  // The slider's track; null while the platform's indicator is chosen.
  const std::shared_ptr<KWWebScrollView>& webscrollView() const { return webscrollView_; }
  const std::shared_ptr<UIView>& refreshHeaderView() const { return refreshHeaderView_; }
  const std::shared_ptr<UILabel>& refreshLabel() const { return refreshLabel_; }
  // The page scroller found by updateScrollBar (not owned).
  UIScrollView* innerScrollView() const { return innerScrollView_.lock().get(); }
  bool isDragging() const { return isDragging_; }
  bool tapOnLink() const { return tapOnLink_; }

  // ---- Set-up ----
  void initWebView();

  // ---- Paging ----
  // Animated to the top; nothing without a page scroller.
  void scrollToTop();
  // Down by one screen less the slider's bottom margin (which stays in view), never past
  // the page's end; nothing when the page fits the view.
  void scrollByPage();
  // Takes the slider's track out of the view.
  void stopScrolling();

  // ---- Script queries ----
  std::string getCurrentHtmlDocumentTitle();
  std::string getCurrentHtmlDocument();
  CGSize windowSize();
  CGPoint scrollOffset();
  CGSize contentSize();
  // The selected text: the page's selection, or, when the page reports none, what the copy
  // command puts on the general pasteboard (which keeps it). Nullopt when nothing is selected.
  std::optional<std::string> getCurrentHtmlSelectedString();
  // The first JPEG picture of the selection, through the copy command and the pasteboard.
  std::optional<UIImage> getCurrentHtmlSelectedImage();
  // The first JPEG picture of one pasteboard web archive (a property list); nullopt for no
  // data, bytes that are no property list, or an archive without a JPEG resource.
  std::optional<UIImage> unArchive(const std::optional<Data>& data);
  void exjs_notSelected();

  // Hides every image view in the subtree of `view`.
  void hideGradientBackground(UIView* view);

  // ---- Pull header ----
  void addPullView();
  void updatePulldownWithTheme();
  // Fills the ring to the fraction (at most 1; nothing for a negative one).
  void setDragProgress(double progress);
  void cancelTapOnLink() { tapOnLink_ = true; }

  // ---- Gestures ----
  void handleSingleTapGuesture(UIGestureRecognizer& recognizer);
  void handleDoubleTapGuesture(UIGestureRecognizer& recognizer);
  void handleSwipeGesture(UIGestureRecognizer& recognizer);
  // The action of a hold recogniser a user of the web view attaches: reports when it ends.
  void handleLongPress(UIGestureRecognizer& recognizer);
  void webviewSingleTap(CGPoint point);
  void webviewDoubleTap(CGPoint point);
  void webviewTapAndHold(CGPoint point);
  void leftSwipe();
  void rightSwipe();

  // The recognisers the web view installed (for its users and tests).
  const std::shared_ptr<UITapGestureRecognizer>& singleTapRecognizer() const { return singleTap_; }
  const std::shared_ptr<UITapGestureRecognizer>& doubleTapRecognizer() const { return doubleTap_; }
  // Null on tablets.
  const std::shared_ptr<UISwipeGestureRecognizer>& rightSwipeRecognizer() const {
    return rightSwipe_;
  }
  const std::shared_ptr<UISwipeGestureRecognizer>& leftSwipeRecognizer() const {
    return leftSwipe_;
  }

  // ---- Slider ----
  // Finds the page scroller and builds, places or removes the track by webSliderLeft.
  void updateScrollBar();
  void updateScrollBarDataSource();
  void updateDisplaySlider();
  // Fades the track out (0.55 s); it leaves the view when the fade stops.
  void hideSlider();
  // `animationFinished:finished:context:`.
  void animationFinished(const std::string& animationID, bool finished, const Value& context);

  // ---- Overrides ----
  void layoutSubviews() override;
  bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override;
  // Serves both the view's question and the recognisers' delegate's: a right swipe begins
  // only right of the left edge strip; every other recogniser may begin.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                          UIGestureRecognizer& other) override;
  bool shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;

  // ---- Constants ----
  // How far the page is pulled past an end before letting go reloads it.
  static constexpr double kPullDistance = 80;
  static constexpr double kDefaultSliderMeginTop = 20;
  static constexpr double kDefaultSliderMeginBottom = 60;
  static constexpr double kTrackWidth = 40;
  // A right swipe must begin right of this x (the strip is the screen's swipe back).
  static constexpr double kRightSwipeEdge = 100;
  static constexpr double kHideSliderDelay = 1.0;
  static constexpr double kHideSliderDuration = 0.55;
  static constexpr const char* kDefaultPullUpText = "松开重新下载文章";
  static constexpr const char* kDefaultPullDownText = "下拉重新下载文章";
  static constexpr const char* kHideScrollViewAnimation = "HideScrollView";

 private:
  std::shared_ptr<KWWebView> self();
  // Places the track on the current bounds (frame, centre and visible height).
  void placeScrollBar();

  std::shared_ptr<KWWebScrollView> webscrollView_;
  std::shared_ptr<UIView> refreshHeaderView_;
  std::shared_ptr<UILabel> refreshLabel_;
  bool isDragging_ = false;
  std::weak_ptr<UIScrollView> innerScrollView_;
  bool tapOnLink_ = false;
  std::weak_ptr<KWWebDelegate> kwWebDelegate_;
  double mSliderMeginTop_ = kDefaultSliderMeginTop;
  double mSliderMeginBottom_ = kDefaultSliderMeginBottom;
  std::optional<std::string> mPullUpText_;
  std::optional<std::string> mPullDownText_;
  bool disableWebMenu_ = true;
  std::shared_ptr<CAShapeLayer> shapeLayer_;

  std::shared_ptr<UITapGestureRecognizer> singleTap_;
  std::shared_ptr<UITapGestureRecognizer> doubleTap_;
  std::shared_ptr<UISwipeGestureRecognizer> rightSwipe_;
  std::shared_ptr<UISwipeGestureRecognizer> leftSwipe_;
};

}  // namespace qimu
