#pragma once
// ListChannelStrips: the two channel strips of a list screen, mixed into the list base.
//
// - The title strip: a 280 x 40 row of channels that subclasses place as the title view of
//   the navigation bar (favourites and history, for example), built when first asked for
//   with items and kept from then on (emptied, never removed).
// - The section strip: a row of sections at the top of the screen's view above the table,
//   present only while there are at least two sections, which the user hides and shows again
//   by tapping the screen's title (revertSection: is the title button's action).
//
// One state decides the layout of the section strip and the table: sectionShow (and whether
// the strip exists). With the margins X, Y and the height H, a shown strip lies at
// (X, Y, VW - 2X, H) with the table at (0, Y + H, VW, viewH - Y - H); a hidden one lies out of
// sight at (X, Y - H, VW - 2X, H) with the table at (0, Y, VW, viewH - Y), as does the table
// once the strip is gone. Show, hide, refill, removal and rotation all lay out from it.
//
// Taps on either strip reach the screen as didSelecteChannel:index:. Device rotations tell
// viewControllerTransformMakeRotation: and re-lay the strip once, 0.35 s after the last
// rotation of a burst. Main thread.
#include <memory>

#include "kit/channel_scroll_view.h"
#include "kit/channel_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class ListChannelStrips : public ChannelDelegate {
 public:
  // The title strip's size.
  static constexpr double kTopStripWidth = 280;
  static constexpr double kTopStripHeight = 40;
  // Seconds after the last device rotation before the strip is laid out again.
  static constexpr double kRotationRelayoutDelay = 0.35;

  ListChannelStrips() = default;
  ~ListChannelStrips() override;
  ListChannelStrips(const ListChannelStrips&) = delete;
  ListChannelStrips& operator=(const ListChannelStrips&) = delete;

  // ---- Hooks, with their defaults ----
  // Items of the title strip (in the channel view's item form); none by default.
  virtual Array topSectionScrollViewItems() { return {}; }
  // Selected item of the title strip, applied on every access of topSectionScrollView.
  virtual long defaultTopSectionSelectedIndex() { return 0; }
  // Items of the section strip; none by default.
  virtual Array getSectionArray() { return {}; }
  // Selected item of a newly made section strip.
  virtual long defaultSelectedIndex() { return 0; }
  // X, the section strip's left and right margin.
  virtual long sectionXOffset() { return 5; }
  // Y, the section strip's top.
  virtual double sectionYOffset() { return 0; }
  // H, the section strip's height.
  virtual long sectionHeight() { return 40; }
  // Told the interface's turn in degrees (90 landscape left, -90 landscape right, 180 upside
  // down, 0 portrait) after each device rotation; nothing by default.
  virtual void viewControllerTransformMakeRotation(double degrees) { (void)degrees; }

  // ---- What the screen provides ----
  // The screen's view, which holds the section strip and the table; null before it loads.
  virtual UIView* channelStripsView() = 0;
  // The table below the section strip; null when there is none.
  virtual UIView* channelStripsTableView() = 0;
  // The screen itself, which the strips report their taps to and delayed calls find.
  virtual std::weak_ptr<ListChannelStrips> channelStripsSelf() = 0;

  // ---- The title strip ----
  // Made from topSectionScrollViewItems the first time there are items; once made, refilled
  // (or emptied) with its selection reset to defaultTopSectionSelectedIndex on each call.
  // Null while none exists and there are no items.
  std::shared_ptr<ChannelScrollView> topSectionScrollView();
  // The title strip as it is, without building or refilling it (null while none was made).
  const std::shared_ptr<ChannelScrollView>& topSectionScrollViewIfMade() const {
    return topSectionScrollView_;
  }

  // ---- The section strip ----
  const std::shared_ptr<ChannelScrollView>& sectionScrollView() const { return sectionScrollView_; }
  // Whether the section strip is laid out as shown.
  bool sectionShow() const { return sectionShow_; }
  // Makes, refills or removes the section strip from getSectionArray.
  void loadSection();
  // Gives an existing strip new items (nothing without one).
  void resetSectionArray(Array items);
  // Show a hidden strip with that section selected (animated or at once); nothing without a
  // strip or when it is shown.
  void showSection(long index);
  void showSectionNoAnimation(long index);
  // Hide a shown strip (animated or at once); nothing without a strip or when it is hidden.
  void hidSection();
  void hidSectionNoAnimation();
  // The title button's action: hide when shown, else show with the current selection.
  void revertSection(const ObjectPtr& sender);
  // The section strip's selected item (0 without a strip).
  long currentSectionIndex() const;
  // Lays the section strip and the table out again (after a rotation).
  void setNeedsSectionDisplay();

  // ---- Rotation ----
  bool isAddDeviceOrientationObservers() const { return isAddDeviceOrientationObservers_; }
  // Observes "UIDeviceOrientationDidChangeNotification" once (by the flag). May be called
  // from the screen's constructor: the screen is looked up through channelStripsSelf when a
  // notification arrives.
  void addDeviceOrientationObservers();
  void removeDeviceOrientationObservers();
  void viewControllerDeviceOrientationDidChange(const Notification& notification);
  // Tells the interface's turn, then re-lays the strip 0.35 s after the last call.
  void setTransformForCurrentOrientation();

  // Takes both strips away (the screen is going): their channel views lose their delegate.
  void releaseChannelStrips();

 private:
  // Frames of the strip and the table from sectionShow; animated in a view animation of the
  // platform's default duration.
  void layoutSections(bool animated);
  void applySectionLayout();
  // The strip's content size: (the channel view's totalWidth, H).
  void updateSectionContentSize();
  std::weak_ptr<ChannelDelegate> stripDelegate();

  std::shared_ptr<ChannelScrollView> sectionScrollView_;
  std::shared_ptr<ChannelScrollView> topSectionScrollView_;
  bool sectionShow_ = false;
  bool isAddDeviceOrientationObservers_ = false;
  ObserverToken orientationObserver_;
};

}  // namespace qimu
