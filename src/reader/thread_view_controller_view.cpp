// The reader's views: its interface file (the web view and the bottom bar with its seven
// buttons) and the loading cover built in loadView.
#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

constexpr double kThreadToolbarHeight = 44;

// The interface file: a screen-sized view holding the web view over its whole size and the
// bottom bar along its lower edge, its buttons from left to right: exit, first, previous,
// page menu, next, last, tool panel.
std::vector<ObjectPtr> buildThreadInterface() {
  // The frames are worked out from the screen's present bounds; the autoresizing masks then fit
  // the views to whatever size the root is given later.
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto web = KWWebView::initWithFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
  // The tags set here are the link to the controller: loadView looks the web view and the bar up
  // by tag, so a view without its tag would stay unconnected.
  web->setTag(ThreadViewController::kWebViewTag);
  web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(web);

  // The bar lies over the lowest 44 points of the web view instead of shortening it, so it has to
  // be added after the web view. On a screen 480 points high it starts at 436.
  auto bar = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - kThreadToolbarHeight,
                                                 bounds.size.width, kThreadToolbarHeight));
  bar->setTag(ThreadViewController::kToolbarTag);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
  // The order of the tags is the order on screen. The seven entries, the division by 7 and the
  // loop bound must change together.
  const long tags[] = {ThreadViewController::kExitButtonTag, ThreadViewController::kFirstButtonTag,
                       ThreadViewController::kPrevButtonTag, ThreadViewController::kPageButtonTag,
                       ThreadViewController::kNextButtonTag, ThreadViewController::kLastButtonTag,
                       ThreadViewController::kShareButtonTag};
  // On a bar 320 points wide each button gets about 45.7 points, and the fourth, at index 3,
  // starts at about 137.1.
  const double width = bounds.size.width / 7;
  for (size_t i = 0; i < 7; ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(width * static_cast<double>(i), 0, width, kThreadToolbarHeight));
    button->setTag(tags[i]);
    // With both side margins flexible and the width fixed, a bar that grows spreads its buttons
    // apart but does not widen them.
    button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                UIViewAutoresizingFlexibleRightMargin);
    bar->addSubview(button);
  }
  root->addSubview(bar);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> ThreadViewController::interfaceFileObjects() {
  return buildThreadInterface();
}

// The base class goes first, since the tag lookups below need the finished view tree.
void ThreadViewController::loadView() {
  KWProgressKeyViewController::loadView();
  const UIViewPtr& root = view();
  // A view that carries the tag but is not a KWWebView leaves webView_ null, because the cast is
  // checked at run time.
  if (UIView* web = root->viewWithTag(kWebViewTag)) {
    webView_ = std::dynamic_pointer_cast<KWWebView>(web->shared_from_this());
  }
  if (UIView* bar = root->viewWithTag(kToolbarTag)) {
    whiteToolbar_ = std::static_pointer_cast<UIView>(bar->shared_from_this());
  }
  // A missing web view is logged and loading goes on, which is why webView_ is tested again before
  // it is coloured.
  if (!webView_) qlog("The reader's interface file has no web view");

  // The bar's actions.
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  using Action = void (ThreadViewController::*)(const ObjectPtr&);
  // Each row pairs a button's tag with the selector name and the method to run. A button that
  // toolbarButton does not find is skipped, and the others are still connected.
  const struct {
    long tag;
    const char* name;
    Action action;
  } actions[] = {
      {kExitButtonTag, "close:", &ThreadViewController::close},
      {kFirstButtonTag, "firstPage:", &ThreadViewController::firstPage},
      {kPrevButtonTag, "prevPage:", &ThreadViewController::prevPage},
      {kNextButtonTag, "nextPage:", &ThreadViewController::nextPage},
      {kLastButtonTag, "endPage:", &ThreadViewController::endPage},
      {kPageButtonTag, "choosePage:", &ThreadViewController::choosePage},
      {kShareButtonTag, "sharePage:", &ThreadViewController::sharePage},
  };
  for (const auto& entry : actions) {
    if (auto button = toolbarButton(entry.tag)) {
      // The method pointer is copied out so that the handler owns it; the table is gone when
      // loadView returns. The controller is captured weakly, so the button does not keep it alive
      // and a tap after its end does nothing.
      Action action = entry.action;
      button->addTarget(TargetAction(weak, entry.name,
                                     [weak, action](const ObjectPtr& sender) {
                                       if (auto self = weak.lock()) ((*self).*action)(sender);
                                     }),
                        UIControlEventTouchUpInside);
    }
  }

  filterCounts_ = 0;
  // A cover from an earlier loadView is kept. The style and colours are therefore set again below,
  // so that it follows the current settings. activeView_ is used there without a test, which
  // relies on buildCoverView making both together.
  if (!coverView_) buildCoverView();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  activeView_->setActivityIndicatorViewStyle(
      static_cast<UIActivityIndicatorViewStyle>(settings->activityIndicatorViewStyle()));
  const UIColor background = settings->backgroundColor();
  coverView_->setBackgroundColor(background);
  if (whiteToolbar_) whiteToolbar_->setBackgroundColor(background);
  root->setBackgroundColor(background);
  if (webView_) webView_->setBackgroundColor(background);
  updateToolbar();
}

// Lays the cover out by hand in its own 200 by 80 coordinates: label and refresh button on top,
// spinner and logo below with both centres at y 50. The cover is not added to a parent view here.
void ThreadViewController::buildCoverView() {
  coverView_ = std::make_shared<UIView>(CGRectMake(0, 0, 200, 80));
  coverView_->layer()->setCornerRadius(8);
  // Without clipping, the subviews could draw over the rounded corners.
  coverView_->layer()->setMasksToBounds(true);
  coverView_->layer()->setBorderWidth(1);

  logoView_ = std::make_shared<UIImageView>(imageNamed(logoImage()));
  logoView_->setCenter(CGPointMake(120, 50));
  coverView_->addSubview(logoView_);

  activeView_ = std::make_shared<UIActivityIndicatorView>(
      static_cast<UIActivityIndicatorViewStyle>(Settings::defaultSetting()->activityIndicatorViewStyle()));
  activeView_->setCenter(CGPointMake(20, 50));
  activeView_->startAnimating();
  coverView_->addSubview(activeView_);

  // The label ends at x 150, which leaves 15 points before the refresh button at 165.
  indicatorLabel_ = std::make_shared<UILabel>(CGRectMake(10, 8, 140, 20));
  indicatorLabel_->setBackgroundColor(UIColor::clearColor());
  indicatorLabel_->setFont(UIFont::systemFontOfSize(15));
  coverView_->addSubview(indicatorLabel_);

  auto refresh = UIButton::buttonWithType(UIButtonType::Custom);
  refresh->setFrame(CGRectMake(165, 6, 24, 24));
  refresh->setImage(imageNamed("thread_kw_refresh.png"), UIControlStateNormal);
  refresh->setShowsTouchWhenHighlighted(true);
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  refresh->addTarget(TargetAction(weak, "refreshCurrentPage",
                                  [weak](const ObjectPtr&) {
                                    if (auto self = weak.lock()) self->refreshCurrentPage();
                                  }),
                     UIControlEventTouchUpInside);
  coverView_->addSubview(refresh);
}

}  // namespace qimu
