// The reader's paging, view types, bottom bar, bars and loading cover.
#include <algorithm>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ca_media_timing_function.h"
#include "platform/ui/ca_transaction.h"
#include "platform/ui/ca_transition.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_view_animation.h"
#include "reader/thread_view_controller.h"

namespace qimu {

// ---- Paging ----

void ThreadViewController::loadPageLink(const std::string& url) {
  // The placeholder page and the cover's label are both made from loadingPage_, so callers set it
  // to the target page before they come here. This method never changes it.
  generateLoadingHtmlSoon(loadingPage_);
  performStep(0, "showActive", &ThreadViewController::showActive);
  parsePage(url);
}

// Returns true only once parsePage has been called, and every refusal comes before loadingPage_
// changes. On page 3 of 5, asking for 3, 0 or 6 returns false, while 5 goes ahead if links can be
// built for any page and no download is running.
bool ThreadViewController::goToPage(int64_t page) {
  if (!nextLinks_ || page == nextLinks_->currentPage) return false;
  if (!nextLinks_->canGetAnyPage() || isDownloading()) return false;
  // Pages before the first and after the last do not exist.
  if (page < 1 || page > nextLinks_->totalPage) return false;
  // The test is on the page being left, not on the target: going from 5 of 5 to 2 starts the
  // event, going from 2 to 5 does not. endPage starts it by itself for that reason.
  if (nextLinks_->currentPage == nextLinks_->totalPage) startUserReflushEvent();
  // Every view type above 0 is handed over as the same flag, and it is set before the link is
  // asked for.
  nextLinks_->viewType = viewType_ > 0;
  OptString link = nextLinks_->getPageLink(static_cast<uint64_t>(page));
  if (!link) return false;
  // Set only after a link was obtained, and before showActive is scheduled, because the cover's
  // label reads it.
  loadingPage_ = static_cast<int32_t>(page);
  performStep(0, "showActive", &ThreadViewController::showActive);
  // The earlier request is let go before parsePage starts the next one.
  releaseRequest();
  generateLoadingHtmlSoon(page);
  parsePage(link);
  return true;
}

void ThreadViewController::nextPage(const ObjectPtr&) {
  if (!nextLinks_) return;
  // Both numbers are checked because loadingPage_ moves as soon as a page is asked for, while
  // currentPage belongs to the links now held. With 5 pages, loadingPage_ at 5 and currentPage
  // still at 4, a further tap does nothing.
  if (loadingPage_ >= nextLinks_->totalPage || nextLinks_->currentPage >= nextLinks_->totalPage) {
    return;
  }
  curlAnimation(true);
  // loadPageLink leaves loadingPage_ alone, so it is counted up here. goToPage sets it itself, so
  // the other branch must not.
  if (nextLinks_->nextPageLink) {
    ++loadingPage_;
    loadPageLink(*nextLinks_->nextPageLink);
  } else {
    goToPage(static_cast<int64_t>(nextLinks_->currentPage) + 1);
  }
}

void ThreadViewController::prevPage(const ObjectPtr&) {
  if (!nextLinks_) return;
  // The mirror of nextPage: it stops when page 1 is either on screen or already asked for.
  if (loadingPage_ < 2 || nextLinks_->currentPage <= 1) return;
  curlAnimation(false);
  if (nextLinks_->prevPageLink) {
    --loadingPage_;
    loadPageLink(*nextLinks_->prevPageLink);
  } else {
    // The check above guarantees currentPage is at least 2, so the target is never below 1.
    goToPage(static_cast<int64_t>(nextLinks_->currentPage) - 1);
  }
}

void ThreadViewController::firstPage(const ObjectPtr&) {
  if (loadingPage_ <= 1) return;
  curlAnimation(false);
  if (nextLinks_ && nextLinks_->firstPageLink) {
    loadingPage_ = 1;
    loadPageLink(*nextLinks_->firstPageLink);
  } else {
    // Also reached when there are no links at all; goToPage then refuses and loadingPage_ stays as
    // it was.
    goToPage(1);
  }
}

void ThreadViewController::endPage(const ObjectPtr&) {
  if (!nextLinks_) return;
  if (loadingPage_ >= nextLinks_->totalPage || nextLinks_->currentPage >= nextLinks_->totalPage) {
    return;
  }
  curlAnimation(true);
  if (nextLinks_->lastPageLink) {
    loadingPage_ = nextLinks_->totalPage;
    loadPageLink(*nextLinks_->lastPageLink);
  } else {
    // goToPage starts this event only when leaving the last page, and the check above has already
    // ruled that case out.
    startUserReflushEvent();
    goToPage(nextLinks_->totalPage);
  }
}

void ThreadViewController::refreshCurrentPage() {
  if (!mBBSItem_ || !currentURL_) return;
  // Every road here is the person asking for the page again (the cover's button, the
  // footer's link, a pull at the top): a stored copy is not taken without asking the site.
  startUserReflushEvent();
  // loadingPage_ is not touched, so the cover names the page that was last asked for.
  showActive();
  parsePage(currentURL_);
}

// Unlike endPage, this does not curl and does not stop when the last page is already shown, so it
// can load that page again. It takes the ready link if there is one, refreshes a thread of one
// page, and otherwise builds a link. If no link can be had, nothing changes.
void ThreadViewController::forceToEndPage() {
  if (!nextLinks_) return;
  if (nextLinks_->lastPageLink) {
    loadingPage_ = nextLinks_->totalPage;
    loadPageLink(*nextLinks_->lastPageLink);
  } else if (nextLinks_->totalPage <= 1) {
    refreshCurrentPage();
  } else if (nextLinks_->canGetAnyPage()) {
    nextLinks_->viewType = viewType_ > 0;
    if (OptString link = nextLinks_->getPageLink(static_cast<uint64_t>(nextLinks_->totalPage))) {
      loadingPage_ = nextLinks_->totalPage;
      loadPageLink(*link);
    }
  }
}

void ThreadViewController::close(const ObjectPtr&) {
  if (Utility::isiPad()) return;
  // hideNav may have hidden the status bar, so both bars are brought back before the pop, for the
  // screen underneath.
  UIApplication::sharedApplication()->setStatusBarHidden(false, UIStatusBarAnimation::None);
  if (UINavigationController* navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, false);
    navigation->popViewControllerAnimated(true);
  }
}

