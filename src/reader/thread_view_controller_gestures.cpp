// The reader's gestures on the page: a single tap toggles the bars (or pages down or up in
// the bands at the bottom and the top of the screen), a double tap opens the picture under
// the finger, a hold (older systems) offers a picture's sheet, swipes page, and a pull at the
// top reloads the page.
#include <cstdio>

#include "common/app/utility.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/ui_long_press_gesture_recognizer.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

// The bands of a single tap, in the reader's view: the bottom band pages down, the top band
// goes to the top. They are as wide as a phone on every device.
constexpr double kTapBandWidth = 320;
constexpr double kBottomBandHeight = 100;
constexpr double kTopBandHeight = 60;

// The "%f" form of a coordinate, as the page's functions receive it.
std::string fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

// ---- Taps ----

void ThreadViewController::singleTapOnWeb(KWWebView& webView, CGPoint location) {
  touchOnWeb_ = location;
  if (!isViewThere_) return;
  // A link under the finger: its own navigation follows.
  const std::string link = evaluate("getURL(" + std::to_string(static_cast<long>(location.x)) +
                                    "," + std::to_string(static_cast<long>(location.y)) + ");");
  if (utf16Length(link) >= 2) return;
  const CGPoint point = webView.convertPointToView(location, view().get());
  const double height = view()->bounds().size.height;
  if (CGRectContainsPoint(
          CGRectMake(0, height - kBottomBandHeight, kTapBandWidth, kBottomBandHeight), point)) {
    webView.scrollByPage();
  } else if (CGRectContainsPoint(CGRectMake(0, 0, kTapBandWidth, kTopBandHeight), point)) {
    webView.scrollToTop();
  } else {
    // A navigation in the meantime (the tap was on a link) cancels it.
    performStep(0.1, "singleTap", &ThreadViewController::singleTap);
  }
}

void ThreadViewController::doubleTapOnWeb(KWWebView& webView, CGPoint location) {
  if (Utility::IOSVersion70Late()) {
    const double offset = webView.scrollView().contentOffset().y;
    const std::string picture =
        evaluate("getImg(" + fixed(location.x) + "," + fixed(location.y + offset) + ")");
    if (!picture.empty() && !isEmotionPhoto(picture)) presentPhotoBrowserWithCurrentImage(picture);
    return;
  }
  const std::string picture = evaluate("document.elementFromPoint(" + fixed(location.x) + ", " +
                                       fixed(location.y) + ").src");
  if (!picture.empty()) presentPhotoBrowserWithCurrentImage(picture);
}

void ThreadViewController::singleTapAndHoldOnWeb(KWWebView& webView, CGPoint location) {
  if (Utility::IOSVersion70Late()) return;
  saveImageURL_ = evaluate("document.elementFromPoint(" + fixed(location.x) + ", " +
                           fixed(location.y) + ").src");
  if (utf16Length(*saveImageURL_) <= 3) return;
  auto sheet =
      UIActionSheet::create("", std::weak_ptr<UIActionSheetDelegate>(selfPtr()), "取消",
                            std::nullopt, {"保存图片到相册", "邮件转发图片", "全屏查看原图"});
  sheet->setTag(kPictureSheetTag);
  sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
  sheet->showInView(std::static_pointer_cast<UIView>(webView.shared_from_this()));
}

void ThreadViewController::installHoldGesture() {
  // Systems before 7 report a hold on the page (the picture sheet); later ones keep the
  // platform's own hold.
  if (!webView_ || Utility::IOSVersion70Late()) return;
  std::weak_ptr<KWWebView> weak = webView_;
  auto hold = std::make_shared<UILongPressGestureRecognizer>();
  hold->addTarget(TargetAction(weak, "handleLongPress:", [weak](const ObjectPtr& sender) {
    auto web = weak.lock();
    auto recognizer = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
    if (web && recognizer) web->handleLongPress(*recognizer);
  }));
  webView_->addGestureRecognizer(hold);
}

// ---- Swipes ----

bool ThreadViewController::isWorkingOnMenu() {
  return !evaluate("window.getSelection().toString()").empty();
}

void ThreadViewController::rightSwipeOnWeb(KWWebView&) {
  if (isWorkingOnMenu() || isDownloading()) return;
  // The guard of the previous-page button: on the first page there is none.
  if (loadingPage_ <= 1 || (nextLinks_ && nextLinks_->currentPage <= 1)) {
    showStatusBarMessage(Value("亲，这是第一页了,从最左开始滑可以快速返回哦。"));
    return;
  }
  if (!nextLinks_) return;
  moveAnimation(false);
  if (nextLinks_->prevPageLink) {
    --loadingPage_;
    loadPageLink(*nextLinks_->prevPageLink);
  } else {
    goToPage(static_cast<int64_t>(nextLinks_->currentPage) - 1);
  }
}

void ThreadViewController::leftSwipeOnWeb(KWWebView&) {
  if (isWorkingOnMenu() || isDownloading()) return;
  if (!nextLinks_ || loadingPage_ >= nextLinks_->totalPage ||
      nextLinks_->currentPage >= nextLinks_->totalPage) {
    showStatusBarMessage(Value("亲，这是最后一页了。"));
    return;
  }
  moveAnimation(true);
  if (nextLinks_->nextPageLink) {
    ++loadingPage_;
    loadPageLink(*nextLinks_->nextPageLink);
  } else {
    goToPage(static_cast<int64_t>(nextLinks_->currentPage) + 1);
  }
}

// ---- Pulls ----

void ThreadViewController::pullFromTop(KWWebView&) {
  startUserReflushEvent();
  performStep(0.1, "refreshCurrentPage", &ThreadViewController::refreshCurrentPage);
}

}  // namespace qimu
