/*
 * Shows the smiley catalogue as a keyboard of sideways pages. Loading the interface file schedules
 * initUI, which makes a manager and starts the icon count; the manager's finish leads to
 * configureSmilesPage, which sizes the scroll view and tiles the first page. From then on
 * scrolling drives the view: tilePages keeps panels only for the pages in sight and reuses those
 * that left, while currentPageIndex_ follows the middle of the visible area. A tap finds its
 * smiley through that index and the button's tag, and the text goes to the delegate.
 */
#include "reader/smilies_view.h"

#include <algorithm>
#include <cmath>

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

// floor(x / width) within 0 ... last.
long pageAt(double x, double width, long last) {
  // Written as a negation so that a NaN width is caught along with zero and negative ones.
  if (!(width > 0)) return 0;
  const double page = std::floor(x / width);
  if (!std::isfinite(page)) return 0;
  // The inner clamp keeps the cast defined for very large values, and the outer one needs last to
  // be at least 0, so callers leave early when there are no pages. For x = 650 and width 320 the
  // page is 2.
  return std::clamp(static_cast<long>(std::clamp(page, -1e9, 1e9)), 0L, last);
}

}  // namespace

std::shared_ptr<SmiliesView> SmiliesView::makeFromInterfaceFile() {
  auto keyboard = std::make_shared<SmiliesView>(CGRectMake(0, 0, 320, 216));
  keyboard->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  // The 216 points of height split into 196 for the pages and 20 for the dots below them; the
  // spinner's centre, 160 and 98, is the middle of the page area.
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 196));
  scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  scroll->setBackgroundColor(UIColor::clearColor());
  keyboard->addSubview(scroll);
  keyboard->setScollView(scroll);
  auto dots = std::make_shared<NLPageControl>(CGRectMake(0, 196, 320, 20));
  dots->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  // The dots stay hidden until configureSmilesPage finds more than one page.
  dots->setHidden(true);
  keyboard->addSubview(dots);
  keyboard->setPageController(dots);
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
  spinner->setCenter(CGPoint{160, 98});
  spinner->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                               UIViewAutoresizingFlexibleRightMargin);
  spinner->startAnimating();
  keyboard->addSubview(spinner);
  keyboard->setActiveView(spinner);
  // This needs the view to be owned by a shared_ptr already, since it takes a weak reference to
  // itself; a call from the constructor would get an empty one.
  keyboard->initWithCoder();
  return keyboard;
}

SmiliesView::~SmiliesView() {
  RunLoop::main().cancelPerforms(this);
  if (smilesManager_) smilesManager_->setDelegate({});
}

void SmiliesView::initWithCoder() {
  std::weak_ptr<Object> weak = weak_from_this();
  // initUI is left to the run loop, so the code that loaded the keyboard can still set its
  // delegate first. The weak reference makes the call do nothing if the view has gone by then.
  RunLoop::main().performAfter(0, this, "initUI", [weak] {
    if (auto self = std::static_pointer_cast<SmiliesView>(weak.lock())) self->initUI();
  });
}

void SmiliesView::initUI() {
  auto self = std::static_pointer_cast<SmiliesView>(shared_from_this());
  // The previous manager is detached first, so a late finish from it cannot rebuild pages that now
  // belong to the new one.
  if (smilesManager_) smilesManager_->setDelegate({});
  smilesManager_ = std::make_shared<SmiliesManager>();
  smilesManager_->setDelegate(
      std::shared_ptr<SmilesManagerDelegate>(self, static_cast<SmilesManagerDelegate*>(this)));
  // A new manager has counted nothing and so is not ready. The work goes through
  // startDownloadIcons, which also reads the catalogue and may call smilesDownloadFinish before it
  // returns.
  if (smilesManager_->isReady()) {
    configureSmilesPage();
  } else {
    smilesManager_->startDownloadIcons();
  }
}

// The finish also comes when icons have failed. The pages are built all the same; each panel asks
// for its icons once more and leaves out those that do not load.
void SmiliesView::smilesDownloadFinish(SmiliesManager&) { configureSmilesPage(); }

long SmiliesView::pageCount() const {
  return smilesManager_ ? static_cast<long>(smilesManager_->smilePages().size()) : 0;
}

void SmiliesView::configureSmilesPage() {
  if (activeView_) activeView_->stopAnimating();
  const long pages = pageCount();
  if (pageController_) {
    if (pages > 1) {
      pageController_->setHidden(false);
      pageController_->setNumberOfPages(pages);
      pageController_->setCurrentPage(0);
    }
    pageController_->setRoundColor(UIColor(0.5, 1.0));
    pageController_->setMCurrentRoundColor(UIColor(1.0, 0.0, 0.0, 1.0));
    pageController_->setBackgroundColor(UIColor::clearColor());
  }
  currentPageIndex_ = 0;
  performingLayout_ = false;
  rotating_ = false;
  if (scollView_) {
    const CGRect b = scollView_->bounds();
    // One scroll view width per page: three pages at 320 give a content width of 960.
    scollView_->setContentSize(CGSize{b.size.width * static_cast<double>(pages), b.size.height});
    scollView_->setPagingEnabled(true);
    scollView_->setDelegate(std::shared_ptr<UIScrollViewDelegate>(
        std::static_pointer_cast<SmiliesView>(shared_from_this()),
        static_cast<UIScrollViewDelegate*>(this)));
    scollView_->setShowsHorizontalScrollIndicator(false);
    scollView_->setShowsVerticalScrollIndicator(false);
  }
  setBackgroundColor(Settings::defaultSetting()->backgroundColor());
  // All panels are dropped, not recycled: tilePages skips a page whose index is already on show,
  // so an old panel would stay with its old smileys.
  for (const auto& panel : visiblePages_) panel->removeFromSuperview();
  visiblePages_.clear();
  recycledPages_.clear();
  tilePages();
}

