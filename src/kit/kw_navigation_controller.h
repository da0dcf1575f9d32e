#pragma once
// KWNavigationController: the themed navigation controller in which screens are presented
// modally. Its view, bar and title follow the day and night theme of the settings ("night" and
// "threadBKOption" are observed from loadView until it goes away); at night the status bar's
// text is light. Before system 7 a hairline runs under the bar.
#include <memory>
#include <string>

#include "engine/app/settings.h"
#include "kit/kw_modal_navigation_controller.h"
#include "platform/ui/text_attributes.h"

namespace qimu {

class KWNavigationController : public KWModalNavigationController {
 public:
  KWNavigationController() { setDisablesAutomaticKeyboardDismissal(false); }
  explicit KWNavigationController(UIViewControllerPtr root)
      : KWModalNavigationController(std::move(root)) {
    setDisablesAutomaticKeyboardDismissal(false);
  }
  ~KWNavigationController() override;
  std::string className() const override { return "KWNavigationController"; }

  const std::shared_ptr<UIView>& lineView() const { return lineView_; }
  void setLineView(std::shared_ptr<UIView> view) { lineView_ = std::move(view); }

  void loadView() override;
  void viewDidLoad() override;
  // Applies the theme to the view, the bar, its title and the hairline.
  virtual void updateBackground();
  void observeValueForKeyPath(const std::string& keyPath, const Settings& object);
  UIStatusBarStyle preferredStatusBarStyle() const override;
  // The themed bars' title style: the settings' frontColor in the system font of 17 points,
  // no shadow.
  static TextAttributes titleTextAttributes();

  static constexpr double kHairlineThickness = 0.6;

 private:
  std::shared_ptr<UIView> lineView_;
  std::weak_ptr<Settings> observed_;
};

}  // namespace qimu
