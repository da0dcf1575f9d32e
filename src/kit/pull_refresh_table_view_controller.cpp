/*
 * Runs a table screen with a pull-to-refresh header placed above the rows, and the "more" cell.
 * Loading the view finds the table, builds the header and schedules loadSection. The drag
 * callbacks then compare the scroll offset with the header height to choose text, ring and bottom
 * view; a release far enough down goes through startLoading, refresh, stopLoading and
 * stopLoadingComplete, with isLoading_ guarding the cycle. Two flags, showPullBottomView_ and
 * pullBottomViewVisable_, decide whether the optional bottom view counts towards the heights.
 * Settings changes arrive through observers and recolour the screen.
 */
#include "kit/pull_refresh_table_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "kit/pull_progress_ring.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

constexpr const char* kTextPull = "下拉刷新";
constexpr const char* kTextRelease = "释放立即刷新";
constexpr const char* kTextLoading = "正在刷新...";
constexpr const char* kLoadErrorTip = "刷新失败，请检查网络或下拉再次刷新。";
constexpr const char* kJustNow = "上次刷新时间:刚刚";

constexpr const char* kLoadSectionSelector = "loadSection";
constexpr const char* kStopLoadingSelector = "stopLoading";
constexpr const char* kBrightnessSelector = "updateFromBrightness";

constexpr double kMoreCellWidth = 320;
constexpr double kMoreCellHeight = 44;

// The format must hold exactly one %ld, which is why the amount is cast to long. An amount of 3
// with the day format gives "上次刷新时间: 3天前". snprintf cuts a text that is too long for the buffer
// instead of running over it.
std::string refreshAgo(const char* format, int64_t amount) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<long>(amount));
  return text;
}

// Builds the cell in code, with the label spread over its full width and the spinner laid on top
// at the left. The spinner is centred vertically: (44 - 20) / 2 puts it at y 12.
std::vector<ObjectPtr> buildMoreCell() {
  auto cell = std::make_shared<MoreCell>();
  cell->setFrame(CGRectMake(0, 0, kMoreCellWidth, kMoreCellHeight));
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, kMoreCellWidth, kMoreCellHeight));
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(15));
  label->setTextAlignment(NSTextAlignment::Center);
  label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  label->setText(std::string("更多内容"));
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
  spinner->setFrame(CGRectMake(90, (kMoreCellHeight - 20) / 2, 20, 20));
  cell->contentView()->addSubview(label);
  cell->contentView()->addSubview(spinner);
  cell->setTextLabel(label);
  cell->setActiveView(spinner);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> MoreCell::interfaceFileObjects() {
  return buildMoreCell();
}

// ---- Creation ----

PullRefreshTableViewController::PullRefreshTableViewController() {
  // Registration begins at creation, before there is a view; viewDidUnload takes it away and
  // viewDidLoad makes it again.
  addDeviceOrientationObservers();
}

PullRefreshTableViewController::PullRefreshTableViewController(std::string nibName)
    : DownloadViewController(std::move(nibName)) {
  showPullBottomView_ = false;
  pullBottomViewVisable_ = false;
  addDeviceOrientationObservers();
}

PullRefreshTableViewController::~PullRefreshTableViewController() {
  autoRemoveObservers();
  // The settings are held weakly, so if they are already gone there is nothing to deregister from.
  if (auto settings = observedSettings_.lock()) settings->removeObserver(this);
  releaseChannelStrips();
  removeDeviceOrientationObservers();
  // Drops the delayed calls queued under this object, such as loadSection, stopLoading and
  // updateFromBrightness. Their closures hold weak pointers and would do nothing by now, but they
  // would stay queued.
  RunLoop::main().cancelPerforms(this);
  // The table may be held elsewhere and outlive this object, so the header is taken out of it
  // explicitly.
  if (refreshHeaderView_) refreshHeaderView_->removeFromSuperview();
}

std::shared_ptr<PullRefreshTableViewController> PullRefreshTableViewController::self() {
  // Gives null while no shared pointer owns the object, as in its constructors and destructor.
  // Callers that use the result directly have to allow for that.
  return std::dynamic_pointer_cast<PullRefreshTableViewController>(weak_from_this().lock());
}

