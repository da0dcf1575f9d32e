/*
 * Runs a search session over a screen: bar events arrive through a small listener object and end
 * up in setActive, which switches between idle and searching. While active, one of two overlays
 * covers the contents: a dimming view when the text is empty, the results table when it is not.
 * Both take their parent and frame from overlayContainer and overlayFrame. Delegate callbacks run
 * in the middle of these steps and may release objects, so several methods hold a strong reference
 * to the controller or table until they finish.
 */
#include "platform/ui/ui_search_display_controller.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

// Hears the bar on the controller's behalf; `owner` is cleared when the controller goes.
class UISearchDisplayController::BarListener : public UISearchBarDelegate {
 public:
  // A raw pointer back to the controller, so each callback tests it first; the bar may still hold
  // the listener after the controller has been destroyed.
  explicit BarListener(UISearchDisplayController* owner) : owner(owner) {}
  UISearchDisplayController* owner;

  void searchBarTextDidBeginEditing(UISearchBar&) override {
    if (owner) owner->setActive(true, true);
  }
  using UISearchBarDelegate::searchBar;
  void searchBar(UISearchBar&, const std::string& text) override {
    if (owner) owner->barTextDidChange(text);
  }
  void searchBar(UISearchBar&, long scope) override {
    if (owner) owner->barScopeDidChange(scope);
  }
  void searchBarCancelButtonClicked(UISearchBar&) override {
    if (owner) owner->setActive(false, true);
  }
};

// Dims the contents; a tap on it ends the search.
class UISearchDisplayController::DimmingView : public UIView {
 public:
  // Keeps a raw pointer to the controller that forget() clears, because a caller holding the view
  // can make it outlive the controller.
  explicit DimmingView(UISearchDisplayController* owner) : owner_(owner) {
    setBackgroundColor(UIColor::blackColor());
    setAlpha(kDimmingAlpha);
  }
  std::string className() const override { return "UISearchDisplayControllerDimmingView"; }
  void touchesBegan(const std::vector<UITouchPtr>&, UIEvent*) override {}
  void touchesEnded(const std::vector<UITouchPtr>&, UIEvent*) override {
    auto keep = sharedView();  // ending the search lets this view go
    if (owner_) owner_->setActive(false, true);
  }
  void forget() { owner_ = nullptr; }

 private:
  UISearchDisplayController* owner_;
};

UISearchDisplayController::UISearchDisplayController(std::shared_ptr<UISearchBar> searchBar,
                                                     UIViewController* contentsController)
    : searchBar_(std::move(searchBar)), contents_(contentsController) {
  listener_ = std::make_shared<BarListener>(this);
  if (searchBar_) searchBar_->setSearchController(listener_);
}

UISearchDisplayController::~UISearchDisplayController() {
  // Cut the back pointers before the members go: the listener and the dimming view are shared
  // objects, and a late event must find null rather than a dead controller.
  listener_->owner = nullptr;
  // The pending did-call is registered under this address, so it is withdrawn here.
  RunLoop::main().cancelPerforms(this);
  if (auto dimming = std::dynamic_pointer_cast<DimmingView>(dimming_)) {
    dimming->forget();
    dimming->removeFromSuperview();
  }
  if (resultsTable_) resultsTable_->removeFromSuperview();
}

void UISearchDisplayController::setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource> d) {
  // Stored even when no table exists yet; searchResultsTableView() applies it when the table is
  // made.
  resultsDataSource_ = std::move(d);
  if (resultsTable_) resultsTable_->setDataSource(resultsDataSource_);
}

void UISearchDisplayController::setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate> d) {
  resultsDelegate_ = std::move(d);
  if (resultsTable_) resultsTable_->setDelegate(resultsDelegate_);
}

const std::shared_ptr<UITableView>& UISearchDisplayController::searchResultsTableView() {
  if (!resultsTable_) {
    // The member is assigned before the delegate is told, so a delegate that asks for the table
    // inside the callback gets this one instead of starting a second load.
    resultsTable_ = std::make_shared<UITableView>(overlayFrame(), UITableViewStyle::Plain);
    resultsTable_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                       UIViewAutoresizingFlexibleHeight);
    resultsTable_->setDataSource(resultsDataSource_);
    resultsTable_->setDelegate(resultsDelegate_);
    auto keep = resultsTable_;
    if (auto d = delegate()) d->searchDisplayControllerDidLoadSearchResultsTableView(*this, *keep);
  }
  return resultsTable_;
}

void UISearchDisplayController::unloadSearchResultsTableView() {
  // A table on screen is kept, since hideResults() uses resultsTable_ without a null test.
  if (!resultsTable_ || showingResults_) return;
  auto table = resultsTable_;
  if (auto d = delegate()) d->searchDisplayControllerWillUnloadSearchResultsTableView(*this, *table);
  resultsTable_.reset();
}