void ThreadViewController::curlAnimation(bool forward) {
  if (!webView_) return;
  // A load still running is stopped before the transition goes on the layer.
  if (webView_->isLoading()) webView_->stopLoading();
  auto transition = CATransition::animation();
  transition->setDuration(1.0);
  transition->setType(forward ? kCATransitionPageCurl : kCATransitionPageUnCurl);
  transition->setSubtype(forward ? kCATransitionFromBottom : kCATransitionFromTop);
  // A layer keeps one animation per key, so a second quick page turn replaces the first instead of
  // piling up.
  webView_->layer()->addAnimation(transition, kCATransition);
}

void ThreadViewController::moveAnimation(bool forward) {
  if (!webView_) return;
  if (webView_->isLoading()) webView_->stopLoading();
  CATransaction::begin();
  // Turns off implicit layer animations inside this transaction; the push transition is added
  // explicitly and still runs.
  CATransaction::setDisableActions(true);
  auto transition = CATransition::animation();
  transition->setDuration(0.75);
  transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
  transition->setType(kCATransitionPush);
  transition->setSubtype(forward ? kCATransitionFromRight : kCATransitionFromLeft);
  webView_->layer()->addAnimation(transition, kCATransition);
  CATransaction::commit();
}

// ---- View types ----

void ThreadViewController::swithAuthor() {
  if (!successLoad_) return;
  // Every view type other than kThreadViewAllPosts goes back to index 0, so both the site's author
  // view and the local one are left by the same tap.
  const int32_t target = viewType_ == kThreadViewAllPosts ? 1 : 0;
  willChangeViewType(target);
  viewChangedToIndex(target);
}

void ThreadViewController::viewChangedToIndex(int32_t index) {
  if (htmlType_ != kThreadHtmlThread || !mBBSItem_) return;
  // When the site has its own page for the author's posts, switching means fetching a page, in
  // both directions. Otherwise the switch is made by generating the HTML again, without a request.
  if (OptString authorPage = mBBSItem_->authorPostUrl()) {
    loadingPage_ = 1;
    if (index == 1) {
      viewType_ = kThreadViewSiteOnlyAuthor;
      performStep(0, "showActive", &ThreadViewController::showActive);
      parsePage(authorPage);
    } else {
      viewType_ = kThreadViewAllPosts;
      showActive();
      parsePage(mBBSItem_->urlString);
    }
    return;
  }
  viewType_ = index;
  performStep(0, "showActive", &ThreadViewController::showActive);
  // The cover is asked for with no delay and the HTML 0.1 s later, so the cover goes up first.
  performStep(0.1, "generateHTML", &ThreadViewController::generateHTML);
}

void ThreadViewController::viewChanged(const ObjectPtr& sender) {
  // A null sender or another kind of control fails the cast and is ignored.
  if (auto control = std::dynamic_pointer_cast<UISegmentedControl>(sender)) {
    viewChangedToIndex(static_cast<int32_t>(control->selectedSegmentIndex()));
  }
}

// ---- Bottom bar ----

std::shared_ptr<UIButton> ThreadViewController::toolbarButton(long tag) const {
  if (!whiteToolbar_) return nullptr;
  UIView* view = whiteToolbar_->viewWithTag(tag);
  if (!view) return nullptr;
  // viewWithTag gives a bare pointer, and shared_from_this turns it into a shared one. A view with
  // this tag that is not a button gives null, so callers must test the result.
  return std::dynamic_pointer_cast<UIButton>(view->shared_from_this());
}

