#pragma once
// WeatherTitleView: the weather of the user's city in the navigation bar: an icon, the city
// name and the temperatures (the day's high first by day, the low first at night). It follows
// "update_weather_data" from its creation to its release and recolours its texts when the
// night theme changes. A single tap is passed on 0.2 s later, so a double tap is one tap.
//
// Its interface file is "WeatherTitleView". Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class WeatherTitleViewTapProtocol {
 public:
  virtual ~WeatherTitleViewTapProtocol() = default;
  virtual void WeatherTitleViewDidTap() = 0;
};

class WeatherTitleView : public UIView {
 public:
  static constexpr double kTapDelay = 0.2;
  inline static constexpr char kInterfaceFile[] = "WeatherTitleView";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();

  // A view with its icon and two labels, following the weather and the theme.
  static std::shared_ptr<WeatherTitleView> initWithFrame(const CGRect& frame);
  WeatherTitleView() : UIView(CGRectZero) {}
  ~WeatherTitleView() override;
  std::string className() const override { return "WeatherTitleView"; }

  // The default city's name, icon and temperatures (the argument is not used).
  void updateDefaultCityWeatherInfo(const Value& sender);
  // Both labels in the theme's front colour.
  void updateBackgroud();
  // Tells the tap delegate.
  void tapEvent();

  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

  std::shared_ptr<WeatherTitleViewTapProtocol> mTapDelegate() const { return tapDelegate_.lock(); }
  void setMTapDelegate(std::weak_ptr<WeatherTitleViewTapProtocol> delegate) {
    tapDelegate_ = std::move(delegate);
  }

  // Outlets.
  std::shared_ptr<UIImageView> mImageView;
  std::shared_ptr<UILabel> mCityName;
  std::shared_ptr<UILabel> mCityWeather;

 private:
  // Starts following the weather notification and the night theme (once).
  void startObserving();

  std::weak_ptr<WeatherTitleViewTapProtocol> tapDelegate_;
  bool observing_ = false;
};

}  // namespace qimu
