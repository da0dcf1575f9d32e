/*
 * Wires the platform's web view to its inner page scroller, the gesture recognisers, a pull header
 * and the slider's track. Set-up finds the scroller first, because the header, the delegate link
 * and the swipes attach to it. From then on scroll callbacks drive the work: they update the
 * header during a drag, feed the track, show it when needed and restart the timer that fades it
 * out. Gestures and finished pulls end as calls on the weakly held delegate. The track can be
 * absent, or exist without being in the view, so the methods that use it check for it.
 */
#include "kit/kw_web_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/app/utility.h"
#include "common/collections/nsdictionary_ex.h"
#include "engine/app/settings.h"
#include "kit/pull_progress_ring.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/cg_path.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/ca_media_timing_function.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_pan_gesture_recognizer.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

namespace {

constexpr char kHideSliderSelector[] = "hideSlider";
constexpr char kWebResourceMIMEType[] = "WebResourceMIMEType";
constexpr char kWebResourceData[] = "WebResourceData";
constexpr char kJPEGMIMEType[] = "image/jpeg";

// A script's answer read as the platform reads a text's integer value.
int scriptInteger(const std::string& answer) { return Value(answer).intValue(); }

// A JPEG picture from one web resource of an archive, when it is one.
std::optional<UIImage> jpegFromResource(const Value& value) {
  const Dictionary* resource = value.dictionary();
  if (!resource) return std::nullopt;
  // Both keys are tested before either is read, so an incomplete entry is passed over and the
  // search in unArchive goes on.
  if (!isContainOfKey(*resource, kWebResourceMIMEType) ||
      !isContainOfKey(*resource, kWebResourceData)) {
    return std::nullopt;
  }
  const std::string* type = resource->get(kWebResourceMIMEType).string();
  // The type must match exactly; a picture stored under another MIME type is skipped.
  if (!type || *type != kJPEGMIMEType) return std::nullopt;
  const Data* bytes = resource->get(kWebResourceData).data();
  if (!bytes) return std::nullopt;
  return UIImage::fromData(*bytes);
}

}  // namespace

std::shared_ptr<KWWebView> KWWebView::initWithFrame(CGRect frame) {
  // Two steps, because initWebView calls self() for the delegate links and weak captures, and no
  // shared owner exists yet while the constructor runs.
  auto view = std::make_shared<KWWebView>(frame);
  view->initWebView();
  return view;
}

KWWebView::KWWebView(const CGRect& frame) : UIWebView(frame) {}

// The delayed hide is registered under this object's address, so the entry is withdrawn before
// that address can belong to something else.
KWWebView::~KWWebView() { RunLoop::main().cancelPerforms(this); }

std::shared_ptr<KWWebView> KWWebView::self() {
  return std::static_pointer_cast<KWWebView>(sharedView());
}

// ---- Set-up ----

