/*
 * Builds the weather panel and fills it from the default city. The factories lay out the subviews
 * and then register for the weather notification, which stores the default city and runs
 * updateData to set the texts and reload the scroll view. layoutSubviews makes the panel the
 * scroll view's delegate and queues a further updateData. Through the delegate calls the panel
 * supplies the page count and the pages, and gives each page the stored city before it is shown.
 * The tablet class reuses the panel and loads its own cells in newPage.
 */
#include "weather/weather_view.h"

#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "weather/cal_weather.h"
#include "weather/cell_page.h"
#include "weather/u_city_info.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"
#include "weather/weather_hosts.h"

namespace qimu {

namespace {

// Names the queued update, so that a new layout pass can replace it.
constexpr char kUpdateDataSelector[] = "updateData";

std::shared_ptr<UILabel> panelLabel(const CGRect& frame, double size, bool bold = false) {
  auto label = std::make_shared<UILabel>(frame);
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextColor(UIColor::whiteColor());
  label->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
  return label;
}

std::vector<ObjectPtr> buildWeatherView() {
  return {WeatherView::initWithFrame(CGRectMake(0, 0, WeatherView::kPanelWidth, 416))};
}

std::vector<ObjectPtr> buildWeatherViewIPad() {
  return {WeatherView_iPad::initWithFrame(CGRectMake(0, 0, 640, 436))};
}

}  // namespace

std::vector<ObjectPtr> WeatherView::interfaceFileObjects() {
  return buildWeatherView();
}
std::vector<ObjectPtr> WeatherView_iPad::interfaceFileObjects() {
  return buildWeatherViewIPad();
}

// The order matters: updateData writes to the labels without testing them, so they must exist
// before a notification can arrive. Both steps use shared_from_this and therefore need the view to
// be owned by a shared_ptr already.
std::shared_ptr<WeatherView> WeatherView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<WeatherView>();
  view->buildPanel(frame);
  view->startObserving();
  return view;
}

std::shared_ptr<WeatherView_iPad> WeatherView_iPad::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<WeatherView_iPad>();
  view->buildPanel(frame);
  view->startObserving();
  return view;
}

void WeatherView::buildPanel(const CGRect& frame) {
  setFrame(frame);
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  setBackgroundColor(UIColor::colorWithRed(114 / 255.0, 185 / 255.0, 227 / 255.0, 1));
  // The frames are worked out once from this width, and layoutSubviews does not move them. At 320
  // points the city name spans 12 to 160 and the current temperature 160 to 308, which leaves a
  // margin of 12 on both sides.
  const double width = frame.size.width;
  mCity = panelLabel(CGRectMake(12, 10, width / 2 - 12, 30), 22, true);
  mTemptureNow = panelLabel(CGRectMake(width / 2, 4, width / 2 - 12, 44), 36, true);
  mTemptureNow->setTextAlignment(NSTextAlignment::Right);
  mToday = panelLabel(CGRectMake(12, 48, width - 24, 20), 14);
  mIcon = std::make_shared<UIImageView>(CGRectMake(12, 74, 50, 50));
  mWeather = panelLabel(CGRectMake(72, 74, width - 84, 20), 15);
  mShidu = panelLabel(CGRectMake(72, 96, width - 84, 20), 14);
  mWind = panelLabel(CGRectMake(72, 118, width - 84, 20), 14);
  mTemptureToday = panelLabel(CGRectMake(12, 126, 50, 16), 12);
  mLastupdate = panelLabel(CGRectMake(12, 144, width - 24, 18), 12);
  mLabelNongli = panelLabel(CGRectMake(12, 162, width / 2 - 12, 1), 12);
  mLabelLifeInfo = panelLabel(CGRectMake(width / 2, 162, width / 2 - 12, 1), 12);
  // From here down positions depend on the page height: the page control sits 4 points below the
  // pages, and the button 4 points below the 16-point control. A change to kPageHeight moves both.
  mCSView = std::make_shared<KWCustomScrollView>(
      CGRectMake(0, 168, width, CellPage::kPageHeight));
  mPageControl = std::make_shared<NLPageControl>(
      CGRectMake(0, 168 + CellPage::kPageHeight + 4, width, 16));
  mAppButton = UIButton::buttonWithType(UIButtonType::Custom);
  mAppButton->setFrame(CGRectMake(width - 44, 168 + CellPage::kPageHeight + 24, 32, 32));
  mAppButton->setImage(imageNamed("kw_logo.png"), UIControlStateNormal);
  // The panel owns the button and the button owns its action, so a strong capture would form a
  // cycle and the panel would never be released.
  std::weak_ptr<WeatherView> weak = std::static_pointer_cast<WeatherView>(shared_from_this());
  mAppButton->addTarget(TargetAction(weak, "weatherApp:",
                                     [weak](const ObjectPtr& sender) {
                                       if (auto self = weak.lock()) self->weatherApp(sender);
                                     }),
                        UIControlEventTouchUpInside);
  // Later subviews lie above earlier ones, so the button is on top.
  for (const UIViewPtr& view : std::initializer_list<UIViewPtr>{
           mCity, mTemptureNow, mToday, mIcon, mWeather, mShidu, mWind, mTemptureToday,
           mLastupdate, mLabelNongli, mLabelLifeInfo, mCSView, mPageControl, mAppButton}) {
    addSubview(view);
  }
}

void WeatherView::startObserving() {
  // A second registration would run every update twice.
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<WeatherView> weak = std::static_pointer_cast<WeatherView>(shared_from_this());
  NotificationCenter::defaultCenter().addObserver(
      this, kUpdateWeatherDataNotification, nullptr, [weak](const Notification& notification) {
        if (auto self = weak.lock()) self->updateDefaultCityWeatherInfo(notification.object);
      });
}