std::weak_ptr<ListChannelStrips> PullRefreshTableViewController::channelStripsSelf() {
  return std::shared_ptr<ListChannelStrips>(self());
}

UIView* PullRefreshTableViewController::channelStripsView() {
  // Null before the view is loaded; asking for the strips' view doesn't force a load.
  return viewIfLoaded().get();
}

// ---- Hooks ----

void PullRefreshTableViewController::refresh() {
  // This default loads nothing and just ends the cycle after a delay. Whatever takes its place
  // must see to it that stopLoading is called in the end, since startLoading returns early while
  // isLoading_ is set. The selector name lets the pending call be cancelled together with its
  // owner.
  std::weak_ptr<PullRefreshTableViewController> weak = self();
  RunLoop::main().performAfter(kDefaultRefreshDuration, this, kStopLoadingSelector, [weak] {
    if (auto screen = weak.lock()) screen->stopLoading();
  });
}

void PullRefreshTableViewController::loadErrorPage() {
  NLBaseAlert::ShowTipMessage(kLoadErrorTip);
}

long PullRefreshTableViewController::tableViewNumberOfRowsInSection(UITableView& tableView,
                                                                    long section) {
  (void)tableView;
  (void)section;
  return 0;
}

UITableViewCellPtr PullRefreshTableViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  (void)tableView;
  (void)indexPath;
  // With the default row count of 0 the table has no reason to ask for a cell; a class that
  // reports rows has to supply the cells as well.
  return nullptr;
}

bool PullRefreshTableViewController::lightStatusBar() const {
  return Settings::defaultSetting()->night();
}

std::optional<UIColor> PullRefreshTableViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

// ---- Life cycle ----

void PullRefreshTableViewController::loadView() {
  DownloadViewController::loadView();
  UIViewPtr root = viewIfLoaded();
  // A table that is already set is kept. Otherwise the root itself is tried, then its direct
  // subviews, where the first table wins; tables nested deeper are not found.
  if (!tableView_ && root) {
    // The interface file's table is the outlet.
    if (auto table = std::dynamic_pointer_cast<UITableView>(root)) {
      tableView_ = table;
    } else {
      for (const UIViewPtr& subview : root->subviews()) {
        if (auto found = std::dynamic_pointer_cast<UITableView>(subview)) {
          tableView_ = found;
          break;
        }
      }
    }
  }
  if (tableView_) {
    std::shared_ptr<PullRefreshTableViewController> me = self();
    // A data source or delegate that is already set stays in place; this object fills just the
    // empty slots.
    if (me && !tableView_->dataSource()) {
      tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me));
    }
    if (me && !tableView_->delegate()) {
      tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me));
    }
  }
}

void PullRefreshTableViewController::viewDidLoad() {
  if (tableView_) {
    // The table gets a clear view as its background, so the colour that updateBackground sets on
    // the table itself shows through.
    auto background = std::make_shared<UIView>(tableView_->bounds());
    background->setAutoresizingMask(view()->autoresizingMask());
    background->setBackgroundColor(UIColor::clearColor());
    tableView_->setBackgroundView(background);
  }
  DownloadViewController::viewDidLoad();
  // The header has to exist before updateBackground below, which passes the theme's colours to its
  // labels and spinner.
  if (showPullRefresh()) addPullToRefreshHeader();
  std::weak_ptr<PullRefreshTableViewController> weak = self();
  // A delay of 0 still goes through the run loop, so loadSection runs after viewDidLoad has
  // returned, including the rest of any override that called it.
  RunLoop::main().performAfter(0, this, kLoadSectionSelector, [weak] {
    if (auto screen = weak.lock()) screen->loadSection();
  });
  updateBackground();
  addDeviceOrientationObservers();
}

void PullRefreshTableViewController::viewDidUnload() {
  removeDeviceOrientationObservers();
  DownloadViewController::viewDidUnload();
  // The header view is kept when the table goes. On the next load addPullToRefreshHeader finds it
  // under a different parent and moves it into the new table.
  tableView_.reset();
}

// ---- Pull bottom view ----

