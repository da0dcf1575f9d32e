#pragma once
// HelpViewController: the application's help page, the bundle's Help.html, in a web view
// themed for day or night. Help.html holds two "%@" colour marks: the first becomes the
// page's background ("#181818" at night, "#fff" by day), the second its text colour ("#aaa"
// at night, "#000" by day); exactly those two marks are replaced, so any other "%" of the
// page (a "100%" in its style) stays as written. The bundle folder is the page's base
// address. A link the user taps opens in the system's browser and the help page stays; the
// page's own loads go on in the web view.
//
// A missing or unreadable Help.html gives an empty page. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base_modal_view_controller.h"
#include "kit/kw_web_view.h"

namespace qimu {

class HelpViewController : public BaseModalViewController, public UIWebViewDelegate {
 public:
  static constexpr char kInterfaceFile[] = "HelpViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // Page colours by day and at night: background, then text.
  static constexpr char kDayBackground[] = "#fff";
  static constexpr char kDayText[] = "#000";
  static constexpr char kNightBackground[] = "#181818";
  static constexpr char kNightText[] = "#aaa";

  HelpViewController() = default;
  explicit HelpViewController(std::string nibName) : BaseModalViewController(std::move(nibName)) {}
  ~HelpViewController() override;
  std::string className() const override { return "HelpViewController"; }

  // The page with its two colour marks filled in order; every other character as it is.
  static std::string fillColourMarks(std::string_view page, std::string_view first,
                                     std::string_view second);
  // Help.html of the bundle filled for the theme; "" when it cannot be read.
  static std::string helpPage(bool night);
  // "使用帮助 版本(...)" with the bundle's short version.
  static std::string helpTitle();

  const std::shared_ptr<KWWebView>& webView() const { return webView_; }

  // The page's colours and class from the settings.
  void updateFromTheme();

  virtual bool needAddImagBackButton() { return true; }
  CGSize popPreferredContentSize() const override { return {700, 500}; }

  // ---- Web view ----
  using UIWebViewDelegate::webView;
  bool webView(UIWebView& webView, const NSMutableURLRequest& request,
               UIWebViewNavigationType navigationType) override;
  void webViewDidFinishLoad(UIWebView& webView) override;

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  std::shared_ptr<KWWebView> webView_;
};

}  // namespace qimu