CGRect SmiliesView::frameForPageAtIndex(long index) const {
  const CGRect b = scollView_->bounds();
  return CGRectMake(b.size.width * static_cast<double>(index), 0, b.size.width, b.size.height);
}

bool SmiliesView::isDisplayingPageForIndex(long index) const {
  return std::any_of(visiblePages_.begin(), visiblePages_.end(),
                     [index](const auto& panel) { return panel->index() == index; });
}

void SmiliesView::tilePages() {
  const long pages = pageCount();
  if (!scollView_ || pages == 0) return;
  const CGRect visible = scollView_->bounds();
  const double width = visible.size.width;
  const long first = pageAt(CGRectGetMinX(visible), width, pages - 1);
  // The right edge is exclusive. At rest on page 1 with a width of 320 the bounds end at 640, and
  // 639 / 320 gives page 1; without the subtraction page 2 would be built too. Dragged to 400, the
  // range is pages 1 to 2.
  const long last = pageAt(CGRectGetMaxX(visible) - 1, width, pages - 1);

  // Panels out of range are collected before new ones are needed, so a panel leaving on one side
  // can serve the page arriving on the other in the same pass.
  for (auto it = visiblePages_.begin(); it != visiblePages_.end();) {
    if ((*it)->index() < first || (*it)->index() > last) {
      (*it)->setIndex(SmilesPanel::kNoIndex);
      (*it)->removeFromSuperview();
      recycledPages_.push_back(*it);
      it = visiblePages_.erase(it);
    } else {
      ++it;
    }
  }

  // The action is kept by buttons inside this view, so a strong reference in it would make the
  // view keep itself alive.
  std::weak_ptr<Object> weak = weak_from_this();
  const TargetAction tap(weak, "didSmileTap:", [weak](const ObjectPtr& sender) {
    if (auto self = std::static_pointer_cast<SmiliesView>(weak.lock())) self->didSmileTap(sender);
  });
  for (long index = first; index <= last; ++index) {
    if (isDisplayingPageForIndex(index)) continue;
    std::shared_ptr<SmilesPanel> panel;
    if (!recycledPages_.empty()) {
      panel = recycledPages_.back();
      recycledPages_.pop_back();
    } else {
      panel = std::make_shared<SmilesPanel>();
      panel->setIsAnimation(isAnimation_);
      panel->setBackgroundColor(UIColor::clearColor());
    }
    panel->setFrame(frameForPageAtIndex(index));
    panel->setIndex(index);
    panel->setSmilesArray(smilesManager_->smilePages()[static_cast<size_t>(index)]);
    // This also clears the buttons a reused panel still carries, so it has to come after the new
    // smileys are set.
    panel->layoutButtonWithAction(tap);
    visiblePages_.push_back(panel);
    scollView_->addSubview(panel);
  }
}

void SmiliesView::scrollViewDidScroll(UIScrollView& scrollView) {
  if (performingLayout_ || rotating_) return;
  tilePages();
  const long pages = pageCount();
  if (pages == 0) return;
  const CGRect b = scrollView.bounds();
  // The middle of the visible area decides, so the page changes halfway through a drag: with a
  // width of 320, an offset of 150 gives 310 and page 0, and 170 gives 330 and page 1.
  const long current = pageAt(CGRectGetMidX(b), b.size.width, pages - 1);
  if (pageController_) pageController_->setCurrentPage(current);
  // Scrolling reports many positions within one page; didStartViewingPageAtIndex runs only when
  // the page differs from the last one.
  if (current != currentPageIndex_) {
    currentPageIndex_ = current;
    didStartViewingPageAtIndex(current);
  }
}

void SmiliesView::didSmileTap(const ObjectPtr& sender) {
  auto button = std::dynamic_pointer_cast<UIView>(sender);
  if (!button || !smilesManager_) return;
  const auto& pages = smilesManager_->smilePages();
  if (currentPageIndex_ < 0 || currentPageIndex_ >= static_cast<long>(pages.size())) return;
  const SmilePage& page = pages[static_cast<size_t>(currentPageIndex_)];
  const long tag = button->tag();
  // The tag is the smiley's place in its page, set by the panel, and is checked against the page
  // before use. A smiley without text sends an empty string.
  if (tag < 0 || tag >= static_cast<long>(page.size())) return;
  const std::optional<std::string>& text = page[static_cast<size_t>(tag)]->text();
  if (auto target = delegate()) target->SmiliesViewInputText(*this, text.value_or(""));
}

void SmiliesView::layoutSubviews() {
  UIView::layoutSubviews();
  // The colour is read from the settings on each layout pass, so a changed setting shows at the
  // next one.
  setBackgroundColor(Settings::defaultSetting()->backgroundColor2());
}

}  // namespace qimu