void PullRefreshTableViewController::setShowPullBottomView(bool show) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (showPullBottomView_ != show) showPullBottomView_ = show;
}

void PullRefreshTableViewController::setPullBottomViewVisable(bool visible) {
  // The mutex has to be recursive: the header rebuild below runs with it held and calls
  // private_showPullBottomView, which may lock it again.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // scrollViewDidScroll comes through here again and again during a drag, so an unchanged value
  // must not rebuild the header.
  if (pullBottomViewVisable_ == visible) return;
  pullBottomViewVisable_ = visible;
  if (tableView_ && showPullRefresh()) addPullToRefreshHeader();
}

bool PullRefreshTableViewController::private_showPullBottomView() {
  if (!havePullBottomView()) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The flags are written directly because the setter would rebuild the header, and that calls
    // back into this method.
    pullBottomViewVisable_ = false;
    showPullBottomView_ = false;
    return false;
  }
  // Either flag is enough, but the view must exist. Callers rely on that and use pullBottomView_
  // without a check after a true result.
  return pullBottomView_ && (pullBottomViewVisable_ || showPullBottomView_);
}

// This is both the height of the header and the distance to pull before a release starts loading.
// With a top part of 60 and a bottom view of 40 it is 100 while the bottom view is shown and 60
// otherwise.
double PullRefreshTableViewController::pullBackgroundViewHeight() {
  const double top = pullTopViewHeight();
  return private_showPullBottomView() ? top + pullBottomViewHeight() : top;
}

double PullRefreshTableViewController::pullBottomViewHeight() const {
  return pullBottomView_ ? pullBottomView_->frame().size.height : 0;
}

void PullRefreshTableViewController::setPullBottomView(UIViewPtr view) {
  if (view == pullBottomView_) return;
  UIViewPtr old = std::move(pullBottomView_);
  pullBottomView_ = std::move(view);
  if (old && pullBottomView_) {
    CGRect frame = pullBottomView_->frame();
    // The new view keeps its own size and takes over the old one's position.
    frame.origin = old->frame().origin;
    pullBottomView_->setFrame(frame);
    if (UIView* parent = old->superview()) {
      // The new view goes in directly below the old one before the old one leaves, so it ends up
      // at the same depth among its siblings.
      parent->insertSubviewBelow(pullBottomView_, old.get());
      old->removeFromSuperview();
    }
  }
}

// ---- Header ----