void KWWebView::initWebView() {
  disableWebMenu_ = true;
  mSliderMeginTop_ = kDefaultSliderMeginTop;
  mSliderMeginBottom_ = kDefaultSliderMeginBottom;
  // Comes after the margins, which place the track, and before the steps below that need
  // innerScrollView_: the pull header, the delegate link and the swipes.
  updateScrollBar();
  hideGradientBackground(this);
  addPullView();
  setDataDetectorTypes(0);
  setAllowsInlineMediaPlayback(true);
  setSuppressesIncrementalRendering(true);

  std::shared_ptr<KWWebView> me = self();
  std::weak_ptr<KWWebView> weak = me;
  // This pointer shares the view's ownership count but points at its recogniser-delegate base, so
  // no separate owner is created.
  const std::shared_ptr<UIGestureRecognizerDelegate> asDelegate(
      me, static_cast<UIGestureRecognizerDelegate*>(this));
  if (auto inner = innerScrollView_.lock()) {
    inner->setDelegate(std::shared_ptr<UIScrollViewDelegate>(me, static_cast<UIScrollViewDelegate*>(this)));
  }

  using Action = void (KWWebView::*)(UIGestureRecognizer&);
  // Wraps a member function as a recogniser's action. The capture is weak because the view holds
  // its recognisers; a strong one would make a cycle and the view would not be freed. If the view
  // is gone or the sender is no recogniser, nothing happens.
  auto action = [weak](Action method) {
    return [weak, method](const ObjectPtr& sender) {
      auto view = weak.lock();
      auto recognizer = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
      if (view && recognizer) ((*view).*method)(*recognizer);
    };
  };

  doubleTap_ = std::make_shared<UITapGestureRecognizer>();
  doubleTap_->addTarget(TargetAction(weak, "handleDoubleTapGuesture:",
                                     action(&KWWebView::handleDoubleTapGuesture)));
  doubleTap_->setNumberOfTapsRequired(2);
  doubleTap_->setDelegate(asDelegate);
  addGestureRecognizer(doubleTap_);

  singleTap_ = std::make_shared<UITapGestureRecognizer>();
  singleTap_->addTarget(TargetAction(weak, "handleSingleTapGuesture:",
                                     action(&KWWebView::handleSingleTapGuesture)));
  singleTap_->setNumberOfTapsRequired(1);
  singleTap_->setDelegate(asDelegate);
  // The double tap recogniser has to exist by now. The price of this link is that a single tap is
  // reported only once the time for a second tap has run out.
  singleTap_->requireGestureRecognizerToFail(doubleTap_);
  addGestureRecognizer(singleTap_);

  auto addSwipe = [&](UISwipeGestureRecognizerDirection direction) {
    auto swipe = std::make_shared<UISwipeGestureRecognizer>();
    swipe->addTarget(
        TargetAction(weak, "handleSwipeGesture:", action(&KWWebView::handleSwipeGesture)));
    swipe->setDirection(direction);
    swipe->setDelegate(asDelegate);
    addGestureRecognizer(swipe);
    if (auto inner = innerScrollView_.lock()) {
      // Scrolling waits until the swipe has failed, so a sideways flick is not taken for a drag of
      // the page. A right swipe refused in gestureRecognizerShouldBegin counts as failed, which
      // lets the pan go ahead.
      inner->panGestureRecognizer()->requireGestureRecognizerToFail(swipe);
    }
    return swipe;
  };
  if (Utility::isiPhone()) rightSwipe_ = addSwipe(UISwipeGestureRecognizerDirectionRight);
  leftSwipe_ = addSwipe(UISwipeGestureRecognizerDirectionLeft);
}

// ---- Paging ----

void KWWebView::scrollToTop() {
  if (auto inner = innerScrollView_.lock()) inner->setContentOffset(CGPoint{0, 0}, true);
}

void KWWebView::scrollByPage() {
  auto inner = innerScrollView_.lock();
  if (!inner) return;
  const CGPoint o = inner->contentOffset();
  const double h = bounds().size.height;
  const double c = inner->contentSize().height;
  // A page that fits the view has nowhere to go.
  if (c <= h) return;
  // With a view 480 high, a bottom margin of 60 and content of 1000, the first call goes from 0 to
  // 420; the second asks for 840 and is held at 520.
  const double y = o.y + (h - mSliderMeginBottom_);
  // Never past the end (the last screen stops at content - height), never above the top.
  const double target = std::max(0.0, std::min(y, c - h));
  inner->setContentOffset(CGPoint{o.x, target}, true);
}

void KWWebView::stopScrolling() {
  // The track object is kept, so a later scroll that needs it puts it back. The page's own motion
  // is not touched.
  if (webscrollView_ && webscrollView_->superview()) webscrollView_->removeFromSuperview();
}

// ---- Script queries ----

std::string KWWebView::getCurrentHtmlDocumentTitle() {
  return stringByEvaluatingJavaScriptFromString("document.title");
}

std::string KWWebView::getCurrentHtmlDocument() {
  return stringByEvaluatingJavaScriptFromString("document.lastChild.outerHTML");
}

CGSize KWWebView::windowSize() {
  const int width = scriptInteger(stringByEvaluatingJavaScriptFromString("window.innerWidth"));
  const int height = scriptInteger(stringByEvaluatingJavaScriptFromString("window.innerHeight"));
  return CGSize{static_cast<double>(width), static_cast<double>(height)};
}

