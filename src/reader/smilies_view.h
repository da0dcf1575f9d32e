#pragma once
// SmiliesView: the smiley keyboard that the reply editor shows in place of the system
// keyboard, loaded from the interface file "SmiliesView". It makes its own SmiliesManager on
// the run loop's next turn after loading, shows its activity indicator until every icon of
// the catalogue is accounted for, then pages the catalogue sideways, one SmilesPanel per page,
// keeping only the panels in sight and reusing the others. A tap on a smiley hands its text
// to the input delegate. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/nl_page_control.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_view.h"
#include "reader/smiles_panel.h"
#include "reader/smilies_manager.h"

namespace qimu {

class SmiliesView;

// Held weakly; both calls are optional.
class SmiliesViewInputDelegate {
 public:
  virtual ~SmiliesViewInputDelegate() = default;
  // `SmiliesView:inputText:`: the tapped smiley's text.
  virtual void SmiliesViewInputText(qimu::SmiliesView& view, const std::string& text) {
    (void)view;
    (void)text;
  }
  // `SmiliesView:removeLength:option:`: part of the protocol for deleting text; the keyboard
  // never sends it.
  virtual void SmiliesViewRemoveLength(qimu::SmiliesView& view, unsigned long length,
                                       bool option) {
    (void)view;
    (void)length;
    (void)option;
  }
};

class SmiliesView : public UIView, public SmilesManagerDelegate, public UIScrollViewDelegate {
 public:
  SmiliesView() : SmiliesView(CGRectZero) {}
  explicit SmiliesView(const CGRect& frame) : UIView(frame) {}
  ~SmiliesView() override;
  std::string className() const override { return "SmiliesView"; }

  // The view as its interface file builds it, initWithCoder included.
  static std::shared_ptr<SmiliesView> makeFromInterfaceFile();

  // Outlets.
  const std::shared_ptr<UIScrollView>& scollView() const { return scollView_; }
  void setScollView(std::shared_ptr<UIScrollView> view) { scollView_ = std::move(view); }
  const std::shared_ptr<NLPageControl>& pageController() const { return pageController_; }
  void setPageController(std::shared_ptr<NLPageControl> control) {
    pageController_ = std::move(control);
  }
  const std::shared_ptr<UIActivityIndicatorView>& activeView() const { return activeView_; }
  void setActiveView(std::shared_ptr<UIActivityIndicatorView> view) {
    activeView_ = std::move(view);
  }

  // Schedules initUI on the run loop's next turn.
  void initWithCoder();
  // Makes the keyboard's manager and configures now or once the icons are accounted for.
  void initUI();
  void configureSmilesPage();
  void tilePages();

  std::shared_ptr<SmiliesViewInputDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SmiliesViewInputDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<SmiliesManager>& smilesManager() const { return smilesManager_; }
  const std::vector<std::shared_ptr<SmilesPanel>>& visiblePages() const { return visiblePages_; }
  const std::vector<std::shared_ptr<SmilesPanel>>& recycledPages() const {
    return recycledPages_;
  }
  long currentPageIndex() const { return currentPageIndex_; }
  bool performingLayout() const { return performingLayout_; }
  bool rotating() const { return rotating_; }
  bool isAnimation() const { return isAnimation_; }
  void setGifAnimation(bool animation) { isAnimation_ = animation; }

  // A smiley button's action: its smiley's text to the delegate.
  void didSmileTap(const ObjectPtr& sender);
  // Has no effect.
  void didStartViewingPageAtIndex(long index) { (void)index; }

  void smilesDownloadFinish(SmiliesManager& manager) override;
  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void layoutSubviews() override;

 private:
  long pageCount() const;
  CGRect frameForPageAtIndex(long index) const;
  bool isDisplayingPageForIndex(long index) const;

  std::shared_ptr<UIScrollView> scollView_;
  std::shared_ptr<NLPageControl> pageController_;
  std::shared_ptr<UIActivityIndicatorView> activeView_;
  std::shared_ptr<SmiliesManager> smilesManager_;
  std::weak_ptr<SmiliesViewInputDelegate> delegate_;
  std::vector<std::shared_ptr<SmilesPanel>> visiblePages_;
  std::vector<std::shared_ptr<SmilesPanel>> recycledPages_;
  long currentPageIndex_ = 0;
  bool performingLayout_ = false;
  bool rotating_ = false;
  bool isAnimation_ = false;
};

}  // namespace qimu