void PullRefreshTableViewController::addPullToRefreshHeader() {
  // The bottom view is loaded once, on first need, and taken out of any parent it came with, so
  // that layoutPullBottomViewInHeader can place it in the header.
  if (havePullBottomView() && !pullBottomView_) {
    pullBottomView_ = loadPullBottomView();
    if (pullBottomView_) pullBottomView_->removeFromSuperview();
  }
  // With t = 60 and b = 100 the header covers y -100 to 0, just above the rows and out of sight
  // until pulled. The label takes 8 to 38, the date 30 to 60, and the spinner starts at 20. fabs
  // keeps the spinner's y from going negative when t is under 20.
  const double t = pullTopViewHeight();
  const double b = pullBackgroundViewHeight();
  const double w = tableView_ ? tableView_->bounds().size.width : 0;
  const CGRect labelFrame = CGRectMake(0, 8, w, t / 2);
  const CGRect dateFrame = CGRectMake(0, t / 2, w, t / 2);
  const CGRect spinnerFrame = CGRectMake(60, std::fabs((t - 20) / 2), 20, 20);
  const CGRect ringFrame = CGRectMake(70, 30, 30, 30);
  // The views are made once; later calls refit them, since the height changes with the bottom view
  // and the width with the table.
  if (!refreshHeaderView_) {
    textPull_ = kTextPull;
    textRelease_ = kTextRelease;
    textLoading_ = kTextLoading;
    refreshHeaderView_ = std::make_shared<UIView>(CGRectMake(0, -b, w, b));
    refreshHeaderView_->setBackgroundColor(UIColor::clearColor());
    refreshHeaderView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

    refreshLabel_ = std::make_shared<UILabel>(labelFrame);
    refreshLabel_->setBackgroundColor(UIColor::clearColor());
    refreshLabel_->setFont(UIFont::boldSystemFontOfSize(13));
    refreshLabel_->setTextAlignment(NSTextAlignment::Center);

    refreshDateLable_ = std::make_shared<UILabel>(dateFrame);
    refreshDateLable_->setBackgroundColor(UIColor::clearColor());
    refreshDateLable_->setFont(UIFont::systemFontOfSize(13));
    refreshDateLable_->setTextAlignment(NSTextAlignment::Center);

    refreshSpinner_ =
        std::make_shared<UIActivityIndicatorView>(static_cast<UIActivityIndicatorViewStyle>(
            Settings::defaultSetting()->activityIndicatorViewStyle()));
    refreshSpinner_->setFrame(spinnerFrame);
    refreshSpinner_->setHidesWhenStopped(true);

    refreshHeaderView_->addSubview(refreshLabel_);
    refreshHeaderView_->addSubview(refreshDateLable_);
    refreshHeaderView_->addSubview(refreshSpinner_);

    shapeLayer_ = makePullProgressRing(ringFrame);
    refreshHeaderView_->layer()->addSublayer(shapeLayer_);
    if (tableView_) tableView_->addSubview(refreshHeaderView_);
  } else {
    refreshHeaderView_->setFrame(CGRectMake(0, -b, w, b));
    refreshLabel_->setFrame(labelFrame);
    refreshDateLable_->setFrame(dateFrame);
    shapeLayer_->setFrame(ringFrame);
    refreshSpinner_->setFrame(spinnerFrame);
    if (tableView_ && refreshHeaderView_->superview() != tableView_.get()) {
      refreshHeaderView_->removeFromSuperview();
      tableView_->addSubview(refreshHeaderView_);
    }
  }

  // A true result guarantees that the bottom view exists. When it isn't wanted it is hidden rather
  // than removed, so showing it again needs no reload.
  if (private_showPullBottomView()) {
    layoutPullBottomViewInHeader();
    pullBottomView_->setHidden(false);
  } else if (pullBottomView_) {
    pullBottomView_->setHidden(true);
  }
  // Raises the header above the table's other subviews, and then lets customRefreshHeader work on
  // the finished layout.
  if (tableView_) tableView_->bringSubviewToFront(refreshHeaderView_.get());
  customRefreshHeader();
}

// Puts the bottom view right under the top part and stretches it to the minimum height if it is
// shorter: 30 with a minimum of 44 becomes 44. Both the bottom view and the header must exist when
// this is called.
void PullRefreshTableViewController::layoutPullBottomViewInHeader() {
  const CGRect bounds = pullBottomView_->bounds();
  pullBottomView_->setFrame(
      CGRectMake(bounds.origin.x, pullTopViewHeight(), bounds.size.width,
                 std::max(bounds.size.height, loadPullButtomViewMinHeight())));
  if (pullBottomView_->superview() != refreshHeaderView_.get()) {
    pullBottomView_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    pullBottomView_->removeFromSuperview();
    refreshHeaderView_->addSubview(pullBottomView_);
  }
}

void PullRefreshTableViewController::setDragProgress(double progress) {
  if (shapeLayer_) animatePullProgress(*shapeLayer_, progress);
}

void PullRefreshTableViewController::updateLastRefresh() {
  lastRefresh_ = Date::now();
}

void PullRefreshTableViewController::updateRefreshText() {
  if (!refreshDateLable_) return;
  std::string text = kJustNow;
  if (lastRefresh_) {
    const DateComponents ago = Calendar::current().components(
        CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour | CalendarUnit::Minute,
        *lastRefresh_, Date::now());
    // The largest unit that is at least 1 decides the text: 1 day and 3 hours reads as 1 day, and
    // 45 seconds leaves the default text. An undefined component is a marker, not an amount, so it
    // is ruled out before the comparison.
    if (ago.month != DateComponentUndefined && ago.month >= 1) {
      text = refreshAgo("上次刷新时间: %ld个月前", ago.month);
    } else if (ago.day != DateComponentUndefined && ago.day >= 1) {
      text = refreshAgo("上次刷新时间: %ld天前", ago.day);
    } else if (ago.hour != DateComponentUndefined && ago.hour >= 1) {
      text = refreshAgo("上次刷新时间: %ld小时前", ago.hour);
    } else if (ago.minute != DateComponentUndefined && ago.minute >= 1) {
      text = refreshAgo("上次刷新时间: %ld分钟前", ago.minute);
    }
  }
  refreshDateLable_->setText(text);
}

