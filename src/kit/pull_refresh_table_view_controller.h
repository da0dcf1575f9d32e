#pragma once
// PullRefreshTableViewController: the base of the list screens. A page-request screen that
// owns a table and adds:
//
//   - the pull-to-refresh header above the table's content: pulling fills a red ring and
//     turns "下拉刷新" into "释放立即刷新"; a release beyond B (the header's height) starts a
//     refresh ("正在刷新..." with a spinner, the header held open by the table's top inset)
//     and the last-refresh time shows underneath;
//   - an optional pull bottom view under the header that a short pull reveals and keeps open;
//   - the day and night theme, followed from the settings ("night" and "threadBKOption" at
//     once, "brightness" 0.1 s after the last change of a burst);
//   - the error tip "刷新失败，请检查网络或下拉再次刷新。";
//   - the title and section strips of ListChannelStrips.
//
// The table is the screen's first table of its interface file, or the one a subclass sets
// with setTableView before the view loads; the screen is its data source and delegate unless
// it has others. Loading cycle: startLoading -> refresh (the subclass's page request; the
// base closes the header 2 s later) -> stopLoading, which the subclass calls when its load
// ends, whatever the outcome.
//
// The pull bottom view's flags are set under the screen's lock, which is recursive: setting
// a flag re-lays the header, which may clear the flags again. Main thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/download_view_controller.h"
#include "kit/list_channel_strips.h"
#include "platform/foundation/date.h"
#include "platform/graphics/ca_shape_layer.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

class Settings;

