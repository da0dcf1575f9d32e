/*
 * Shows a list's pictures as swipeable pages, building views only when they are needed. The owner
 * sets the item array and then calls updateCell, which creates the scroll view on first use and
 * places the first page. From then on scrolling drives the work: scrollViewDidScroll has tilePages
 * swap pages in and out, then moves the current index, which decides what is loaded, released and
 * named in the title. Finished loads come back through the item delegate and are matched to a page
 * by the item's position in the array. The cell must be owned by a shared_ptr, since it hands
 * itself out as delegate.
 */
#include "screens/lists/pic_item_cell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/settings.h"
#include "kit/touch_scroll_view.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/ca_keyframe_animation.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

constexpr double kPicCellWidth = 320;
constexpr double kPicCellHeight = 180;

std::vector<ObjectPtr> buildPicItemCell() {
  auto cell = std::make_shared<PicItemCell>();
  // The frame has to be set here because initCell later derives its subviews' sizes from the
  // cell's bounds.
  cell->setFrame(CGRectMake(0, 0, kPicCellWidth, kPicCellHeight));
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> PicItemCell::interfaceFileObjects() {
  return buildPicItemCell();
}

// ---- PicPanel ----

PicPanel::PicPanel(const CGRect& frame) : UIView(frame) {}

// Both subviews are made on first need and then kept, so a recycled page reuses them. popped_ is
// not reset on recycling, so a panel pops once in its life, not once per picture.
void PicPanel::displayImage(const std::optional<UIImage>& image) {
  if (!imageView_) {
    // On a 320 x 180 page this leaves margins of 30 at the sides (30 + 260 + 30) and 5 above and
    // below (5 + 170 + 5).
    imageView_ = std::make_shared<UIImageView>(CGRectMake(30, 5, 260, 170));
    imageView_->layer()->setBorderWidth(5);
    imageView_->layer()->setBorderColor(UIColor::whiteColor());
    imageView_->layer()->setShadowOpacity(0.5);
    imageView_->layer()->setShadowOffset(CGSizeMake(0, 1));
    imageView_->setContentMode(UIViewContentMode::ScaleToFill);
    addSubview(imageView_);
  }
  if (image) {
    imageView_->setImage(image);
    imageView_->setHidden(false);
    if (activity_) {
      activity_->stopAnimating();
      activity_->removeFromSuperview();
    }
    if (!popped_) {
      popped_ = true;
      attachPopUpAnimation();
    }
    return;
  }
  if (!activity_) {
    activity_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
    activity_->setHidesWhenStopped(true);
  }
  // Centred from the current bounds, so the page needs its frame first, as configurePage ensures:
  // 320 x 180 puts the spinner at (150, 80), an empty frame at (-10, -10).
  const CGSize size = bounds().size;
  activity_->setFrame(CGRectMake((size.width - 20) / 2, (size.height - 20) / 2, 20, 20));
  addSubview(activity_);
  bringSubviewToFront(activity_.get());
  activity_->startAnimating();
  imageView_->setHidden(true);
}

void PicPanel::attachPopUpAnimation() {
  if (!imageView_) return;
  auto animation = CAKeyframeAnimation::animationWithKeyPath("transform");
  animation->setValues({CATransform3DMakeScale(0.5, 0.5, 1), CATransform3DMakeScale(1.2, 1.2, 1),
                        CATransform3DMakeScale(0.9, 0.9, 1), CATransform3DMakeScale(1, 1, 1)});
  // Fractions of the 0.3 s duration: the overshoot to 1.2 peaks at 0.15 s, the dip to 0.9 comes at
  // 0.27 s. The last value is the natural size, so leaving the finished animation on the layer
  // does not change how the picture looks.
  animation->setKeyTimes({0, 0.5, 0.9, 1});
  animation->setDuration(kPopUpDuration);
  animation->setFillMode(kCAFillModeForwards);
  animation->setRemovedOnCompletion(false);
  imageView_->layer()->addAnimation(animation, "popup");
}

// ---- PicItemCell ----

PicItemCell::PicItemCell() : UITableViewCell(UITableViewCellStyle::Default, "PicItemCell") {}

PicItemCell::~PicItemCell() {
  // The scroll view is shared and may outlive the cell, so it must not keep it as delegate.
  if (pagingScrollView_) pagingScrollView_->setDelegate({});
}

// Cannot run from the constructor, because shared_from_this needs an existing owner. updateCell
// calls it only while there is no scroll view; a second run would stack a second set of subviews
// on the first.
void PicItemCell::initCell() {
  const CGSize size = bounds().size;
  auto scroll = std::make_shared<TouchScrollView>(contentView()->bounds());
  scroll->setBackgroundColor(UIColor::clearColor());
  scroll->setExclusiveTouch(true);
  scroll->setPagingEnabled(true);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setDelegate(std::dynamic_pointer_cast<UIScrollViewDelegate>(shared_from_this()));
  pagingScrollView_ = scroll;
  contentView()->addSubview(scroll);
  pageControl_ = std::make_shared<UIPageControl>(CGRectMake(0, 0, size.width, 30));
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setHidden(true);
  pageControl_->setCurrentPage(0);
  contentView()->addSubview(pageControl_);
  // Two points wider than the cell on each side, so the label's left and right borders fall
  // outside and only the horizontal lines show within the cell.
  pictureTitle_ = std::make_shared<UILabel>(CGRectMake(-2, size.height - 30, size.width + 4, 30));
  pictureTitle_->setTextColor(UIColor::whiteColor());
  pictureTitle_->setBackgroundColor(UIColor::colorWithWhite(0.25, 0.5));
  pictureTitle_->layer()->setBorderWidth(1);
  pictureTitle_->layer()->setBorderColor(UIColor::colorWithWhite(0.35, 0.5));
  contentView()->addSubview(pictureTitle_);
  currentPageIndex_ = 0;
  updateBackground();
}

void PicItemCell::updateBackground() {
  contentView()->setBackgroundColor(UIColor::colorWithPatternImage(
      Settings::defaultSetting()->night() ? "bbs_piccellbk_night.png" : "bbs_piccellbk.png"));
}

// With three items, 5 becomes 2 and -1 becomes 0. An empty array also gives 0, which is not a
// valid index then, so callers that index with the result check for emptiness first.
long PicItemCell::clampIndex(long index) const {
  const long last = static_cast<long>(bbsItemArray_.size()) - 1;
  return std::max(0L, std::min(index, last));
}

CGRect PicItemCell::frameForPagingScrollView() const {
  return pagingScrollView_ ? pagingScrollView_->bounds() : contentView()->bounds();
}

CGRect PicItemCell::frameForPageAtIndex(long index) const {
  // A scroll view's bounds origin follows its offset, so both origin coordinates are overwritten
  // and only the size is used. Page 2 at width 320 starts at x = 640.
  CGRect frame = frameForPagingScrollView();
  frame.origin.x = frame.size.width * static_cast<double>(index);
  frame.origin.y = 0;
  return frame;
}

CGSize PicItemCell::contentSizeForPagingScrollView() const {
  const CGRect bounds = frameForPagingScrollView();
  return CGSizeMake(bounds.size.width * static_cast<double>(bbsItemArray_.size()),
                    bounds.size.height);
}

CGPoint PicItemCell::contentOffsetForPageAtIndex(long index) const {
  return CGPointMake(frameForPagingScrollView().size.width * static_cast<double>(index), 0);
}

void PicItemCell::updateCell() {
  // Detaches the cell from the items; configurePage attaches it again to those that get a page.
  for (const auto& item : bbsItemArray_) {
    if (item) item->delegate.reset();
  }
  if (!pagingScrollView_) initCell();
  pageControl_->setNumberOfPages(static_cast<long>(bbsItemArray_.size()));
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  if (bbsItemArray_.empty()) return;
  // No scroll event has come yet on the first layout, so page 0 is placed by hand. Later calls
  // refill the pages already shown, clamped in case the new array is shorter: page 4 of a list now
  // three long moves to 2.
  if (visiblePages_.empty()) {
    auto page = dequeueRecycledPage();
    if (!page) {
      page = std::make_shared<PicPanel>();
      page->setBackgroundColor(UIColor::clearColor());
    }
    configurePage(*page, 0);
    pagingScrollView_->addSubview(page);
    visiblePages_.push_back(page);
  } else {
    for (const auto& page : visiblePages_) configurePage(*page, clampIndex(page->index()));
  }
}

void PicItemCell::tilePages() {
  if (!pagingScrollView_ || bbsItemArray_.empty()) return;
  const CGRect visible = pagingScrollView_->bounds();
  const double width = visible.size.width;
  if (width <= 0) return;
  // At width 320 and offset 480 the view spans 480 to 800, giving pages 1 and 2. The 1 taken off
  // the right edge matters at rest: offset 320 ends at 640, which would otherwise count page 2 as
  // visible. Clamping absorbs the bounce past either end.
  const long first = clampIndex(static_cast<long>(std::floor(CGRectGetMinX(visible) / width)));
  const long last = clampIndex(static_cast<long>(std::floor((CGRectGetMaxX(visible) - 1) / width)));
  // Pages that left the view are recycled before new ones are placed, so the second loop can reuse
  // them at once.
  for (auto it = visiblePages_.begin(); it != visiblePages_.end();) {
    if ((*it)->index() < first || (*it)->index() > last) {
      (*it)->setIndex(PicPanel::kNotFound);
      (*it)->removeFromSuperview();
      recycledPages_.push_back(*it);
      it = visiblePages_.erase(it);
    } else {
      ++it;
    }
  }
  for (long index = first; index <= last; ++index) {
    if (isDisplayingPageForIndex(index)) continue;
    auto page = dequeueRecycledPage();
    if (!page) {
      page = std::make_shared<PicPanel>();
      page->setBackgroundColor(UIColor::clearColor());
    }
    configurePage(*page, index);
    pagingScrollView_->addSubview(page);
    visiblePages_.push_back(page);
  }
}

bool PicItemCell::isDisplayingPageForIndex(long index) const {
  return pageDisplayedAtIndex(index) != nullptr;
}

// Visible pages carry real indexes, so asking for kNotFound, as happens for an unknown item,
// yields null.
std::shared_ptr<PicPanel> PicItemCell::pageDisplayedAtIndex(long index) const {
  for (const auto& page : visiblePages_) {
    if (page->index() == index) return page;
  }
  return nullptr;
}

void PicItemCell::configurePage(PicPanel& page, long index) {
  page.setFrame(frameForPageAtIndex(index));
  page.setIndex(index);
  if (index < 0 || index >= static_cast<long>(bbsItemArray_.size())) return;
  const auto& item = bbsItemArray_[static_cast<size_t>(index)];
  // The delegate is set before the load is requested, so its outcome can reach this cell. The
  // image is read again afterwards, so a picture already available by then shows without waiting
  // for the callback.
  item->delegate = std::dynamic_pointer_cast<BBSPicItemDelegate>(shared_from_this());
  if (!item->image()) item->obtainImage();
  page.displayImage(item->image());
  if (index == currentPageIndex_) updateTitle();
}

std::shared_ptr<PicPanel> PicItemCell::dequeueRecycledPage() {
  if (recycledPages_.empty()) return nullptr;
  auto page = recycledPages_.back();
  recycledPages_.pop_back();
  return page;
}

void PicItemCell::updateTitle() {
  if (!pictureTitle_ || bbsItemArray_.empty()) return;
  const auto& item = bbsItemArray_[static_cast<size_t>(clampIndex(currentPageIndex_))];
  char head[64];
  // The index counts from 0 and the label from 1: index 1 of 5 reads "［2/5］". Without a title the
  // counter stands alone.
  std::snprintf(head, sizeof head, "［%ld/%ld］", currentPageIndex_ + 1,
                static_cast<long>(bbsItemArray_.size()));
  pictureTitle_->setText(std::string(head) + item->title.value_or(""));
}

void PicItemCell::didStartViewingPageAtIndex(long index) {
  const long count = static_cast<long>(bbsItemArray_.size());
  for (long i = 0; i < count; ++i) {
    const auto& item = bbsItemArray_[static_cast<size_t>(i)];
    // For index 3, items up to 1 and from 5 on are released while 2 and 4 are fetched ahead. Item
    // 3 is left alone, since configurePage requests it.
    if (i <= index - 2 || i >= index + 2) {
      item->releasePhoto();
    } else if (i == index - 1 || i == index + 1) {
      item->obtainImage();
    }
  }
}

void PicItemCell::scrollViewDidScroll(UIScrollView& scrollView) {
  tilePages();
  if (bbsItemArray_.empty()) return;
  const CGRect visible = scrollView.bounds();
  const double width = visible.size.width;
  if (width <= 0) return;
  // The middle of the view decides, so the current page changes halfway: at width 320, offset 150
  // is still page 0 and 170 is page 1. Loading and releasing run only on such a change, not on
  // every scroll event.
  const long index = clampIndex(static_cast<long>(std::floor(CGRectGetMidX(visible) / width)));
  if (index != currentPageIndex_) {
    currentPageIndex_ = index;
    didStartViewingPageAtIndex(index);
    updateTitle();
  }
  if (pageControl_) pageControl_->setCurrentPage(currentPageIndex_);
}

long PicItemCell::indexOfItem(const BBSPicItem& item) const {
  for (size_t i = 0; i < bbsItemArray_.size(); ++i) {
    // Compares addresses, so an equal copy of an item is not found.
    if (bbsItemArray_[i].get() == &item) return static_cast<long>(i);
  }
  return PicPanel::kNotFound;
}

void PicItemCell::photoDidFinishLoading(BBSPicItem& item) {
  // The page control stays hidden until a first picture has arrived.
  if (!firstPictureArrived_) {
    firstPictureArrived_ = true;
    if (pageControl_) pageControl_->setHidden(false);
  }
  const long index = indexOfItem(item);
  if (auto page = pageDisplayedAtIndex(index)) page->displayImage(item.image());
  if (index == currentPageIndex_) updateTitle();
}

void PicItemCell::photoDidFailToLoad(BBSPicItem& item) {
  // Without an image the page goes back to its spinner; an item with no visible page needs
  // nothing.
  if (auto page = pageDisplayedAtIndex(indexOfItem(item))) page->displayImage(std::nullopt);
}

}  // namespace qimu
