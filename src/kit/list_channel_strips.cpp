/*
 * Runs the title strip and the section strip of a list screen, and moves the table as the section
 * strip comes and goes. The hooks supply items and margins; both strips report to the screen
 * through the weak pointer from channelStripsSelf. Section methods change the strip or the
 * sectionShow_ flag first and then call layoutSections, which derives the frames from the two
 * together. A device rotation takes a longer path: the observer reports the turn in degrees and
 * schedules one delayed relayout on the main run loop.
 */
#include "kit/list_channel_strips.h"

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_application.h"

namespace qimu {
namespace {

constexpr const char* kUnderlineColor = "A54A00FF";
constexpr const char* kTitleNormalColor = "585858FF";
constexpr const char* kTitleSelectedColor = "A54A00FF";
// The key under which the delayed relayout is both scheduled and cancelled, so the two calls have
// to use the same text.
constexpr const char* kRelayoutSelector = "setNeedsSectionDisplay";

// The colours both strips give their channel view.
void styleChannelView(ChannelView& view) {
  view.setSelectUnderLineColor(kw_colorWithString(kUnderlineColor));
  view.setTitleNormalColor(kw_colorWithString(kTitleNormalColor));
  view.setTitleSelectedColor(kw_colorWithString(kTitleSelectedColor));
}

}  // namespace

ListChannelStrips::~ListChannelStrips() {
  // The observer's callback captures a raw `this`, so the registration has to end before the
  // object does.
  if (orientationObserver_) NotificationCenter::defaultCenter().removeObserver(orientationObserver_);
  RunLoop::main().cancelPerforms(this, kRelayoutSelector);
  releaseChannelStrips();
}

std::weak_ptr<ChannelDelegate> ListChannelStrips::stripDelegate() {
  // Locks the screen's weak pointer to convert it to the delegate type. While no shared pointer
  // owns the screen, the result is empty and the strip gets no delegate.
  std::shared_ptr<ListChannelStrips> self = channelStripsSelf().lock();
  return std::shared_ptr<ChannelDelegate>(self);
}

// Each access asks the hook for items again, so a caller that only wants the existing strip uses
// topSectionScrollViewIfMade. An existing strip is returned even when emptied, which keeps the
// pointer held by a navigation bar valid.
std::shared_ptr<ChannelScrollView> ListChannelStrips::topSectionScrollView() {
  Array items = topSectionScrollViewItems();
  if (topSectionScrollView_) {
    ChannelView& view = *topSectionScrollView_->channelView();
    if (!items.empty()) {
      view.setSelectedItem(defaultTopSectionSelectedIndex());
      view.setItems(std::move(items));
    } else {
      // With no items the selection goes to 0, not to the default index, which might be a position
      // the empty strip lacks.
      view.setSelectedItem(0);
      view.setItems(Array{});
    }
    topSectionScrollView_->update();
    return topSectionScrollView_;
  }
  if (items.empty()) return nullptr;
  auto strip = ChannelScrollView::create(CGRectMake(0, 0, kTopStripWidth, kTopStripHeight));
  strip->setShowIndicator(false);
  strip->setShowBottomLine(false);
  strip->setBottomSingleLine(false);
  strip->setBackgroundColor(Settings::defaultSetting()->backgroundColor());
  ChannelView& view = *strip->channelView();
  styleChannelView(view);
  view.setSelectedItem(defaultTopSectionSelectedIndex());
  view.setItems(std::move(items));
  view.setDelegate(stripDelegate());
  strip->update();
  topSectionScrollView_ = std::move(strip);
  return topSectionScrollView_;
}

// Creation needs at least two items and a loaded view, but an existing strip is dropped only by an
// empty array: a refill with one item keeps it. Called before the view loads, this makes nothing,
// so it has to be called again later. The default selection applies to a new strip only; a refill
// sets none.
void ListChannelStrips::loadSection() {
  Array items = getSectionArray();
  UIView* screen = channelStripsView();
  if (sectionScrollView_) {
    // Read before the move on the next line, after which the array's contents can't be relied on.
    const bool empty = items.empty();
    sectionScrollView_->channelView()->setItems(std::move(items));
    if (!empty) {
      // A refill keeps the strip shown or hidden as it was.
      updateSectionContentSize();
      sectionScrollView_->channelView()->setNeedsDisplay();
      layoutSections(false);
    } else {
      sectionShow_ = false;
      // The delegate is cleared first because another holder of the shared pointer may keep the
      // strip alive after it leaves the screen.
      sectionScrollView_->channelView()->setDelegate({});
      sectionScrollView_->removeFromSuperview();
      sectionScrollView_.reset();
      // Runs after the reset, so the table moves up to Y and takes the space the strip had.
      layoutSections(false);
    }
  } else {
    sectionShow_ = false;
    if (items.size() > 1 && screen) {
      const double x = static_cast<double>(sectionXOffset());
      // The margin is taken off both sides: a 320 wide view with X = 5 gives a 310 wide strip.
      const double width = screen->bounds().size.width - 2 * x;
      auto strip = ChannelScrollView::create(
          CGRectMake(x, sectionYOffset(), width, static_cast<double>(sectionHeight())));
      strip->setShowIndicator(false);
      strip->setShowBottomLine(true);
      strip->setBottomSingleLine(true);
      strip->setBackgroundColor(Settings::defaultSetting()->backgroundColor2());
      ChannelView& view = *strip->channelView();
      view.setDelegate(stripDelegate());
      styleChannelView(view);
      view.setSelectedItem(defaultSelectedIndex());
      view.setItems(std::move(items));
      sectionScrollView_ = std::move(strip);
      sectionShow_ = true;
      updateSectionContentSize();
      layoutSections(false);
    }
  }
  // Reached after a refill as well as after creation, and always once the frames are set.
  if (sectionScrollView_ && screen) screen->addSubview(sectionScrollView_);
}

void ListChannelStrips::resetSectionArray(Array items) {
  if (!sectionScrollView_) return;
  sectionScrollView_->channelView()->setItems(std::move(items));
  updateSectionContentSize();
  sectionScrollView_->setNeedsDisplay();
}

void ListChannelStrips::showSection(long index) {
  // When the strip is already shown, the index is ignored too, so this can't be used to change the
  // selection of a visible strip.
  if (!sectionScrollView_ || sectionShow_) return;
  sectionScrollView_->channelView()->setSelectedItem(index);
  sectionShow_ = true;
  layoutSections(true);
}

void ListChannelStrips::showSectionNoAnimation(long index) {
  if (!sectionScrollView_ || sectionShow_) return;
  sectionScrollView_->channelView()->setSelectedItem(index);
  sectionShow_ = true;
  layoutSections(false);
}

void ListChannelStrips::hidSection() {
  if (!sectionScrollView_ || !sectionShow_) return;
  sectionShow_ = false;
  layoutSections(true);
}

void ListChannelStrips::hidSectionNoAnimation() {
  if (!sectionScrollView_ || !sectionShow_) return;
  sectionShow_ = false;
  layoutSections(false);
}

void ListChannelStrips::revertSection(const ObjectPtr& /*sender*/) {
  if (!sectionScrollView_) return;
  if (sectionShow_) {
    hidSection();
  } else {
    // Passes the current selection back in, so hiding and showing again leaves the same section
    // selected.
    showSection(sectionScrollView_->channelView()->selectedItem());
  }
}

long ListChannelStrips::currentSectionIndex() const {
  return sectionScrollView_ ? sectionScrollView_->channelView()->selectedItem() : 0;
}

void ListChannelStrips::setNeedsSectionDisplay() {
  if (!sectionScrollView_) return;
  layoutSections(true);
  updateSectionContentSize();
  sectionScrollView_->setNeedsDisplay();
}

void ListChannelStrips::layoutSections(bool animated) {
  if (!animated) {
    applySectionLayout();
    return;
  }
  UIView::beginAnimations("sectionLayout");
  // The frame changes have to fall between begin and commit to be animated.
  applySectionLayout();
  UIView::commitAnimations();
}

// For a 320 x 480 view with X = 5, Y = 0 and H = 40, a shown strip gets (5, 0, 310, 40) and the
// table (0, 40, 320, 440). Hidden, the strip gets (5, -40, 310, 40) and the table the full (0, 0,
// 320, 480).
void ListChannelStrips::applySectionLayout() {
  UIView* screen = channelStripsView();
  if (!screen) return;
  const CGSize size = screen->bounds().size;
  const double x = static_cast<double>(sectionXOffset());
  const double y = sectionYOffset();
  const double h = static_cast<double>(sectionHeight());
  // The flag alone isn't enough: releaseChannelStrips drops the strip without clearing it, and the
  // table must then start at Y.
  const bool shown = sectionScrollView_ && sectionShow_;
  if (sectionScrollView_) {
    sectionScrollView_->setFrame(CGRectMake(x, shown ? y : y - h, size.width - 2 * x, h));
  }
  if (UIView* table = channelStripsTableView()) {
    const double top = shown ? y + h : y;
    table->setFrame(CGRectMake(0, top, size.width, size.height - top));
  }
}

// The width comes from the channel view's current items, so callers set new items before calling
// this.
void ListChannelStrips::updateSectionContentSize() {
  if (!sectionScrollView_) return;
  sectionScrollView_->setContentSize(CGSize{sectionScrollView_->channelView()->totalWidth(),
                                            static_cast<double>(sectionHeight())});
}

void ListChannelStrips::addDeviceOrientationObservers() {
  if (isAddDeviceOrientationObservers_) return;
  // The registration ends with this object (destructor), so `this` is valid whenever it is
  // called; the screen is kept alive for the call.
  orientationObserver_ = NotificationCenter::defaultCenter().addObserver(
      UIDeviceOrientationDidChangeNotification, nullptr, [this](const Notification& note) {
        if (auto self = channelStripsSelf().lock()) {
          self->viewControllerDeviceOrientationDidChange(note);
        }
      });
  isAddDeviceOrientationObservers_ = true;
}

void ListChannelStrips::removeDeviceOrientationObservers() {
  if (!isAddDeviceOrientationObservers_) return;
  NotificationCenter::defaultCenter().removeObserver(orientationObserver_);
  // Emptying the token keeps the destructor from removing the same observer a second time.
  orientationObserver_ = ObserverToken();
  isAddDeviceOrientationObservers_ = false;
}

void ListChannelStrips::viewControllerDeviceOrientationDidChange(const Notification& /*note*/) {
  setTransformForCurrentOrientation();
}

void ListChannelStrips::setTransformForCurrentOrientation() {
  double degrees = 0;
  // The turn is read from the status bar's orientation, not from the notification. Portrait and
  // any other value fall to the default and report 0.
  switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientation::LandscapeLeft:
      degrees = 90;
      break;
    case UIInterfaceOrientation::LandscapeRight:
      degrees = -90;
      break;
    case UIInterfaceOrientation::PortraitUpsideDown:
      degrees = 180;
      break;
    default:
      break;
  }
  viewControllerTransformMakeRotation(degrees);
  RunLoop& loop = RunLoop::main();
  // Dropping the pending call restarts the delay: rotations at 0 s and 0.2 s lead to a single
  // relayout at about 0.55 s.
  loop.cancelPerforms(this, kRelayoutSelector);
  // The scheduled call holds the screen weakly, so waiting for it doesn't extend the screen's
  // life.
  std::weak_ptr<ListChannelStrips> weak = channelStripsSelf();
  loop.performAfter(kRotationRelayoutDelay, this, kRelayoutSelector, [weak] {
    if (auto self = weak.lock()) self->setNeedsSectionDisplay();
  });
}

void ListChannelStrips::releaseChannelStrips() {
  // Iterates over the members' addresses, so that the assignment below empties the members and not
  // copies of them.
  for (std::shared_ptr<ChannelScrollView>* strip : {&sectionScrollView_, &topSectionScrollView_}) {
    if (!*strip) continue;
    (*strip)->channelView()->setDelegate({});
    *strip = nullptr;
  }
}

}  // namespace qimu