WeatherView::~WeatherView() {
  // The run loop and the notification centre know the panel by its address, so its entries must
  // not outlast it.
  RunLoop::main().cancelPerforms(this);
  NotificationCenter::defaultCenter().removeObserver(this);
}

// Returns its own shared reference, so the city stays alive for the caller even if setMCityInfo
// replaces it meanwhile.
std::shared_ptr<UCityInfo> WeatherView::mCityInfo() const {
  std::lock_guard lock(cityLock_);
  return city_;
}

void WeatherView::setMCityInfo(std::shared_ptr<UCityInfo> city) {
  std::lock_guard lock(cityLock_);
  city_ = std::move(city);
}

void WeatherView::updateDefaultCityWeatherInfo(const Value& /*sender*/) {
  // The city must be stored first, because updateData and the pages read it back through
  // mCityInfo. A missing default city is stored as null too.
  setMCityInfo(CalWeather::sharedCalWeather()->defaultCityInfo());
  updateData();
}

void WeatherView::updateData() {
  // One reference serves the whole update, so all the labels describe the same city even if
  // another is stored meanwhile.
  auto city = mCityInfo();
  // Without a city the earlier texts stay and the pages are not reloaded.
  if (!city) return;
  const bool day = WDUtility::getChinaDay();
  // Index of today's entry in the city's forecast, used for the date, state and wind below.
  const unsigned today = static_cast<unsigned>(city->justtingSetOff());
  mCity->setText(city->mCityName);
  mTemptureNow->setText(city->weatherSKTemp(WDSetting::getTempUnitFlag()));
  mToday->setText(city->weatherDateOfIndex(today) + " 农历" + city->weatherNongliOfIndex(today));
  mWeather->setText(city->weatherSKStateOfIndex(today, day));
  mShidu->setText("湿度" + city->weatherSKShiDu());
  mLastupdate->setText(city->weatherDataReleaseDate());
  mWind->setText(city->weatherWindOfIndex(today));
  // The pages take their data from the stored city only when they are about to show, so a changed
  // city needs a reload to reach them.
  mCSView->reloadData();
}

void WeatherView::layoutSubviews() {
  UIView::layoutSubviews();
  // Layout can also reach a panel made by the plain constructor, which has no subviews yet.
  if (!mCSView || !mPageControl) return;
  mCSView->setMDelegate(std::static_pointer_cast<WeatherView>(shared_from_this()));
  mCSView->setBackgroundColor(UIColor::clearColor());
  // Read again at each layout pass, so the dots follow a changed page count.
  mPageControl->setNumberOfPages(static_cast<long>(pages()));
  mPageControl->setBackgroundColor(UIColor::clearColor());
  mPageControl->setMCurrentRoundColor(UIColor::colorWithRed(1, 0.5, 0, 1));
  mPageControl->setRoundColor(UIColor::colorWithWhite(0.6, 1));
  std::weak_ptr<WeatherView> weak = std::static_pointer_cast<WeatherView>(shared_from_this());
  RunLoop& loop = RunLoop::main();
  // Cancelling first leaves one queued update, however many layout passes come in a row. The delay
  // of 0 puts it off to the run loop, after the current layout has finished.
  loop.cancelPerforms(this, kUpdateDataSelector);
  loop.performAfter(0, this, kUpdateDataSelector, [weak] {
    if (auto self = weak.lock()) self->updateData();
  });
}

std::optional<unsigned long> WeatherView::pageCountsAtKWScrollView(KWCustomScrollView&) {
  return pages();
}

// Answers null when the interface file's object is not a CellPage.
std::shared_ptr<KWScrollPageView> WeatherView::newPage() const {
  return std::dynamic_pointer_cast<CellPage>(WDUtility::loadNib(CellPage::kInterfaceFile));
}

// The cast to the base class is enough, since the caller needs only a KWScrollPageView.
std::shared_ptr<KWScrollPageView> WeatherView_iPad::newPage() const {
  return std::dynamic_pointer_cast<CellPage>(WDUtility::loadNib(CellPage_iPad::kInterfaceFile));
}

std::shared_ptr<KWScrollPageView> WeatherView::pageViewForKWScrollView(KWCustomScrollView&) {
  return newPage();
}

void WeatherView::KWScrollViewWillShowPage(KWCustomScrollView&, KWScrollPageView& page,
                                           unsigned long index) {
  // The index is set before the data, so the page knows its place when updateWeatherInfo runs. A
  // page that is not a CellPage gets the index only, and the city passed on may be null.
  page.setIndex(static_cast<long>(index));
  if (auto* cells = dynamic_cast<CellPage*>(&page)) {
    cells->reSet();
    cells->updateWeatherInfo(mCityInfo());
  }
}

void WeatherView::KWScrollViewDidShowPageForIndex(KWCustomScrollView&, unsigned long index) {
  // Moves the dot to the page the scroll view reports as shown.
  mPageControl->setCurrentPage(static_cast<long>(index));
}

void WeatherView::weatherApp(const ObjectPtr& /*sender*/) {
  // The identifier is looked up at each tap; with the defaults a phone opens the path
  // "/app/id1000000003". When the text does not parse as a URL the tap does nothing.
  auto page = URL::parse("https://" + AppUtils::storeHost() + "/app/id" +
                         weather_hosts::weatherAppStoreIdentifier());
  if (page) UIApplication::sharedApplication()->openURL(*page);
}

}  // namespace qimu
