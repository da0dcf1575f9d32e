#pragma once
// KWCustomScrollView: a horizontally paging scroll view that keeps only the pages in sight as
// views and reuses the pages that leave the sight for those that enter it (the weather
// panel's days). Its data source gives the number of pages, new page views, and the content
// of a page for an index, and hears which page is current. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_scroll_view.h"

namespace qimu {

// A page of the paging view: any view that carries its page index.
class KWScrollPageView : public UIView {
 public:
  // The index of a page taken out of sight, which has no place.
  static constexpr long kNoIndex = 2147483647;

  KWScrollPageView() : KWScrollPageView(CGRectZero) {}
  explicit KWScrollPageView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "KWScrollPageView"; }

  long index() const { return index_; }
  void setIndex(long index) { index_ = index; }

 private:
  long index_ = kNoIndex;
};

class KWCustomScrollView;

// The data source. Every call is optional: a source that does not answer the count gives no
// pages, and one that gives no page view leaves the place empty.
class KWScrollViewDelegate {
 public:
  virtual ~KWScrollViewDelegate() = default;
  // `pageCountsAtKWScrollView:`; nothing when the source does not answer.
  virtual std::optional<unsigned long> pageCountsAtKWScrollView(KWCustomScrollView& scrollView) {
    (void)scrollView;
    return std::nullopt;
  }
  // `pageViewForKWScrollView:`: a new page view.
  virtual std::shared_ptr<KWScrollPageView> pageViewForKWScrollView(KWCustomScrollView& scrollView) {
    (void)scrollView;
    return nullptr;
  }
  // `KWScrollView:WillShowPage:forIndex:`: fill the page with the content of that index.
  virtual void KWScrollViewWillShowPage(KWCustomScrollView& scrollView, KWScrollPageView& page,
                                        unsigned long index) {
    (void)scrollView;
    (void)page;
    (void)index;
  }
  // `KWScrollView:DidShowPageForIndex:`: that page is the current one (told on every scroll
  // movement).
  virtual void KWScrollViewDidShowPageForIndex(KWCustomScrollView& scrollView,
                                               unsigned long index) {
    (void)scrollView;
    (void)index;
  }
};

class KWCustomScrollView : public UIScrollView {
 public:
  KWCustomScrollView() : KWCustomScrollView(CGRectZero) {}
  // No pages, page 0 current, paging on, no indicators; the view follows its own scrolling.
  explicit KWCustomScrollView(const CGRect& frame);
  ~KWCustomScrollView() override;
  std::string className() const override { return "KWCustomScrollView"; }

  std::shared_ptr<KWScrollViewDelegate> mDelegate() const { return mDelegate_.lock(); }
  void setMDelegate(std::weak_ptr<KWScrollViewDelegate> source) { mDelegate_ = std::move(source); }
  long mPageCounts() const { return mPageCounts_; }
  long currentPageIndex() const { return currentPageIndex_; }
  const std::vector<std::shared_ptr<KWScrollPageView>>& visiblePages() const {
    return visiblePages_;
  }
  const std::vector<std::shared_ptr<KWScrollPageView>>& recycledPages() const {
    return recycledPages_;
  }

  // Asks the data source again and rebuilds the pages in sight (refreshing those already
  // there without moving them).
  void reloadData();
  // Brings the pages in sight up to date without asking for the count.
  void loadPagesView();
  // On every scroll movement: the pages in sight, the current page, the data source told.
  void scrollViewDidScroll();

  CGRect frameForPagingScrollView() const { return bounds(); }
  CGRect frameForPageAtIndex(long index) const;
  // Bounds width x the page count (x 1 without pages) by the bounds height.
  CGSize contentSizeForPagingScrollView() const;
  CGPoint contentOffsetForPageAtIndex(long index) const;
  bool isDisplayingPageForIndex(long index) const;
  std::shared_ptr<KWScrollPageView> pageDisplayedAtIndex(long index) const;
  // Any one recycled page, taken out of the recycled set; null when none.
  std::shared_ptr<KWScrollPageView> dequeueRecycledPage();
  // The page's frame and index for its place, then the data source fills it.
  void configurePage(KWScrollPageView& page, long index);
  // The data source's new page; null without one.
  std::shared_ptr<KWScrollPageView> pageViewForKWScrollView();
  // Tells the data source the current page.
  void displayingPageForIndex(long index);
  // A hook with no effect in the base.
  virtual void didStartViewingPageAtIndex(long index) { (void)index; }

 protected:
  void contentOffsetDidChange() override;

 private:
  // First and last page in sight; nothing without pages.
  std::optional<std::pair<long, long>> pagesInSight() const;
  // loadPagesView's steps; `refresh` hands pages already in sight to the data source again.
  void tilePages(bool refresh);

  std::vector<std::shared_ptr<KWScrollPageView>> visiblePages_;
  std::vector<std::shared_ptr<KWScrollPageView>> recycledPages_;
  long mPageCounts_ = 0;
  long currentPageIndex_ = 0;
  std::weak_ptr<KWScrollViewDelegate> mDelegate_;
};

}  // namespace qimu