void ThreadViewController::updateLinkbutton() {
  auto enable = [this](long tag, bool enabled) {
    if (auto button = toolbarButton(tag)) button->setEnabled(enabled);
  };
  enable(kShareButtonTag, mBBSItem_ != nullptr);
  if (!nextLinks_) {
    for (long tag : {kNextButtonTag, kLastButtonTag, kPageButtonTag, kPrevButtonTag, kFirstButtonTag}) {
      enable(tag, false);
    }
    return;
  }
  const BBSLink& links = *nextLinks_;
  // When any page can be reached, the page numbers alone decide: on 1 of 5, next, last and page
  // are on, first and previous off. Otherwise next, last and page depend on the links that were
  // actually found.
  if (links.canGetAnyPage()) {
    enable(kPrevButtonTag, links.currentPage > 1);
    enable(kFirstButtonTag, links.currentPage > 1);
    enable(kNextButtonTag, links.currentPage < links.totalPage);
    enable(kLastButtonTag, links.currentPage != links.totalPage && links.totalPage > 1);
    enable(kPageButtonTag, links.totalPage > 1);
  } else {
    enable(kFirstButtonTag, links.currentPage > 1);
    enable(kPrevButtonTag, links.currentPage > 1);
    enable(kNextButtonTag, links.nextPageLink.has_value());
    enable(kLastButtonTag, links.lastPageLink.has_value());
    // allPageLinks may be absent, so it is tested before its size is read.
    enable(kPageButtonTag, links.allPageLinks && links.allPageLinks->size() > 1);
  }
}

// ---- Loading cover ----

void ThreadViewController::showActive() {
  // Asking for view() would load the view, so isViewLoaded is tested first.
  if (!coverView_ || !isViewLoaded()) return;
  indicatorLabel_->setText("下载第" + std::to_string(loadingPage_) + "页...");
  activeView_->startAnimating();
  CGPoint center = webView_ ? webView_->center() : view()->center();
  center.y -= 40;
  coverView_->setCenter(center);
  // Repeated calls only update the label and position; the cover is added once.
  if (coverView_->superview() != view().get()) view()->addSubview(coverView_);
}

void ThreadViewController::hideActive() {
  // The cover is only taken off the screen. coverView_ still holds it, so showActive can put it
  // back.
  if (coverView_ && coverView_->superview()) coverView_->removeFromSuperview();
}

// ---- Bars ----

bool ThreadViewController::isShowingAnyPopView() const {
  // An open pop view is recognised by the bar no longer taking touches. Whatever turns the bar's
  // touches off therefore also keeps hideNav from hiding it.
  return whiteToolbar_ && !whiteToolbar_->isUserInteractionEnabled();
}

void ThreadViewController::showNav() {
  showToolbar_ = true;
  // The bars hide again by themselves after 10 seconds.
  performStep(10, "hideNav", &ThreadViewController::hideNav);
  if (whiteToolbar_ && isViewLoaded()) {
    // The block holds its own shared pointers, so the views outlive the animation even if the
    // controller goes away.
    UIViewPtr bar = whiteToolbar_;
    UIViewPtr root = view();
    UIViewPtr banner = bannerContainer();
    UIView::animateWithDuration(0.25, 0, UIViewAnimationOptionCurveEaseInOut, [bar, root, banner] {
      if (banner) banner->removeFromSuperview();
      const CGRect bounds = root->bounds();
      // Rests the bar on the bottom edge: with a view 480 high and a bar 44 high, the centre is at
      // 458 and the bar ends at 480.
      bar->setCenter(CGPointMake(bounds.size.width / 2,
                                 bounds.size.height - bar->bounds().size.height / 2));
    });
  }
  UIApplication::sharedApplication()->setStatusBarHidden(false, UIStatusBarAnimation::Fade);
}

void ThreadViewController::hideNav() {
  if (isShowingAnyPopView()) {
    // Hiding is put off, not dropped: it is tried again every 10 seconds until the pop view is
    // gone.
    performStep(10, "hideNav", &ThreadViewController::hideNav);
    return;
  }
  showToolbar_ = false;
  // A loaded banner rises in place of the bar.
  if (!liftBannerInPlaceOfBar() && whiteToolbar_ && isViewLoaded()) {
    UIViewPtr bar = whiteToolbar_;
    UIViewPtr root = view();
    UIView::animateWithDuration(0.25, 0, UIViewAnimationOptionCurveEaseInOut, [bar, root] {
      const CGRect bounds = root->bounds();
      // Just below the view: with heights 480 and 44 the centre is at 502, so the bar's top is at
      // 480.
      bar->setCenter(CGPointMake(bounds.size.width / 2,
                                 bounds.size.height + bar->bounds().size.height / 2));
    });
  }
  UIApplication::sharedApplication()->setStatusBarHidden(true, UIStatusBarAnimation::Fade);
}

void ThreadViewController::singleTap() {
  // showToolbar_ changes before the animation starts, so a tap during the slide turns it round.
  if (showToolbar_) {
    hideNav();
  } else {
    showNav();
  }
}

void ThreadViewController::cancelSingleTap() { cancelStep("singleTap"); }

}  // namespace qimu