void PullRefreshTableViewController::headerViewExtendHeight(double h, bool didEnd) {
  if (!tableView_) return;
  // Changes of less than one point count as none, so 0.7 doesn't move the inset; at the end of a
  // gesture it puts the header back in order instead.
  if (std::trunc(h) == 0) {
    if (didEnd) headerViewExtendReset();
    return;
  }
  const double top = tableView_->contentInset().top + h;
  // When growing, the header is enlarged first, so that it already fills the space the inset
  // opens. When shrinking, upex waits for the animation to end. The change is relative: an inset
  // of 60 with h = 40 goes to 100.
  if (h > 0) {
    upex();
    animateTopInset(top);
  } else {
    std::weak_ptr<PullRefreshTableViewController> weak = self();
    animateTopInset(top, [weak](bool) {
      if (auto screen = weak.lock()) screen->upex();
    });
  }
}

void PullRefreshTableViewController::upex() {
  if (!refreshHeaderView_) return;
  const double b = pullBackgroundViewHeight();
  // The header can only grow here; a smaller target is left for headerViewExtendReset. The origin
  // stays as it is too, since just the height is replaced.
  if (b <= refreshHeaderView_->frame().size.height) return;
  CGRect frame = refreshHeaderView_->frame();
  frame.size.height = b;
  refreshHeaderView_->setFrame(frame);
  if (tableView_ && refreshHeaderView_->superview() != tableView_.get()) {
    refreshHeaderView_->removeFromSuperview();
    tableView_->addSubview(refreshHeaderView_);
  }
  if (pullBottomView_) layoutPullBottomViewInHeader();
  if (tableView_) tableView_->bringSubviewToFront(refreshHeaderView_.get());
}

void PullRefreshTableViewController::headerViewExtendReset() {
  if (!refreshHeaderView_) return;
  const double b = pullBackgroundViewHeight();
  const double w = tableView_ ? tableView_->bounds().size.width : 0;
  if (pullBottomView_) {
    // The bottom view is made transparent before it is moved, so the jump to its new place isn't
    // seen; the animation at the end fades it back in.
    pullBottomView_->setAlpha(0);
    const CGRect bounds = pullBottomView_->bounds();
    pullBottomView_->setFrame(
        CGRectMake(bounds.origin.x, pullTopViewHeight(), bounds.size.width,
                   std::max(bounds.size.height, loadPullButtomViewMinHeight())));
  }
  refreshHeaderView_->setFrame(CGRectMake(0, -b, w, b));
  if (!pullBottomView_) return;
  if (pullBottomView_->superview() != refreshHeaderView_.get()) {
    pullBottomView_->removeFromSuperview();
    refreshHeaderView_->addSubview(pullBottomView_);
  }
  // The copy keeps this view alive and is the one faded in, even if setPullBottomView swaps the
  // member in the meantime.
  UIViewPtr bottom = pullBottomView_;
  UIView::animateWithDuration(0.75, [bottom] { bottom->setAlpha(1); });
}

// ---- Loading cycle ----

void PullRefreshTableViewController::animateTopInset(double top,
                                                     UIView::AnimationCompletion completion) {
  std::shared_ptr<UITableView> table = tableView_;
  // Without a table the completion is not called either, so no step that must happen may depend on
  // it alone.
  if (!table) return;
  UIView::animateWithDuration(
      kInsetAnimationDuration,
      [table, top] {
        table->setContentInset(UIEdgeInsets{top, 0, 0, 0});
      },
      std::move(completion));
}

// The inset to settle at when nothing is loading: a bottom view that is shown stays open, so its
// height is kept free; otherwise the rows go up to the top.
double PullRefreshTableViewController::restingTopInset() {
  return private_showPullBottomView() ? pullBottomViewHeight() : 0;
}