CGPoint KWWebView::scrollOffset() {
  const int x = scriptInteger(stringByEvaluatingJavaScriptFromString("window.pageXOffset"));
  const int y = scriptInteger(stringByEvaluatingJavaScriptFromString("window.pageYOffset"));
  return CGPoint{static_cast<double>(x), static_cast<double>(y)};
}

CGSize KWWebView::contentSize() {
  // The size as the document reports it, in whole numbers. updateScrollBarDataSource uses this,
  // while scrollViewDidScroll feeds the scroller's own size.
  const int width = scriptInteger(
      stringByEvaluatingJavaScriptFromString("document.documentElement.scrollWidth"));
  const int height = scriptInteger(
      stringByEvaluatingJavaScriptFromString("document.documentElement.scrollHeight"));
  return CGSize{static_cast<double>(width), static_cast<double>(height)};
}

std::optional<std::string> KWWebView::getCurrentHtmlSelectedString() {
  std::string selected = stringByEvaluatingJavaScriptFromString("window.getSelection().toString()");
  if (!selected.empty()) return selected;
  // The platform's own copy command (the edit-menu refusal below is for the person's menu).
  // When it copies nothing, what the pasteboard holds is not the selection.
  if (!UIWebView::performAction("copy:", UIApplication::sharedApplication())) return std::nullopt;
  return UIPasteboard::generalPasteboard().string();
}

std::optional<UIImage> KWWebView::getCurrentHtmlSelectedImage() {
  // Running the copy command replaces what the general pasteboard held. If it cannot run, the
  // search stops here, since older contents would not be the selection.
  if (!UIWebView::performAction("copy:", UIApplication::sharedApplication())) return std::nullopt;
  for (const Dictionary& item : UIPasteboard::generalPasteboard().items()) {
    for (const auto& [type, value] : item) {
      (void)type;
      const Data* bytes = value.data();
      // The type name is not consulted: each value that holds bytes is tried as an archive, and
      // bytes that are no property list just move the walk on.
      if (!bytes) continue;
      if (auto image = unArchive(*bytes)) return image;
    }
  }
  return std::nullopt;
}

std::optional<UIImage> KWWebView::unArchive(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  Result<Value> archive = propertyListFromData(*data);
  if (!archive) return std::nullopt;
  const Dictionary* resources = archive->dictionary();
  if (!resources) return std::nullopt;
  for (const auto& [key, value] : *resources) {
    (void)key;
    if (value.isString()) continue;
    // A top-level entry may be one resource or a list of them, and both are tried. Nothing deeper
    // is searched, so a resource nested inside another dictionary is not found.
    if (value.isDictionary()) {
      if (auto image = jpegFromResource(value)) return image;
    } else if (const Array* list = value.array()) {
      for (const Value& element : *list) {
        if (auto image = jpegFromResource(element)) return image;
      }
    }
  }
  return std::nullopt;
}

void KWWebView::exjs_notSelected() {
  // The style is set on the loaded document's elements, so it is lost with that document and has
  // to be set again after another page loads.
  stringByEvaluatingJavaScriptFromString("document.body.style.webkitTouchCallout='none';");
  stringByEvaluatingJavaScriptFromString(
      "document.documentElement.style.webkitTouchCallout='none';");
}

void KWWebView::hideGradientBackground(UIView* view) {
  if (!view) return;
  for (const UIViewPtr& subview : view->subviews()) {
    // Only views present at this moment are affected; an image view added later stays visible. The
    // walk goes on below a hidden view too.
    if (dynamic_cast<UIImageView*>(subview.get())) subview->setHidden(true);
    hideGradientBackground(subview.get());
  }
}

// ---- Pull header ----

