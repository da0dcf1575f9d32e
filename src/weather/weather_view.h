#pragma once
// WeatherView: the weather screen's panel: the city, the current temperature, today's date
// with its lunar date, the weather, the humidity, the wind and the release time, over a
// paging row of forecast pages (two pages of three days; WeatherView_iPad: one page of six)
// with its page dots. It follows "update_weather_data" from its creation to its release.
// Interface files "WeatherView" and "WeatherView_iPad". Main thread.
#include <memory>
#include <mutex>
#include <string>

#include "kit/kw_custom_scroll_view.h"
#include "kit/nl_page_control.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UCityInfo;

class WeatherView : public UIView, public KWScrollViewDelegate {
 public:
  inline static constexpr char kInterfaceFile[] = "WeatherView";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr double kPanelWidth = 320;

  // A phone panel laid out at the given height.
  static std::shared_ptr<WeatherView> initWithFrame(const CGRect& frame);
  WeatherView() : UIView(CGRectZero) {}
  ~WeatherView() override;
  std::string className() const override { return "WeatherView"; }

  // The city shown.
  std::shared_ptr<UCityInfo> mCityInfo() const;
  // Shows another city. The city's update delegate stays as it is: it belongs to the weather
  // controller, not to the panel.
  void setMCityInfo(std::shared_ptr<UCityInfo> city);

  // The default city becomes the one shown, and the texts follow (the argument is not used).
  void updateDefaultCityWeatherInfo(const Value& sender);
  // Fills the texts from the city shown and reloads the pages; nothing without a city.
  void updateData();
  // Forecast pages: 2 (one on tablets).
  virtual unsigned long pages() const { return 2; }
  // `weatherApp:`: the store page of the weather application, through the system.
  void weatherApp(const ObjectPtr& sender);

  void layoutSubviews() override;

  // The paging row's data source.
  std::optional<unsigned long> pageCountsAtKWScrollView(KWCustomScrollView& scrollView) override;
  std::shared_ptr<KWScrollPageView> pageViewForKWScrollView(KWCustomScrollView& scrollView) override;
  void KWScrollViewWillShowPage(KWCustomScrollView& scrollView, KWScrollPageView& page,
                                unsigned long index) override;
  void KWScrollViewDidShowPageForIndex(KWCustomScrollView& scrollView,
                                       unsigned long index) override;

  // Outlets.
  std::shared_ptr<UILabel> mCity;
  std::shared_ptr<UILabel> mToday;
  std::shared_ptr<UILabel> mTemptureNow;
  std::shared_ptr<UILabel> mTemptureToday;
  std::shared_ptr<UILabel> mShidu;
  std::shared_ptr<UILabel> mWeather;
  std::shared_ptr<UILabel> mWind;
  std::shared_ptr<UILabel> mLastupdate;
  std::shared_ptr<UILabel> mLabelLifeInfo;
  std::shared_ptr<UILabel> mLabelNongli;
  std::shared_ptr<UIImageView> mIcon;
  std::shared_ptr<KWCustomScrollView> mCSView;
  std::shared_ptr<NLPageControl> mPageControl;
  std::shared_ptr<UIButton> mAppButton;

 protected:
  // The panel's views, laid out for its width and height.
  void buildPanel(const CGRect& frame);
  // A new forecast page.
  virtual std::shared_ptr<KWScrollPageView> newPage() const;
  void startObserving();

 private:
  mutable std::mutex cityLock_;
  std::shared_ptr<UCityInfo> city_;
  bool observing_ = false;
};

// The tablet panel of systems before 8: one page of six days.
class WeatherView_iPad : public WeatherView {
 public:
  inline static constexpr char kInterfaceFile[] = "WeatherView_iPad";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static std::shared_ptr<WeatherView_iPad> initWithFrame(const CGRect& frame);
  std::string className() const override { return "WeatherView_iPad"; }
  unsigned long pages() const override { return 1; }

 protected:
  std::shared_ptr<KWScrollPageView> newPage() const override;
};

}  // namespace qimu
