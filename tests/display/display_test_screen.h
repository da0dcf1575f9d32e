#pragma once
// A small screen of the platform's own for the display's tests: labels, a button that counts
// its taps, a text field whose delegate records what it is asked, a picture, a view that
// draws itself, rows of a list and a web view with a link. What the screen sees (taps,
// typing, link clicks) also shows on its status label, so a browser can read it back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/cg_context.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/ui/file_choosing.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_window.h"
#include "platform/web/ui_web_view.h"

namespace qimu::testing {

// Paints a red square into its bounds.
class SquareView : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "SquareView"; }
  void drawRect(const CGRect& rect) override {
    (void)rect;
    if (CGContext* context = UIGraphicsGetCurrentContext()) {
      context->setRGBFillColor(0.9, 0.1, 0.1, 1);
      context->fillRect(CGRect{{10, 10}, {40, 40}});
    }
  }
};

// What the screen was told, in order.
class ScreenRecorder : public UITextFieldDelegate, public UIWebViewDelegate {
 public:
  std::vector<std::string> log;
  int taps = 0;
  // The "id" of the link the web view named at the last link click ("" when it named none).
  std::string clickedLinkId;
  std::shared_ptr<UILabel> status;
  // Told of every line too (the browser test's program prints them).
  std::function<void(const std::string&)> onNote;

  void note(std::string line) {
    log.push_back(line);
    if (status) status->setText(line);
    if (onNote) onNote(line);
  }
  bool textField(UITextField& field, NSRange range, const std::string& replacement) override {
    (void)field;
    note("replace " + std::to_string(range.location) + "," + std::to_string(range.length) + " " +
         replacement);
    return true;
  }
  bool textFieldShouldReturn(UITextField& field) override {
    note("return " + field.text());
    // Done typing: the keyboard goes, and what it covered can be reached again.
    field.resignFirstResponder();
    return true;
  }
  using UIWebViewDelegate::webView;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType type) override {
    if (type == UIWebViewNavigationType::LinkClicked) {
      const WebElement link = webView.clickedLink();
      clickedLinkId = link ? webView.document()->attribute(link, "id").value_or("") : "";
      note("link " + request.URLValue().absoluteString());
    }
    return type != UIWebViewNavigationType::LinkClicked;
  }
};

// A view that takes the files the person chooses over it, as the image picker does
// (`picturesOnly`: picture files only, refusing others with "not a picture").
class TestFileChooser : public UIView, public FileChoosing {
 public:
  TestFileChooser(CGRect frame, bool picturesOnly) : UIView(frame), picturesOnly_(picturesOnly) {}
  std::string className() const override { return "TestFileChooser"; }
  std::string acceptedFileTypes() const override { return picturesOnly_ ? "image/*" : "*/*"; }
  Result<void> chooseFile(const std::string& path) override {
    if (picturesOnly_ && !UIImage::fromFile(path)) return Error::withDescription("test", 1, "not a picture");
    chosen.push_back(path);
    return {};
  }
  std::vector<std::string> chosen;

 private:
  bool picturesOnly_;
};

struct DisplayTestScreen {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UILabel> title;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UILabel> status;
  std::shared_ptr<UITextField> field;
  std::shared_ptr<UIImageView> image;
  std::shared_ptr<SquareView> square;
  std::shared_ptr<UIView> list;
  std::vector<std::shared_ptr<UILabel>> rows;
  std::shared_ptr<UIWebView> web;
  std::shared_ptr<ScreenRecorder> recorder = std::make_shared<ScreenRecorder>();
};

inline std::optional<UIImage> greenPicture() {
  UIGraphicsBeginImageContextWithOptions(CGSize{8, 8}, true, 1);
  if (CGContext* context = UIGraphicsGetCurrentContext()) {
    context->setRGBFillColor(0.1, 0.7, 0.2, 1);
    context->fillRect(CGRect{{0, 0}, {8, 8}});
  }
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// The screen in a key window of the main screen's size (375 x 667 points on the default
// phone), with `rowCount` rows in its list.
inline DisplayTestScreen makeDisplayTestScreen(int rowCount = 4) {
  DisplayTestScreen s;
  s.window = std::make_shared<UIWindow>();
  s.window->setBackgroundColor(UIColor::whiteColor());

  s.title = std::make_shared<UILabel>(CGRect{{20, 40}, {200, 30}});
  s.title->setText("帖子列表");
  s.title->setFont(UIFont::boldSystemFontOfSize(20));
  s.window->addSubview(s.title);

  s.button = UIButton::buttonWithType(UIButtonType::System);
  s.button->setFrame(CGRect{{20, 80}, {120, 44}});
  s.button->setTitle("刷新", UIControlStateNormal);
  s.button->setBackgroundColor(UIColor(0.9, 0.95, 1.0, 1.0));
  s.button->layer()->setCornerRadius(8);
  s.button->layer()->setBorderWidth(1);
  s.window->addSubview(s.button);

  s.status = std::make_shared<UILabel>(CGRect{{160, 80}, {195, 44}});
  s.status->setText("ready");
  // A line the screen saw (a link's whole address among them) shows whole, over two lines.
  s.status->setNumberOfLines(0);
  s.status->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
  s.window->addSubview(s.status);
  s.recorder->status = s.status;
  std::weak_ptr<ScreenRecorder> recorder = s.recorder;
  s.button->addTarget(TargetAction([recorder](const ObjectPtr&) {
                        if (auto r = recorder.lock()) r->note("tap " + std::to_string(++r->taps));
                      }),
                      UIControlEventTouchUpInside);

  s.field = std::make_shared<UITextField>(CGRect{{20, 136}, {335, 36}});
  s.field->setPlaceholder("标题");
  s.field->setBorderStyle(UITextBorderStyle::RoundedRect);
  s.field->setDelegate(s.recorder);
  s.window->addSubview(s.field);

  s.image = std::make_shared<UIImageView>(CGRect{{20, 184}, {60, 60}});
  s.image->setImage(greenPicture());
  s.window->addSubview(s.image);

  s.square = std::make_shared<SquareView>(CGRect{{100, 184}, {60, 60}});
  s.square->setAlpha(0.5);
  s.window->addSubview(s.square);

  s.list = std::make_shared<UIView>(CGRect{{0, 256}, {375, 200}});
  s.list->setClipsToBounds(true);
  s.window->addSubview(s.list);
  for (int i = 0; i < rowCount; ++i) {
    auto row = std::make_shared<UILabel>(CGRect{{15, 44.0 * i}, {345, 44}});
    row->setText("第 " + std::to_string(i + 1) + " 楼");
    s.list->addSubview(row);
    s.rows.push_back(row);
  }

  s.web = UIWebView::initWithFrame(CGRect{{0, 460}, {375, 207}});
  s.web->setDelegate(s.recorder);
  s.web->loadHTMLString(
      "<html><body><p>正文</p><a id=\"next\" href=\"http://bbs.example.com/thread-2.html\">下一页</a>"
      "<a id=\"more\" href=\"http://showimg/p1\" onclick=\"displayImage(this);\">图</a>"
      "<img id=\"p1\" style=\"display:none\" original=\"http://bbs.example.com/p1.png\" src=\"\">"
      "</body></html>",
      URL::parse("http://bbs.example.com/"));
  s.window->addSubview(s.web);

  s.window->makeKeyAndVisible();
  return s;
}

}  // namespace qimu::testing
