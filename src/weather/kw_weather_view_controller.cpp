/*
 * Shows the default city's weather under a bar with a title, a back button and a refresh button.
 * The view tree is built in code, and loadView finds its parts again by tag and connects the
 * buttons. viewDidLoad then puts the weather panel behind the bar and gives it the city, and
 * viewWillAppear fits and updates it each time the screen appears. Layout and bar behaviour depend
 * on tablet or phone and on the system version, and the panel may be absent, so its uses are
 * guarded.
 */
#include "weather/kw_weather_view_controller.h"

#include <cmath>

#include "common/app/uiviewcontroller_tracker.h"
#include "common/app/utility.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"
#include "weather/cal_weather.h"
#include "weather/u_city_info.h"
#include "weather/wd_utility.h"

namespace qimu {

namespace {

// Shared by the root view, the bar and the status bar background, so that the three show as one
// surface.
UIColor weatherScreenColor() {
  return UIColor::colorWithRed(114 / 255.0, 185 / 255.0, 227 / 255.0, 1);
}

// The interface file: the bar (title, back and refresh buttons) along the top of a
// screen-sized view.
std::vector<ObjectPtr> buildWeatherScreen() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->setBackgroundColor(weatherScreenColor());

  auto bar = std::make_shared<UIView>(
      CGRectMake(0, 0, bounds.size.width, KWWeatherViewController::kBarHeight));
  bar->setTag(KWWeatherViewController::kNavViewTag);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->setBackgroundColor(weatherScreenColor());

  // Leaves 60 points free on each side for the buttons, so the centred title stays in the middle:
  // 200 points wide on a 320-point screen.
  auto title = std::make_shared<UILabel>(CGRectMake(60, 0, bounds.size.width - 120, 44));
  title->setTag(KWWeatherViewController::kTitleTag);
  title->setBackgroundColor(UIColor::clearColor());
  title->setTextColor(UIColor::whiteColor());
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->addSubview(title);

  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(6, 6, 32, 32));
  back->setTag(KWWeatherViewController::kBackButtonTag);
  back->setImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  bar->addSubview(back);

  auto refresh = UIButton::buttonWithType(UIButtonType::Custom);
  // On a 320-point screen this starts at 282 and ends at 306, 14 points from the right edge. The
  // flexible left margin keeps that distance when the bar widens.
  refresh->setFrame(CGRectMake(bounds.size.width - 38, 10, 24, 24));
  refresh->setTag(KWWeatherViewController::kRefreshButtonTag);
  refresh->setImage(imageNamed("thread_kw_refresh.png"), UIControlStateNormal);
  refresh->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  bar->addSubview(refresh);

  root->addSubview(bar);
  // Only the root is handed out; the bar and its controls are reached through it by their tags, so
  // a changed tag must change in loadView too.
  return {root};
}

}  // namespace

std::vector<ObjectPtr> KWWeatherViewController::interfaceFileObjects() {
  return buildWeatherScreen();
}

void KWWeatherViewController::loadView() {
  BaseModalViewController::loadView();
  UIView& root = *view();
  navView = viewWithTag<UIView>(root, kNavViewTag);
  titleLable = viewWithTag<UILabel>(root, kTitleTag);
  backButton = viewWithTag<UIButton>(root, kBackButtonTag);
  // The view tree holds the buttons and the controller holds the view, so an action that held the
  // controller strongly would keep both alive.
  std::weak_ptr<KWWeatherViewController> weak =
      std::static_pointer_cast<KWWeatherViewController>(shared_from_this());
  if (backButton) {
    backButton->addTarget(TargetAction(weak, "backAction:",
                                       [weak](const ObjectPtr& sender) {
                                         if (auto self = weak.lock()) self->backAction(sender);
                                       }),
                          UIControlEventTouchUpInside);
  }
  if (auto refresh = viewWithTag<UIButton>(root, kRefreshButtonTag)) {
    refresh->addTarget(TargetAction(weak, "reflushWeather:",
                                    [weak](const ObjectPtr& sender) {
                                      if (auto self = weak.lock()) self->reflushWeather(sender);
                                    }),
                       UIControlEventTouchUpInside);
  }
}