class PullRefreshTableViewController : public DownloadViewController,
                                       public ListChannelStrips,
                                       public UITableViewDataSource,
                                       public UITableViewDelegate {
 public:
  // The pull that fills the ring.
  static constexpr double kDragProgressDistance = 60;
  // Seconds the base refresh keeps the header open.
  static constexpr double kDefaultRefreshDuration = 2.0;
  static constexpr double kInsetAnimationDuration = 0.3;
  static constexpr double kBrightnessUpdateDelay = 0.1;
  // What autoFullLayoutTableView moves the table by.
  static constexpr double kStatusBarHeight = 20;

  // `init` / `initWithNibName:bundle:`; both observe device rotation from here on.
  PullRefreshTableViewController();
  explicit PullRefreshTableViewController(std::string nibName);
  ~PullRefreshTableViewController() override;

  std::string className() const override { return "PullRefreshTableViewController"; }

  // ---- Hooks ----
  virtual bool showPullRefresh() { return true; }
  // T, the height of the header's own part.
  virtual double pullTopViewHeight() { return 60.0; }
  virtual bool havePullBottomView() { return false; }
  virtual UIViewPtr loadPullBottomView() { return nullptr; }
  virtual double loadPullButtomViewMinHeight() { return 0.0; }
  // After each header layout.
  virtual void customRefreshHeader() {}
  // The real reload; the base calls stopLoading 2 s later.
  virtual void refresh();
  // The error tip.
  virtual void loadErrorPage();
  virtual void removeErrorPage() {}
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  // Light status-bar text at night; the theme's background behind it.
  bool lightStatusBar() const override;
  std::optional<UIColor> statusBarBackgroundColor() const override;

  // ---- Fields ----
  const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
  // The outlet; set before the view loads (a loaded screen lays its header out on the next
  // addPullToRefreshHeader).
  void setTableView(std::shared_ptr<UITableView> table) { tableView_ = std::move(table); }
  const UIViewPtr& refreshHeaderView() const { return refreshHeaderView_; }
  const std::shared_ptr<UILabel>& refreshLabel() const { return refreshLabel_; }
  const std::shared_ptr<UILabel>& refreshDateLable() const { return refreshDateLable_; }
  const std::shared_ptr<UIActivityIndicatorView>& refreshSpinner() const { return refreshSpinner_; }
  const std::shared_ptr<CAShapeLayer>& shapeLayer() const { return shapeLayer_; }
  const std::optional<std::string>& textPull() const { return textPull_; }
  const std::optional<std::string>& textRelease() const { return textRelease_; }
  const std::optional<std::string>& textLoading() const { return textLoading_; }
  bool isDragging() const { return isDragging_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<Date>& lastRefresh() const { return lastRefresh_; }

  // ---- Pull bottom view ----
  const UIViewPtr& pullBottomView() const { return pullBottomView_; }
  // The new view takes the old one's origin and its place in the old one's superview.
  void setPullBottomView(UIViewPtr view);
  bool showPullBottomView() const { return showPullBottomView_; }
  void setShowPullBottomView(bool show);
  bool pullBottomViewVisable() const { return pullBottomViewVisable_; }
  // Re-lays the header when the value changes (with a table and showPullRefresh).
  void setPullBottomViewVisable(bool visible);
  // Whether the bottom view is part of the header now; clears both flags when the list
  // offers no bottom view.
  bool private_showPullBottomView();
  // B: T, plus the bottom view's height while it is part of the header.
  double pullBackgroundViewHeight();
  double pullBottomViewHeight() const;

  // ---- Header ----
  // Makes the header on the first call, lays it out on every call.
  void addPullToRefreshHeader();
  void setDragProgress(double progress);
  void updateLastRefresh();
  void updateRefreshText();
  // Opening the header further by h points (for subclasses).
  void headerViewExtendHeight(double h, bool didEnd);
  void upex();
  void headerViewExtendReset();

  // ---- Loading cycle ----
  void startLoading();
  void stopLoading();
  void stopLoadingComplete(const std::string& animationID, bool finished, const Value& context);

  // ---- Pull gesture (the screen's own table only) ----
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(UIScrollView& scrollView) override { (void)scrollView; }

  // ---- Layout ----
  // System 7 and later: the table 20 points down with the status-bar background shown, or
  // 20 points up with it hidden.
  void autoFullLayoutTableView(bool down);
  void reloadData();

  // ---- Theme ----
  void addObservers() override;
  void removeObservers() override;
  void observeValueForKeyPath(const std::string& keyPath, const Settings& object);
  virtual void updateBackground();
  void updateHeaderView();
  void updateFromBrightness();

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  // ---- Channel strips ----
  UIView* channelStripsView() override;
  UIView* channelStripsTableView() override { return tableView_.get(); }
  std::weak_ptr<ListChannelStrips> channelStripsSelf() override;

 private:
  std::shared_ptr<PullRefreshTableViewController> self();
  // The table's top inset in an animation of 0.3 s.
  void animateTopInset(double top, UIView::AnimationCompletion completion = nullptr);
  // The inset the header rests at when closed: the bottom view's height while it is shown.
  double restingTopInset();
  void layoutPullBottomViewInHeader();

  UIViewPtr refreshHeaderView_;
  std::shared_ptr<UILabel> refreshLabel_;
  std::shared_ptr<UILabel> refreshDateLable_;
  std::shared_ptr<UIActivityIndicatorView> refreshSpinner_;
  bool isDragging_ = false;
  bool isLoading_ = false;
  std::optional<std::string> textPull_;
  std::optional<std::string> textRelease_;
  std::optional<std::string> textLoading_;
  std::shared_ptr<UITableView> tableView_;
  std::optional<Date> lastRefresh_;
  UIViewPtr pullBottomView_;
  bool showPullBottomView_ = false;
  bool pullBottomViewVisable_ = false;
  std::shared_ptr<CAShapeLayer> shapeLayer_;
  std::weak_ptr<Settings> observedSettings_;
  std::recursive_mutex lock_;
};

// The load-more row at the end of a list, made from the interface file "MoreCell": a
// spinner (activeView) beside a label (textLabel, in place of the cell's own).
class MoreCell : public UITableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // The interface file's cell: a clear background.
  MoreCell();
  std::string className() const override { return "MoreCell"; }

  const std::shared_ptr<UIActivityIndicatorView>& activeView() const { return activeView_; }
  void setActiveView(std::shared_ptr<UIActivityIndicatorView> view) {
    activeView_ = std::move(view);
  }
  const std::shared_ptr<UILabel>& textLabel() const { return moreTextLabel_; }
  void setTextLabel(std::shared_ptr<UILabel> label) { moreTextLabel_ = std::move(label); }

  // The spinner turns, in the night's or the day's colours.
  void startLoad();
  void stopLoad();
  virtual void updateBackground();

 private:
  std::shared_ptr<UIActivityIndicatorView> activeView_;
  std::shared_ptr<UILabel> moreTextLabel_;
};

}  // namespace qimu
