/*
 * Shows the default city's weather as an icon beside two labels and keeps it current.
 * initWithFrame builds the subviews, registers for the weather notification and the "night"
 * setting, and colours the labels; city texts and icon come only with
 * updateDefaultCityWeatherInfo. A tap goes from touchesEnded through a delayed perform on the main
 * run loop to tapEvent and then to the weakly held delegate.
 */
#include "weather/weather_title_view.h"

#include "engine/app/settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_touch.h"
#include "weather/cal_weather.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"

namespace qimu {

namespace {

// Names the waiting tap, so that touchesEnded can cancel it without touching other performs of the
// view.
constexpr char kTitleTapSelector[] = "tapEvent";

std::shared_ptr<UILabel> titleViewLabel(const CGRect& frame) {
  auto label = std::make_shared<UILabel>(frame);
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(13));
  label->setTextAlignment(NSTextAlignment::Left);
  return label;
}

// The interface file: the icon on the left, the city name above the temperatures beside it.
std::vector<ObjectPtr> buildWeatherTitleView() {
  auto view = WeatherTitleView::initWithFrame(CGRectMake(0, 0, 110, 40));
  return {view};
}

}  // namespace

std::vector<ObjectPtr> WeatherTitleView::interfaceFileObjects() {
  return buildWeatherTitleView();
}

std::shared_ptr<WeatherTitleView> WeatherTitleView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<WeatherTitleView>();
  view->setFrame(frame);
  view->setBackgroundColor(UIColor::clearColor());
  view->mImageView = std::make_shared<UIImageView>(CGRectMake(0, 5, 30, 30));
  view->mImageView->setContentMode(UIViewContentMode::ScaleAspectFit);
  view->addSubview(view->mImageView);
  // The labels start 4 points right of the 30-point icon and stack from 2 to 20 and 20 to 38; a
  // 110-point view leaves them 76 points.
  view->mCityName = titleViewLabel(CGRectMake(34, 2, frame.size.width - 34, 18));
  view->addSubview(view->mCityName);
  view->mCityWeather = titleViewLabel(CGRectMake(34, 20, frame.size.width - 34, 18));
  view->addSubview(view->mCityWeather);
  // Needs shared_from_this, so it can run only once a shared_ptr owns the view, not in the
  // constructor.
  view->startObserving();
  view->updateBackgroud();
  return view;
}

WeatherTitleView::~WeatherTitleView() {
  // The registrations are keyed by the view's address, which a later object may receive, so they
  // must go with the view. A view that never started observing has no "night" observer to remove.
  RunLoop::main().cancelPerforms(this);
  NotificationCenter::defaultCenter().removeObserver(this);
  if (observing_) Settings::defaultSetting()->removeObserver(this, "night");
}

void WeatherTitleView::startObserving() {
  // A second registration would run each update twice.
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<WeatherTitleView> weak =
      std::static_pointer_cast<WeatherTitleView>(shared_from_this());
  NotificationCenter::defaultCenter().addObserver(
      this, kUpdateWeatherDataNotification, nullptr, [weak](const Notification& notification) {
        if (auto self = weak.lock()) self->updateDefaultCityWeatherInfo(notification.object);
      });
  Settings::defaultSetting()->addObserver("night", this, [weak](const Value&, const Value&) {
    if (auto self = weak.lock()) self->updateBackgroud();
  });
}

// Without a default city both labels are cleared and the icon is chosen for no state. The outlets
// are tested because a view made by the plain constructor has none.
void WeatherTitleView::updateDefaultCityWeatherInfo(const Value& /*sender*/) {
  auto city = CalWeather::sharedCalWeather()->defaultCityInfo();
  const bool day = WDUtility::getChinaDay();
  // This index selects today's entry in the city's forecast for both the icon and the
  // temperatures.
  const unsigned today = city ? static_cast<unsigned>(city->justtingSetOff()) : 0;
  if (mCityName) mCityName->setText(city ? city->mCityName : std::nullopt);
  if (mImageView) {
    mImageView->setImage(
        WDUtility::ImageOfWeatherState(city ? city->weatherSKState(day, today) : std::nullopt, !day));
  }
  if (mCityWeather) {
    mCityWeather->setText(city ? OptString(city->weatherTempOfIndex(today, day,
                                                                     WDSetting::getTempUnitFlag()))
                               : std::nullopt);
  }
}

void WeatherTitleView::updateBackgroud() {
  const UIColor& front = Settings::defaultSetting()->frontColor();
  if (mCityName) mCityName->setTextColor(front);
  if (mCityWeather) mCityWeather->setTextColor(front);
}

void WeatherTitleView::tapEvent() {
  // The locked pointer keeps the delegate alive during the call; a delegate already released is
  // skipped.
  if (auto delegate = mTapDelegate()) delegate->WeatherTitleViewDidTap();
}

void WeatherTitleView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  // The second touch of a double tap has a tapCount of 2, so it neither cancels nor adds anything
  // and the first one's perform still fires once. Two separate single taps within 0.2 s also give
  // one event, since the later replaces the earlier.
  if (!touches.empty() && touches.front() && touches.front()->tapCount() == 1) {
    RunLoop& loop = RunLoop::main();
    loop.cancelPerforms(this, kTitleTapSelector);
    std::weak_ptr<WeatherTitleView> weak =
        std::static_pointer_cast<WeatherTitleView>(shared_from_this());
    loop.performAfter(kTapDelay, this, kTitleTapSelector, [weak] {
      if (auto self = weak.lock()) self->tapEvent();
    });
  }
  UIView::touchesEnded(touches, event);
}

}  // namespace qimu