// On a phone the height is the same on old and new systems and only the top moves. A 568-point
// screen gives 504 points, which end at 568 with a top of 64 and at 548 with a top of 44.
CGRect KWWeatherViewController::weatherViewFrame() const {
  if (Utility::isiPad()) {
    const CGSize size = contentSizeForViewInPopover();
    return CGRectMake(0, kBarHeight, size.width, size.height - kBarHeight);
  }
  const double top = Utility::IOSVersion70Late() ? 64 : 44;
  const double height = std::floor(UIScreen::mainScreen()->bounds().size.height) - 64;
  return CGRectMake(0, top, 320, height);
}

void KWWeatherViewController::viewDidLoad() {
  // The tablet interface file is used only before system 8; a tablet on a later system loads the
  // same file as a phone.
  const bool tabletPanel = Utility::isiPad() && !Utility::IOSVersion80Late();
  mWeatherView = std::dynamic_pointer_cast<WeatherView>(WDUtility::loadNib(
      tabletPanel ? WeatherView_iPad::kInterfaceFile : WeatherView::kInterfaceFile));
  if (mWeatherView) {
    mWeatherView->setFrame(weatherViewFrame());
    // Index 0 places the panel behind the bar, which loadView has already put in the root view.
    view()->insertSubviewAtIndex(mWeatherView, 0);
  }
  BaseModalViewController::viewDidLoad();
  // The title and the panel get the same city record. Without a default city the title is cleared
  // and the panel receives null.
  auto city = CalWeather::sharedCalWeather()->defaultCityInfo();
  if (titleLable) titleLable->setText(city ? city->mCityName : std::nullopt);
  if (mWeatherView) mWeatherView->setMCityInfo(city);
  trackCategory(*this, std::string("天气"));
}

void KWWeatherViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  if (!mWeatherView) return;
  // The frame is worked out again because on a tablet it follows the popover size, which can
  // differ from the one seen in viewDidLoad.
  mWeatherView->setFrame(weatherViewFrame());
  mWeatherView->updateData();
}

void KWWeatherViewController::viewDidUnload() {
  backButton.reset();
  // The panel is taken out of the view tree before its reference is dropped, as the parent view
  // holds it as well.
  if (mWeatherView) mWeatherView->removeFromSuperview();
  mWeatherView.reset();
  titleLable.reset();
  navView.reset();
  BaseModalViewController::viewDidUnload();
}

CGSize KWWeatherViewController::contentSizeForViewInPopover() const {
  // The isViewLoaded() test protects the dereference of viewIfLoaded(). This size also feeds
  // weatherViewFrame, so a form sheet's panel fills the sheet below the bar.
  if (modalPresentationStyle() == UIModalPresentationStyle::FormSheet && isViewLoaded()) {
    return viewIfLoaded()->bounds().size;
  }
  return {320, 480};
}

void KWWeatherViewController::reflushWeather(const ObjectPtr& /*sender*/) {
  // Only starts the request on the city record; nothing here redraws the panel. Without a default
  // city the button does nothing.
  if (auto city = CalWeather::sharedCalWeather()->defaultCityInfo()) {
    city->StartGetWeatherData(std::nullopt);
  }
}

void KWWeatherViewController::backAction(const ObjectPtr& sender) {
  // On a tablet the back button stays visible but has no effect.
  if (Utility::isiPad()) return;
  BaseModalViewController::backAction(sender);
}

std::optional<UIColor> KWWeatherViewController::statusBarBackgroundColor() const {
  return weatherScreenColor();
}

bool KWWeatherViewController::isHandleCustomTopView() {
  // True only for a phone on system 7 or later whose screen is presented by another controller and
  // is not inside a navigation controller.
  if (!Utility::IOSVersion70Late() || navigationController() || Utility::isiPad()) return false;
  return presentingViewController() != nullptr;
}

void KWWeatherViewController::handleCustomTopViewAtViewDidLoad() {
  if (navView) resetView(navView, 20, 0);
}

void KWWeatherViewController::updateStatusBarFinished() {
  // The background follows the status bar, so no coloured area is left behind when the bar is
  // hidden.
  if (isHideStatusBar()) {
    hideStatusBarBackgroundView();
  } else {
    showStatusBarBackgroundView();
  }
}

}  // namespace qimu
