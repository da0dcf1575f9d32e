// The browser test's program: the display of a small test screen, run as `qimu` runs the
// application's. It prints the address to open ("qimu: the application is at <url>"), then a
// line for each thing the screen sees ("saw <what>"), and stops on SIGTERM or SIGINT.
// Beside the test screen's own views, its list scrolls (a scroll view that tells where a
// drag, the wheel's, left it) and a view below it takes a picture file.
#include <iostream>
#include <string>

#include "display/display_test_screen.h"
#include "platform/display/display_runner.h"
#include "platform/foundation/app_context.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/file_choosing.h"
#include "platform/ui/ui_scroll_view.h"

namespace {

using qimu::testing::ScreenRecorder;

class ScrollNotes : public qimu::UIScrollViewDelegate {
 public:
  explicit ScrollNotes(std::weak_ptr<ScreenRecorder> recorder) : recorder_(std::move(recorder)) {}
  void scrollViewDidEndDragging(qimu::UIScrollView& scrollView, bool decelerate) override {
    (void)decelerate;
    if (auto r = recorder_.lock()) {
      r->note("scrolled " + std::to_string(static_cast<int>(scrollView.contentOffset().y)));
    }
  }

 private:
  std::weak_ptr<ScreenRecorder> recorder_;
};

// Takes pictures only; tells their size in pixels.
class PictureTaker : public qimu::UIView, public qimu::FileChoosing {
 public:
  PictureTaker(const qimu::CGRect& frame, std::weak_ptr<ScreenRecorder> recorder)
      : UIView(frame), recorder_(std::move(recorder)) {}
  std::string className() const override { return "PictureTaker"; }
  std::string acceptedFileTypes() const override { return "image/*"; }
  qimu::Result<void> chooseFile(const std::string& path) override {
    auto picture = qimu::UIImage::fromFile(path);
    if (!picture) return qimu::Error::withDescription("PictureTaker", 1, "not a picture");
    if (auto r = recorder_.lock()) {
      r->note("file " + std::to_string(static_cast<int>(picture->size().width)) + "x" +
              std::to_string(static_cast<int>(picture->size().height)));
    }
    return {};
  }

 private:
  std::weak_ptr<ScreenRecorder> recorder_;
};

}  // namespace

int main() {
  qimu::AppContext context;
  qimu::installViewDrawing();
  auto screen = qimu::testing::makeDisplayTestScreen(8);
  screen.recorder->onNote = [](const std::string& line) { std::cout << "saw " << line << std::endl; };

  const qimu::CGRect list = screen.list->frame();
  auto scroller = std::make_shared<qimu::UIScrollView>(
      qimu::CGRect{list.origin, {list.size.width, 120}});
  auto notes = std::make_shared<ScrollNotes>(screen.recorder);
  scroller->setDelegate(notes);
  for (const auto& row : screen.rows) scroller->addSubview(row);
  scroller->setContentSize({list.size.width, 44.0 * static_cast<double>(screen.rows.size())});
  screen.list->removeFromSuperview();
  screen.window->addSubview(scroller);
  screen.window->addSubview(std::make_shared<PictureTaker>(
      qimu::CGRect{{0, list.origin.y + 124}, {list.size.width, list.size.height - 124}},
      screen.recorder));

  // The address is kept in the home, as the application keeps it.
  const auto kept = qimu::DisplayAddressStore::inHome();
  return qimu::runDisplayUntilStopped(qimu::DisplayServer::Options{}, false, std::cout, std::cerr, &kept);
}
