#pragma once
// KWWeatherViewController: the modal weather screen the navigation bar's weather button opens:
// a bar with the city's name, a back button and a refresh button over the weather panel
// (WeatherView; WeatherView_iPad on tablets before system 8). Interface file
// "KWWeatherViewController". Main thread.
#include <memory>
#include <string>

#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "weather/weather_view.h"

namespace qimu {

class KWWeatherViewController : public BaseModalViewController {
 public:
  inline static constexpr char kInterfaceFile[] = "KWWeatherViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr long kNavViewTag = 6101;
  static constexpr long kTitleTag = 6102;
  static constexpr long kBackButtonTag = 6103;
  static constexpr long kRefreshButtonTag = 6104;
  static constexpr double kBarHeight = 44;

  KWWeatherViewController() : BaseModalViewController(kInterfaceFile) {}
  std::string className() const override { return "KWWeatherViewController"; }

  // `reflushWeather:`: the default city's weather is asked for again at once.
  void reflushWeather(const ObjectPtr& sender);
  // Nothing on tablets; the base class's back action on phones.
  void backAction(const ObjectPtr& sender) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  // The view's size in a form sheet, else 320 x 480.
  CGSize contentSizeForViewInPopover() const;

  bool lightStatusBar() const override { return true; }
  std::optional<UIColor> statusBarBackgroundColor() const override;
  bool isHandleCustomTopView() override;
  void handleCustomTopViewAtViewDidLoad() override;
  void updateStatusBarFinished() override;

  // Outlets.
  std::shared_ptr<UIView> navView;
  std::shared_ptr<UILabel> titleLable;
  std::shared_ptr<UIButton> backButton;
  std::shared_ptr<WeatherView> mWeatherView;

 private:
  // The panel's place for the device and system.
  CGRect weatherViewFrame() const;
};

}  // namespace qimu