void PullRefreshTableViewController::startLoading() {
  if (isLoading_) return;
  // Set before refresh() is called, so another startLoading during the load returns at once and
  // the scroll handler switches to its loading branch.
  isLoading_ = true;
  if (refreshLabel_) refreshLabel_->setText(textLoading_);
  if (shapeLayer_) shapeLayer_->setHidden(true);
  if (refreshSpinner_) refreshSpinner_->startAnimating();
  const double b = pullBackgroundViewHeight();
  std::weak_ptr<UITableView> weakTable = tableView_;
  // scrollViewDidScroll may alter the inset while the animation runs, so it is set once more at
  // the end. The same b is used both times, although the flags behind it may have changed since.
  animateTopInset(b, [weakTable, b](bool) {
    if (auto table = weakTable.lock()) table->setContentInset(UIEdgeInsets{b, 0, 0, 0});
  });
  refresh();
}

void PullRefreshTableViewController::stopLoading() {
  // Cleared first, so that scroll events caused by the closing header no longer take the loading
  // branch.
  isLoading_ = false;
  endUserReflushEvent();
  const double top = restingTopInset();
  std::shared_ptr<UITableView> table = tableView_;
  std::weak_ptr<PullRefreshTableViewController> weak = self();
  UIView::beginAnimations("stopLoading");
  UIView::setAnimationDuration(kInsetAnimationDuration);
  UIView::setAnimationDelegate(weak);
  // The stop callback must be registered between begin and commit to belong to this animation. It
  // holds the screen weakly, so a screen that is gone by then is skipped.
  UIView::setAnimationDidStopSelector(
      [weak](const std::string& animationID, bool finished, const Value& context) {
        if (auto screen = weak.lock()) screen->stopLoadingComplete(animationID, finished, context);
      });
  if (table) table->setContentInset(UIEdgeInsets{top, 0, 0, 0});
  UIView::commitAnimations();
}

void PullRefreshTableViewController::stopLoadingComplete(const std::string& animationID,
                                                         bool finished, const Value& context) {
  (void)animationID;
  (void)finished;
  (void)context;
  // The pull text, the ring and the stopped spinner come back after the slide has ended, so the
  // header keeps its loading look on the way out.
  if (refreshLabel_) refreshLabel_->setText(textPull_);
  if (shapeLayer_) shapeLayer_->setHidden(false);
  if (refreshSpinner_) refreshSpinner_->stopAnimating();
  // The resting inset is worked out afresh because the bottom view flags may have changed during
  // the animation.
  if (tableView_) tableView_->setContentInset(UIEdgeInsets{restingTopInset(), 0, 0, 0});
}

// ---- Pull gesture ----

void PullRefreshTableViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
  // Comparing addresses keeps out callbacks from scroll views other than the table.
  if (&scrollView != tableView_.get() || !showPullRefresh()) return;
  // A drag begun during a load isn't marked, so the pull handling in scrollViewDidScroll stays off
  // for it after the load has ended.
  if (!isLoading_) isDragging_ = true;
}

void PullRefreshTableViewController::scrollViewDidScroll(UIScrollView& scrollView) {
  if (&scrollView != tableView_.get() || !showPullRefresh()) return;
  const double y = scrollView.contentOffset().y;
  // b is read before the setters below, which can change it. With a top part of 60 and a loaded
  // bottom view of 40, the first event of a pull reads 60 and makes the bottom view visible; the
  // next event reads 100.
  const double b = pullBackgroundViewHeight();
  if (isLoading_) {
    // While loading, the inset follows the offset so that the header scrolls away with the rows:
    // at y = -30 the inset becomes 30, and past the top it is 0. Pulled further than -b it stays
    // unchanged.
    if (y > 0) {
      scrollView.setContentInset(UIEdgeInsetsZero);
    } else if (y >= -b) {
      scrollView.setContentInset(UIEdgeInsets{-y, 0, 0, 0});
    }
    return;
  }
  if (!isDragging_) return;
  // y is negative during a pull, so half the distance down gives 0.5. Scrolling up gives a
  // negative value, which animatePullProgress ignores, and a value over 1 is capped there.
  setDragProgress(y / -kDragProgressDistance);
  if (y >= 2) {
    setPullBottomViewVisable(false);
    setShowPullBottomView(false);
    return;
  }
  UIView::beginAnimations("pullState");
  // With a top part of 60 and a bottom view of 40 (b = 100), y = -120 shows the release text, y =
  // -70 keeps the bottom view open and leaves the text alone, and y = -30 shows the pull text and
  // clears showPullBottomView_, so a release there won't hold the view open.
  if (y < -b) {
    if (refreshLabel_) refreshLabel_->setText(textRelease_);
    setPullBottomViewVisable(true);
    setShowPullBottomView(true);
  } else if (private_showPullBottomView() && y > -b && y < -(pullBottomViewHeight() + 2)) {
    setPullBottomViewVisable(true);
    setShowPullBottomView(true);
  } else {
    if (refreshLabel_) refreshLabel_->setText(textPull_);
    setPullBottomViewVisable(true);
    setShowPullBottomView(false);
  }
  UIView::commitAnimations();
  updateRefreshText();
}

