#pragma once
// WebScrollState: the scrolling state of a web view's page (content size, offset, the visible
// size) with the calls a scroll view's delegate hears. It stands in for the web view's page
// scroller until the platform's scroll view takes its place.
#include <functional>

#include "platform/ui/geometry.h"

namespace qimu {

class WebScrollState {
 public:
  // Hears every change of the offset (the scroll view's did-scroll call).
  using DidScroll = std::function<void(WebScrollState&)>;

  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize size) { contentSize_ = size; }
  CGPoint contentOffset() const { return contentOffset_; }
  // Moves the page; `animated` is kept for the caller's sake (headless scrolls end at once).
  void setContentOffset(CGPoint offset, bool animated = false);
  bool lastScrollAnimated() const { return lastAnimated_; }
  // The visible size (the web view's bounds).
  CGSize boundsSize() const { return boundsSize_; }
  void setBoundsSize(CGSize size) { boundsSize_ = size; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }

  void setDidScroll(DidScroll fn) { didScroll_ = std::move(fn); }

 private:
  CGSize contentSize_;
  CGPoint contentOffset_;
  CGSize boundsSize_;
  bool showsVertical_ = true;
  bool lastAnimated_ = false;
  DidScroll didScroll_;
};

}  // namespace qimu