void KWWebView::addPullView() {
  // Built once; a later call moves the same header to the scroller found last, which is why it is
  // taken out of its old parent first. Its frame starts 80 points above the content's origin, so
  // it comes into sight as the page is pulled down and is fully uncovered at an offset of -80.
  // Without a scroller it is kept but attached to nothing.
  if (!refreshHeaderView_) {
    const double w = bounds().size.width;
    refreshHeaderView_ = std::make_shared<UIView>(CGRectMake(0, -kPullDistance, w, kPullDistance));
    refreshHeaderView_->setBackgroundColor(UIColor::clearColor());
    refreshHeaderView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

    refreshLabel_ = std::make_shared<UILabel>(CGRectMake(0, 20, w, 40));
    refreshLabel_->setBackgroundColor(UIColor::clearColor());
    refreshLabel_->setFont(UIFont::systemFontOfSize(14));
    refreshLabel_->setTextAlignment(NSTextAlignment::Center);
    refreshLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

    auto ring = makePullProgressRing(CGRectMake(70, 40, 30, 30));
    refreshHeaderView_->layer()->addSublayer(ring);
    shapeLayer_ = ring;
    refreshHeaderView_->addSubview(refreshLabel_);
  } else {
    refreshHeaderView_->removeFromSuperview();
  }
  if (auto inner = innerScrollView_.lock()) inner->addSubview(refreshHeaderView_);
  updatePulldownWithTheme();
}

void KWWebView::updatePulldownWithTheme() {
  if (refreshLabel_) refreshLabel_->setTextColor(Settings::defaultSetting()->frontColor());
}

void KWWebView::setDragProgress(double progress) {
  if (shapeLayer_) animatePullProgress(*shapeLayer_, progress);
}

// ---- Gestures ----

void KWWebView::handleSingleTapGuesture(UIGestureRecognizer& recognizer) {
  webviewSingleTap(recognizer.locationInView(this));
}

void KWWebView::handleDoubleTapGuesture(UIGestureRecognizer& recognizer) {
  webviewDoubleTap(recognizer.locationInView(this));
}

void KWWebView::handleSwipeGesture(UIGestureRecognizer& recognizer) {
  auto* swipe = dynamic_cast<UISwipeGestureRecognizer*>(&recognizer);
  if (!swipe) return;
  if (swipe->direction() == UISwipeGestureRecognizerDirectionLeft) {
    leftSwipe();
  } else if (swipe->direction() == UISwipeGestureRecognizerDirectionRight) {
    rightSwipe();
  }
}

void KWWebView::handleLongPress(UIGestureRecognizer& recognizer) {
  // A hold recogniser calls its action at several stages of one press. Reporting at Ended gives
  // the delegate one call per hold, and a cancelled hold gives none.
  if (recognizer.state() != UIGestureRecognizerState::Ended) return;
  webviewTapAndHold(recognizer.locationInView(this));
}

void KWWebView::webviewSingleTap(CGPoint point) {
  // A tap on the slider's track is the slider's.
  if (webscrollView_ && CGRectContainsPoint(webscrollView_->frame(), point)) return;
  if (auto d = kwWebDelegate()) d->singleTapOnWeb(*this, point);
}

void KWWebView::webviewDoubleTap(CGPoint point) {
  if (auto d = kwWebDelegate()) d->doubleTapOnWeb(*this, point);
}

void KWWebView::webviewTapAndHold(CGPoint point) {
  if (auto d = kwWebDelegate()) d->singleTapAndHoldOnWeb(*this, point);
}

void KWWebView::leftSwipe() {
  if (auto d = kwWebDelegate()) d->leftSwipeOnWeb(*this);
}

void KWWebView::rightSwipe() {
  if (auto d = kwWebDelegate()) d->rightSwipeOnWeb(*this);
}

bool KWWebView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  auto* swipe = dynamic_cast<UISwipeGestureRecognizer*>(&recognizer);
  if (swipe && swipe->direction() == UISwipeGestureRecognizerDirectionRight) {
    // The comparison is strict: a touch at exactly x = 100 is refused.
    return recognizer.locationInView(this).x > kRightSwipeEdge;
  }
  return true;
}

bool KWWebView::shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                   UIGestureRecognizer& other) {
  (void)recognizer;
  (void)other;
  // The platform's web view and its scroller have recognisers of their own; without this answer
  // one of them could shut out the taps and swipes installed here.
  return true;
}

bool KWWebView::shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) {
  (void)recognizer;
  (void)touch;
  return true;
}

// ---- Edit menu ----