void PullRefreshTableViewController::scrollViewDidEndDragging(UIScrollView& scrollView,
                                                              bool decelerate) {
  (void)decelerate;
  if (&scrollView != tableView_.get() || !showPullRefresh() || isLoading_) return;
  isDragging_ = false;
  // The header is refitted before the height is read, so the thresholds below match what is laid
  // out.
  addPullToRefreshHeader();
  const double y = scrollView.contentOffset().y;
  const double b = pullBackgroundViewHeight();
  // With b = 100 and a bottom view of 40, letting go at -100 or further starts loading, at -70 the
  // inset settles at 40 to keep the bottom view open, and at -30 an inset that isn't already zero
  // closes.
  if (y <= -b) {
    startUserReflushEvent();
    startLoading();
  } else if (private_showPullBottomView() && y > -b && y <= -(pullBottomViewHeight() + 2)) {
    if (showPullBottomView_ && pullBottomViewVisable_) animateTopInset(pullBottomViewHeight());
  } else if (scrollView.contentInset() != UIEdgeInsetsZero) {
    animateTopInset(0);
  }
}

// ---- Layout ----

void PullRefreshTableViewController::autoFullLayoutTableView(bool down) {
  if (!Utility::IOSVersion70Late() || !tableView_) return;
  CGRect frame = tableView_->frame();
  // The shift is relative to the current frame, so calls with true and false must come in pairs;
  // two calls with true move the table twice.
  frame.origin.y += down ? kStatusBarHeight : -kStatusBarHeight;
  tableView_->setFrame(frame);
  if (down) {
    showStatusBarBackgroundView();
  } else {
    hideStatusBarBackgroundView();
  }
}

void PullRefreshTableViewController::reloadData() {
  if (tableView_) tableView_->reloadData();
}

// ---- Theme ----

void PullRefreshTableViewController::addObservers() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // Remembers which object was observed, so that removal goes to that one and not to whatever
  // defaultSetting() returns later.
  observedSettings_ = settings;
  std::weak_ptr<PullRefreshTableViewController> weak = self();
  std::weak_ptr<Settings> weakSettings = settings;
  for (const char* key : {"night", "threadBKOption", "brightness"}) {
    // The closures hold both objects weakly, so an observer doesn't keep the screen or the
    // settings alive. Capturing key as a pointer is fine because it points to a string literal.
    settings->addObserver(key, this, [weak, weakSettings, key](const Value&, const Value&) {
      auto screen = weak.lock();
      auto observed = weakSettings.lock();
      if (screen && observed) screen->observeValueForKeyPath(key, *observed);
    });
  }
}

void PullRefreshTableViewController::removeObservers() {
  std::shared_ptr<Settings> settings = observedSettings_.lock();
  if (!settings) return;
  for (const char* key : {"night", "threadBKOption", "brightness"}) {
    settings->removeObserver(this, key);
  }
  // With the pointer cleared, a second call finds nothing to remove and returns early.
  observedSettings_.reset();
}

