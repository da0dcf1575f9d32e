/*
 * Lays pages side by side, each as wide as the bounds, and keeps views just for those the bounds
 * touch. reloadData stores the page count, sizes the content and tiles with a refresh; each offset
 * change tiles without one and then works out the current page. Tiling moves pages between
 * visiblePages_ and recycledPages_, and asks the data source for a new view when none can be
 * reused.
 */
#include "kit/kw_custom_scroll_view.h"

#include <algorithm>
#include <cmath>

namespace qimu {

namespace {

// floor(x / width) as a page number; 0 for a width that has no size.
long pageAt(double x, double width) {
  // Written as a negation so that a NaN width also gives page 0.
  if (!(width > 0)) return 0;
  const double page = std::floor(x / width);
  if (!std::isfinite(page)) return 0;
  // Converting a double that doesn't fit in a long is undefined, so the value is clamped first;
  // 1e9 fits even a 32-bit long.
  return static_cast<long>(std::clamp(page, -1e9, 1e9));
}

}  // namespace

KWCustomScrollView::KWCustomScrollView(const CGRect& frame) : UIScrollView(frame) {
  setContentSize(contentSizeForPagingScrollView());
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

KWCustomScrollView::~KWCustomScrollView() = default;

CGRect KWCustomScrollView::frameForPageAtIndex(long index) const {
  const CGRect b = bounds();
  return CGRectMake(b.size.width * static_cast<double>(index), b.origin.y, b.size.width,
                    b.size.height);
}

CGSize KWCustomScrollView::contentSizeForPagingScrollView() const {
  const CGSize size = bounds().size;
  return CGSize{size.width * static_cast<double>(std::max(mPageCounts_, 1L)), size.height};
}

CGPoint KWCustomScrollView::contentOffsetForPageAtIndex(long index) const {
  return CGPoint{bounds().size.width * static_cast<double>(index), 0};
}

bool KWCustomScrollView::isDisplayingPageForIndex(long index) const {
  return pageDisplayedAtIndex(index) != nullptr;
}

std::shared_ptr<KWScrollPageView> KWCustomScrollView::pageDisplayedAtIndex(long index) const {
  for (const auto& page : visiblePages_) {
    if (page->index() == index) return page;
  }
  return nullptr;
}

std::shared_ptr<KWScrollPageView> KWCustomScrollView::dequeueRecycledPage() {
  if (recycledPages_.empty()) return nullptr;
  // The page recycled last is reused first.
  std::shared_ptr<KWScrollPageView> page = recycledPages_.back();
  recycledPages_.pop_back();
  return page;
}

void KWCustomScrollView::configurePage(KWScrollPageView& page, long index) {
  // Frame and index are set before the data source is called, so it can rely on both while filling
  // the page.
  page.setFrame(frameForPageAtIndex(index));
  page.setIndex(index);
  if (auto source = mDelegate()) {
    source->KWScrollViewWillShowPage(*this, page, static_cast<unsigned long>(index));
  }
}

std::shared_ptr<KWScrollPageView> KWCustomScrollView::pageViewForKWScrollView() {
  auto source = mDelegate();
  return source ? source->pageViewForKWScrollView(*this) : nullptr;
}

void KWCustomScrollView::displayingPageForIndex(long index) {
  if (auto source = mDelegate()) {
    source->KWScrollViewDidShowPageForIndex(*this, static_cast<unsigned long>(index));
  }
}

std::optional<std::pair<long, long>> KWCustomScrollView::pagesInSight() const {
  if (mPageCounts_ <= 0) return std::nullopt;
  const CGRect b = bounds();
  const double width = b.size.width;
  const long last = mPageCounts_ - 1;
  const long first = std::min(std::max(pageAt(CGRectGetMinX(b), width), 0L), last);
  // The 1 taken off keeps a page that merely touches the right edge out of the range. With width
  // 320 and offset 320 the right edge is 640, and 639 / 320 gives page 1, not 2. At offset 100 the
  // range is 0 to 1. Clamping handles overscroll: offset -50 gives page -1, which becomes 0.
  const long end = std::min(std::max(pageAt(CGRectGetMaxX(b) - 1, width), 0L), last);
  return std::make_pair(first, end);
}

void KWCustomScrollView::tilePages(bool refresh) {
  std::optional<std::pair<long, long>> range = pagesInSight();
  if (!range) return;
  const auto [first, last] = *range;
  // Pages that left the sight are kept for reuse.
  for (auto it = visiblePages_.begin(); it != visiblePages_.end();) {
    const long index = (*it)->index();
    if (index < first || index > last) {
      (*it)->setIndex(KWScrollPageView::kNoIndex);
      (*it)->removeFromSuperview();
      // The page is stored here before the erase, which destroys the pointer that the iterator
      // refers to.
      recycledPages_.push_back(*it);
      it = visiblePages_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs after the recycling loop, so a page that has just left can serve an index that has just
  // come into sight.
  for (long index = first; index <= last; ++index) {
    if (std::shared_ptr<KWScrollPageView> shown = pageDisplayedAtIndex(index)) {
      if (refresh) {
        if (auto source = mDelegate()) {
          source->KWScrollViewWillShowPage(*this, *shown, static_cast<unsigned long>(index));
        }
      }
      continue;
    }
    std::shared_ptr<KWScrollPageView> page = dequeueRecycledPage();
    if (!page) page = pageViewForKWScrollView();
    // Nothing is recorded for this index, so the next pass asks for a page again.
    if (!page) continue;
    configurePage(*page, index);
    visiblePages_.push_back(page);
    addSubview(page);
  }
}

void KWCustomScrollView::loadPagesView() { tilePages(false); }

void KWCustomScrollView::reloadData() {
  std::optional<unsigned long> count;
  if (auto source = mDelegate()) count = source->pageCountsAtKWScrollView(*this);
  // The cap makes the cast fit a 32-bit long. It also leaves 2147483646 as the highest index, so
  // kNoIndex can't be a real page.
  mPageCounts_ = static_cast<long>(std::min<unsigned long>(count.value_or(0), 2147483647UL));
  setContentSize(contentSizeForPagingScrollView());
  tilePages(true);
}

void KWCustomScrollView::scrollViewDidScroll() {
  loadPagesView();
  if (mPageCounts_ <= 0) return;
  const double width = bounds().size.width;
  // The middle of the bounds decides, so the current page changes halfway: with width 320, offset
  // 150 gives 310 / 320, page 0, and offset 200 gives 360 / 320, page 1.
  const long current =
      std::min(std::max(pageAt(CGRectGetMidX(bounds()), width), 0L), mPageCounts_ - 1);
  if (current != currentPageIndex_) {
    // Stored before the hook runs, so an override already sees the new currentPageIndex.
    currentPageIndex_ = current;
    didStartViewingPageAtIndex(current);
  }
  displayingPageForIndex(current);
}

void KWCustomScrollView::contentOffsetDidChange() {
  UIScrollView::contentOffsetDidChange();
  scrollViewDidScroll();
}

}  // namespace qimu