bool KWWebView::canPerformAction(std::string_view action, const ObjectPtr& sender) const {
  // The switch can only narrow the menu: a command not refused here still depends on the
  // platform's own answer.
  if (disableWebMenu_) {
    if (action == "cut:" || action == "paste:" || action == "select:" ||
        action == "selectAll:" || action == "delete:") {
      return false;
    }
    if (action == "copy:" && Utility::IOSVersion32Late()) return false;
  }
  return UIWebView::canPerformAction(action, sender);
}

// ---- Pull tracking ----

void KWWebView::scrollViewWillBeginDragging(UIScrollView& scrollView) {
  (void)scrollView;
  isDragging_ = true;
}

void KWWebView::scrollViewDidScroll(UIScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  // The drag flag keeps the header still while the page springs back after being let go. Both
  // numbers are negative, so a pull to -40 gives a progress of 0.5.
  if (isDragging_ && y < 0) {
    setDragProgress(y / -kPullDistance);
    if (refreshLabel_) {
      refreshLabel_->setText(y < -kPullDistance ? mPullUpText_.value_or(kDefaultPullUpText)
                                                : mPullDownText_.value_or(kDefaultPullDownText));
    }
  }

  // The slider follows every scroll of the page.
  if (!webscrollView_) return;
  // The track must have all three values before calcNeedShowSlider, which mixes them in one
  // calculation. Passing on the scroller that sent the callback makes a drag of the thumb move
  // that same scroller.
  webscrollView_->setScrollView(std::static_pointer_cast<UIScrollView>(scrollView.sharedView()));
  webscrollView_->setContentSize(scrollView.contentSize());
  webscrollView_->setContentOffset(scrollView.contentOffset());
  if (webscrollView_->calcNeedShowSlider()) {
    // Undoes an earlier fade. updateScrollBar only builds the track; it enters the view here, at
    // the first scroll that needs it, and again after a fade has removed it.
    webscrollView_->setAlpha(1);
    if (!webscrollView_->superview()) {
      addSubview(webscrollView_);
      webscrollView_->updateDisplaySlider();
    }
  }
  // Cancelling before scheduling leaves one pending hide, due a second after the latest scroll.
  // Without it each scroll event would queue its own, and the track would fade in the middle of a
  // long scroll.
  RunLoop::main().cancelPerforms(this, kHideSliderSelector);
  std::weak_ptr<KWWebView> weak = self();
  RunLoop::main().performAfter(kHideSliderDelay, this, kHideSliderSelector, [weak] {
    if (auto view = weak.lock()) view->hideSlider();
  });
}

void KWWebView::scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
  (void)decelerate;
  // Cleared before the delegate is looked up, so the drag ends properly with no delegate set.
  isDragging_ = false;
  const double y = scrollView.contentOffset().y;
  const double contentHeight = scrollView.contentSize().height;
  const double height = scrollView.bounds().size.height;
  auto d = kwWebDelegate();
  if (!d) return;
  // The top is tested first, so one release reports at most one pull. With content of 2000 in a
  // scroller 480 high, the last resting offset is 1520 and the bottom is reported above 1600.
  if (y <= -kPullDistance) {
    d->pullFromTop(*this);
  } else if (y > contentHeight - height + kPullDistance) {
    d->pullFromBottom(*this);
  }
}

// ---- Slider ----

void KWWebView::updateScrollBar() {
  // Emptied first, so that a scroller from an earlier call is not kept when none is found now. The
  // first direct subview that is a scroll view is taken.
  innerScrollView_.reset();
  for (const UIViewPtr& subview : subviews()) {
    if (auto scroller = std::dynamic_pointer_cast<UIScrollView>(subview)) {
      innerScrollView_ = scroller;
      break;
    }
  }
  auto inner = innerScrollView_.lock();
  const int64_t side = Settings::defaultSetting()->webSliderLeft();
  if (side > 1) {
    if (inner) inner->setShowsVerticalScrollIndicator(true);
    if (webscrollView_) {
      // Out of the view before the pointer is dropped, since the parent view would otherwise go on
      // holding and showing the track.
      webscrollView_->removeFromSuperview();
      webscrollView_.reset();
    }
    return;
  }
  if (inner) inner->setShowsVerticalScrollIndicator(false);
  // An existing track is reused, so a repeated call after a change of margin or side just places
  // it again.
  if (!webscrollView_) {
    webscrollView_ = std::make_shared<KWWebScrollView>(CGRectZero);
    webscrollView_->setExclusiveTouch(true);
    webscrollView_->setBackgroundColor(UIColor::clearColor());
  }
  placeScrollBar();
  // The margin facing away from the chosen edge is the flexible one, so the track stays at its
  // edge when the view's width changes.
  webscrollView_->setAutoresizingMask(
      (side == 0 ? UIViewAutoresizingFlexibleRightMargin : UIViewAutoresizingFlexibleLeftMargin) |
      UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleTopMargin |
      UIViewAutoresizingFlexibleBottomMargin);
  // Must follow placeScrollBar, because the column is computed from the track's width. At 40
  // points the right column is x = 24; at the initial zero width it would come out as 16 and stay
  // there, as setting the same value again does nothing.
  webscrollView_->setMSliderPositon(side == 0 ? 0 : 1);
}

