#pragma once
// PicItemCell: the picture carousel at the top of a list: a paging scroll view of PicPanel
// pages over the list's picture items, a page control and the current picture's title. Pages
// are recycled rather than made anew, and at most three pictures are held: the current page's
// and its two neighbours'. PicPanel: one page, its picture in a white frame, or a spinner
// while the picture loads. Main thread.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/model/bbs_pic_item.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_page_control.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu {

class PicPanel : public UIView {
 public:
  // The index of a recycled page.
  static constexpr long kNotFound = -1;
  static constexpr double kPopUpDuration = 0.3;

  PicPanel() : PicPanel(CGRectZero) {}
  explicit PicPanel(const CGRect& frame);
  std::string className() const override { return "PicPanel"; }

  long index() const { return index_; }
  void setIndex(long index) { index_ = index; }
  // The picture (the pop-up animation the first time), or, without one, the spinner.
  void displayImage(const std::optional<UIImage>& image);
  // Scales 0.5, 1.2, 0.9, 1.0 in 0.3 s on the image view's layer (key "popup").
  void attachPopUpAnimation();
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<UIActivityIndicatorView>& activityView() const { return activity_; }
  bool popped() const { return popped_; }

 private:
  long index_ = kNotFound;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIActivityIndicatorView> activity_;
  bool popped_ = false;
};

class PicItemCell : public UITableViewCell,
                    public UIScrollViewDelegate,
                    public BBSPicItemDelegate {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  using PicItems = std::vector<std::shared_ptr<BBSPicItem>>;

  PicItemCell();
  ~PicItemCell() override;
  std::string className() const override { return "PicItemCell"; }

  // Once, after loading: the scroll view, the page control, the title label, the theme.
  void initCell();
  const PicItems& bbsItemArray() const { return bbsItemArray_; }
  void setBbsItemArray(PicItems items) { bbsItemArray_ = std::move(items); }
  // Lays the pages out for the item array.
  void updateCell();
  void updateBackground();
  long currentPageIndex() const { return currentPageIndex_; }

  // ---- Paging ----
  CGRect frameForPagingScrollView() const;
  CGRect frameForPageAtIndex(long index) const;
  CGSize contentSizeForPagingScrollView() const;
  CGPoint contentOffsetForPageAtIndex(long index) const;
  void tilePages();
  bool isDisplayingPageForIndex(long index) const;
  std::shared_ptr<PicPanel> pageDisplayedAtIndex(long index) const;
  void configurePage(PicPanel& page, long index);
  std::shared_ptr<PicPanel> dequeueRecycledPage();
  // Keeps the pictures of index - 1 to index + 1, releases the others.
  void didStartViewingPageAtIndex(long index);
  void scrollViewDidScroll(UIScrollView& scrollView) override;

  // ---- Pictures ----
  void photoDidFinishLoading(BBSPicItem& item) override;
  void photoDidFailToLoad(BBSPicItem& item) override;

  const std::shared_ptr<UIScrollView>& pagingScrollView() const { return pagingScrollView_; }
  const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<UILabel>& titleLabel() const { return pictureTitle_; }
  const std::vector<std::shared_ptr<PicPanel>>& visiblePages() const { return visiblePages_; }
  const std::vector<std::shared_ptr<PicPanel>>& recycledPages() const { return recycledPages_; }

 private:
  long indexOfItem(const BBSPicItem& item) const;
  void updateTitle();
  long clampIndex(long index) const;

  PicItems bbsItemArray_;
  long currentPageIndex_ = 0;
  std::shared_ptr<UIScrollView> pagingScrollView_;
  std::shared_ptr<UIPageControl> pageControl_;
  std::shared_ptr<UILabel> pictureTitle_;
  std::vector<std::shared_ptr<PicPanel>> visiblePages_;
  std::vector<std::shared_ptr<PicPanel>> recycledPages_;
  bool firstPictureArrived_ = false;
};

}  // namespace qimu