void PullRefreshTableViewController::observeValueForKeyPath(const std::string& keyPath,
                                                            const Settings& object) {
  // Changes from an object that is no longer the current settings are ignored, since the colours
  // are read from the current ones.
  if (&object != Settings::defaultSetting().get()) return;
  if (keyPath == "night" || keyPath == "threadBKOption") {
    updateBackground();
    reloadData();
  } else if (keyPath == "brightness") {
    RunLoop& loop = RunLoop::main();
    // Each brightness change cancels the waiting update and starts the delay again, so five
    // changes in quick succession end in one recolouring after the last of them.
    loop.cancelPerforms(this, kBrightnessSelector);
    std::weak_ptr<PullRefreshTableViewController> weak = self();
    loop.performAfter(kBrightnessUpdateDelay, this, kBrightnessSelector, [weak] {
      if (auto screen = weak.lock()) screen->updateFromBrightness();
    });
  }
}

// A lighter pass than updateBackground: it recolours the header and reloads the rows, leaving the
// backgrounds and strips alone.
void PullRefreshTableViewController::updateFromBrightness() {
  updateHeaderView();
  reloadData();
}

void PullRefreshTableViewController::updateBackground() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // Uses the view only if it is loaded, so a settings change doesn't force a load.
  if (UIViewPtr root = viewIfLoaded()) root->setBackgroundColor(settings->backgroundColor2());
  if (tableView_) {
    tableView_->setBackgroundColor(settings->backgroundColor2());
    if (const UIViewPtr& background = tableView_->backgroundView()) {
      background->setBackgroundColor(UIColor::clearColor());
    }
  }
  if (UIViewPtr statusBack = statusBarBackgroundView()) {
    statusBack->setBackgroundColor(settings->backgroundColor());
  }
  updateHeaderView();
  if (const auto& strip = sectionScrollView()) {
    strip->setBackgroundColor(settings->backgroundColor2());
    strip->setNeedsDisplay();
  }
  // The strip is recoloured only if it has been made already; a theme change is no reason to
  // create it.
  if (const auto& strip = topSectionScrollViewIfMade()) {
    strip->setBackgroundColor(settings->backgroundColor());
    strip->setNeedsDisplay();
  }
  updateStatuesBar(true);
  reloadData();
}

void PullRefreshTableViewController::updateHeaderView() {
  // Screens without a pull header have nothing to colour here.
  if (!showPullRefresh()) return;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (refreshLabel_) refreshLabel_->setTextColor(settings->frontColor());
  if (refreshDateLable_) refreshDateLable_->setTextColor(settings->frontColor());
  if (refreshSpinner_) {
    refreshSpinner_->setActivityIndicatorViewStyle(
        static_cast<UIActivityIndicatorViewStyle>(settings->activityIndicatorViewStyle()));
  }
}

// ---- MoreCell ----

MoreCell::MoreCell() : UITableViewCell(UITableViewCellStyle::Default, "MoreCell") {
  setBackgroundColor(UIColor::clearColor());
}

void MoreCell::startLoad() {
  // The loading state uses fixed greys instead of the theme's front colour: 50 / 255, about 0.2,
  // at night and 0.5 by day. The spinner's style is set before it starts.
  if (Settings::defaultSetting()->night()) {
    if (moreTextLabel_) moreTextLabel_->setTextColor(UIColor::colorWithWhite(50.0 / 255, 1));
    if (activeView_)
      activeView_->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle::White);
  } else {
    if (moreTextLabel_) moreTextLabel_->setTextColor(UIColor::colorWithWhite(0.5, 1));
    if (activeView_) activeView_->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle::Gray);
  }
  if (activeView_) activeView_->startAnimating();
}

void MoreCell::stopLoad() {
  // Replaces the grey from startLoad with the front colour read now, so a theme change during the
  // load is picked up.
  if (moreTextLabel_) moreTextLabel_->setTextColor(Settings::defaultSetting()->frontColor());
  if (activeView_) activeView_->stopAnimating();
}

void MoreCell::updateBackground() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // This is a different colour from the one stopLoad sets, so the label shows whichever of the two
  // calls came last.
  if (moreTextLabel_) moreTextLabel_->setTextColor(settings->frontGrayColor());
  setBackgroundColor(settings->backgroundColor2());
}

}  // namespace qimu