void KWWebView::placeScrollBar() {
  if (!webscrollView_) return;
  const CGRect b = bounds();
  const double top = mSliderMeginTop_, bottom = mSliderMeginBottom_;
  // Margins larger than the view give a height of 0 instead of a negative one; the thumb's travel
  // is then below zero and calcNeedShowSlider shows no slider. A view of 320 by 480 with margins
  // 20 and 60 gives a height of 400 and, on the right, a centre of (300, 220).
  const double height = std::max(0.0, b.size.height - top - bottom);
  webscrollView_->setFrame(CGRectMake(0, top, kTrackWidth, height));
  const bool left = Settings::defaultSetting()->webSliderLeft() == 0;
  webscrollView_->setCenter(
      CGPoint{left ? kTrackWidth / 2 : b.size.width - kTrackWidth / 2, top + height / 2});
  // The whole view's height, not the track's: the thumb's length stands for the share of the page
  // in sight, and the page also shows beside the margins.
  webscrollView_->setOriginalHeight(b.size.height);
}

void KWWebView::layoutSubviews() {
  UIWebView::layoutSubviews();
  // After the platform's layout, so that the track takes the new bounds. The thumb itself is not
  // recalculated here; that waits for the next scroll or updateScrollBarDataSource.
  placeScrollBar();
}

void KWWebView::updateDisplaySlider() {
  if (webscrollView_) webscrollView_->updateDisplaySlider();
}

void KWWebView::updateScrollBarDataSource() {
  if (!webscrollView_) return;
  auto inner = innerScrollView_.lock();
  if (!inner) {
    // A zero size makes the calculation below answer that no slider is needed, so a thumb from an
    // earlier page is not left drawn.
    webscrollView_->setContentSize(CGSize{0, 0});
  } else {
    webscrollView_->setScrollView(inner);
    webscrollView_->setContentSize(contentSize());
    webscrollView_->setContentOffset(scrollOffset());
  }
  // Brings the thumb up to date without adding the track to the view; scrollViewDidScroll does
  // that.
  webscrollView_->beginUpdateSlider();
}

void KWWebView::hideSlider() {
  if (!webscrollView_) return;
  std::weak_ptr<KWWebView> weak = self();
  // The duration, delegate and stop handler apply to the block opened here, so they must come
  // before the alpha change, and the change before the commit. The identifier comes back in
  // animationFinished.
  UIView::beginAnimations(kHideScrollViewAnimation);
  UIView::setAnimationDuration(kHideSliderDuration);
  UIView::setAnimationDelegate(weak);
  UIView::setAnimationDidStopSelector(
      [weak](const std::string& animationID, bool finished, const Value& context) {
        if (auto view = weak.lock()) view->animationFinished(animationID, finished, context);
      });
  webscrollView_->setAlpha(0);
  UIView::commitAnimations();
}

void KWWebView::animationFinished(const std::string& animationID, bool finished,
                                  const Value& context) {
  (void)finished;
  (void)context;
  if (animationID != kHideScrollViewAnimation) return;
  // Whether the fade ran to its end is not considered: an interrupted one takes the track out too.
  // The object survives, and the next scroll that needs it finds no superview and adds it again.
  if (webscrollView_ && webscrollView_->superview()) webscrollView_->removeFromSuperview();
}

}  // namespace qimu