void UISearchDisplayController::setActive(bool active, bool animated) {
  // Repeated requests stop here, which also absorbs the bar's own begin-editing callback when
  // setActive has itself made the bar first responder.
  if (active == active_) return;
  // Delegate calls below may drop the last outside reference; this one lasts to the end of the
  // method. It is null when no shared_ptr owns the controller.
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (active) {
    if (d) d->searchDisplayControllerWillBeginSearch(*this);
    // Set before the bar is touched, so a nested setActive(true) returns at once.
    active_ = true;
    if (searchBar_) {
      searchBar_->setShowsCancelButton(true, animated);
      searchBar_->layoutIfNeeded();
      if (!searchBar_->isFirstResponder()) searchBar_->becomeFirstResponder();
    }
    // A bar that already holds text goes straight to the results; otherwise the contents are
    // dimmed until typing starts.
    if (searchBar_ && !searchBar_->text().empty()) {
      showResults();
    } else {
      showDimming();
    }
  } else {
    if (d) d->searchDisplayControllerWillEndSearch(*this);
    // Cleared before the text is emptied: if the bar reports that change, barTextDidChange() sees
    // an inactive controller and does not bring the dimming back.
    active_ = false;
    hideResults();
    hideDimming();
    if (searchBar_) {
      searchBar_->setText("");
      searchBar_->setShowsCancelButton(false, animated);
      searchBar_->resignFirstResponder();
    }
  }
  // A did-call still waiting from the previous change is dropped. Beginning animated and ending
  // 0.1 s later, within the 0.25 s delay, therefore reports the end but not the earlier didBegin.
  RunLoop::main().cancelPerforms(this);
  auto finish = [this, active] {
    if (auto del = delegate()) {
      if (active) {
        del->searchDisplayControllerDidBeginSearch(*this);
      } else {
        del->searchDisplayControllerDidEndSearch(*this);
      }
    }
  };
  std::weak_ptr<Object> weak = weak_from_this();
  // Without a shared owner there is nothing to guard a delayed call with, so the did-call is made
  // at once even when animated.
  if (!animated || weak.expired()) {
    finish();
    return;
  }
  RunLoop::main().performAfter(kAnimationDuration, this, active ? "didBeginSearch" : "didEndSearch",
                               [weak, finish] {
                                 // The lock keeps the controller alive while finish, which
                                 // captured a plain this, runs.
                                 if (auto self = weak.lock()) finish();
                               });
}

void UISearchDisplayController::barTextDidChange(const std::string& text) {
  if (!active_) return;
  auto keep = weak_from_this().lock();
  const auto d = delegate();
  // No delegate counts as yes. The question is asked before the empty-text test, so the delegate
  // hears it for cleared text too.
  const bool reload = !d || d->searchDisplayControllerShouldReloadTableForSearchString(*this, text);
  if (text.empty()) {
    hideResults();
    showDimming();
    return;
  }
  // Going from "" to "a" swaps the dimming for the table; going from "a" to "ab" finds the table
  // already shown, so both calls return early and just the reload below is left.
  hideDimming();
  showResults();
  if (reload && resultsTable_) resultsTable_->reloadData();
}

void UISearchDisplayController::barScopeDidChange(long scope) {
  if (!active_) return;
  auto keep = weak_from_this().lock();
  const auto d = delegate();
  const bool reload = !d || d->searchDisplayControllerShouldReloadTableForSearchScope(*this, scope);
  // A scope change does not create or show the table; with none loaded there is nothing to reload.
  if (reload && resultsTable_) resultsTable_->reloadData();
}

UIView* UISearchDisplayController::overlayContainer() const {
  UIView* view = contents_ ? contents_->viewIfLoaded().get() : nullptr;
  if (!view) return nullptr;
  // A scroll view that has no superview yet still serves as its own container.
  if (dynamic_cast<UIScrollView*>(view) && view->superview()) return view->superview();
  return view;
}

CGRect UISearchDisplayController::overlayFrame() const {
  UIView* container = overlayContainer();
  UIView* view = contents_ ? contents_->viewIfLoaded().get() : nullptr;
  if (!container || !view) return CGRectZero;
  // The area must be in the container's coordinates: bounds when the container is the contents
  // view itself, frame when it is the superview.
  const CGRect area = container == view ? view->bounds() : view->frame();
  double top = area.origin.y;
  if (searchBar_ && searchBar_->superview()) {
    const CGRect bar = searchBar_->convertRectToView(searchBar_->bounds(), container);
    // For an area of 320 by 480 at the origin and a bar whose bottom edge is at 44, the overlay
    // starts at 44 and is 436 high. A bar ending above the area leaves the top unchanged, and one
    // reaching past its bottom gives height 0.
    top = std::max(top, CGRectGetMaxY(bar));
  }
  return CGRectMake(area.origin.x, top, area.size.width,
                    std::max(0.0, CGRectGetMaxY(area) - top));
}

void UISearchDisplayController::showResults() {
  if (showingResults_) return;
  UIView* container = overlayContainer();
  auto table = searchResultsTableView();
  auto d = delegate();
  if (d) d->searchDisplayControllerWillShowSearchResultsTableView(*this, *table);
  // The frame is set after the will-show call, so it replaces any frame the delegate gave the
  // table there.
  table->setFrame(overlayFrame());
  if (container) container->addSubview(table);
  showingResults_ = true;
  table->reloadData();
  if (d) d->searchDisplayControllerDidShowSearchResultsTableView(*this, *table);
}

void UISearchDisplayController::hideResults() {
  if (!showingResults_) return;
  // Held locally because the delegate is handed the table again after it has left the screen.
  auto table = resultsTable_;
  auto d = delegate();
  if (d) d->searchDisplayControllerWillHideSearchResultsTableView(*this, *table);
  table->removeFromSuperview();
  showingResults_ = false;
  if (d) d->searchDisplayControllerDidHideSearchResultsTableView(*this, *table);
}

void UISearchDisplayController::showDimming() {
  UIView* container = overlayContainer();
  if (!container) return;
  // An existing dimming view is reused, with its frame worked out again for the bar's present
  // position.
  if (!dimming_) dimming_ = std::make_shared<DimmingView>(this);
  dimming_->setFrame(overlayFrame());
  container->addSubview(dimming_);
}

void UISearchDisplayController::hideDimming() {
  if (!dimming_) return;
  // Detached first, so a tap still being delivered to the old view cannot end a later search.
  if (auto dimming = std::dynamic_pointer_cast<DimmingView>(dimming_)) dimming->forget();
  dimming_->removeFromSuperview();
  dimming_.reset();
}

}  // namespace qimu
