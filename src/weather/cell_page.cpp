/*
 * Builds forecast pages out of equal day columns and fills them from a city's forecast. Both page
 * kinds share the layout and the filling code; they differ in the number of columns and in
 * firstDayIndex, which maps a page to its first forecast day. Filling reads the day flag and the
 * temperature unit once per call, so all columns of a page agree.
 */
#include "weather/cell_page.h"

#include "platform/ui/interface_files.h"
#include "weather/u_city_info.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"

namespace qimu {

namespace {

std::shared_ptr<UILabel> dayColumnLabel(double x, double y, double height, double size) {
  auto label = std::make_shared<UILabel>(CGRectMake(x, y, CellPage::kColumnWidth, height));
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextColor(UIColor::whiteColor());
  label->setFont(UIFont::systemFontOfSize(size));
  label->setTextAlignment(NSTextAlignment::Center);
  // Zero lifts the line limit, so a long wind text can wrap within its 34-point-high label.
  label->setNumberOfLines(0);
  return label;
}

std::vector<ObjectPtr> buildCellPage() { return {CellPage::initWithColumns(3)}; }
std::vector<ObjectPtr> buildCellPageIPad() { return {CellPage_iPad::initPage()}; }

}  // namespace

std::vector<ObjectPtr> CellPage::interfaceFileObjects() {
  return buildCellPage();
}
std::vector<ObjectPtr> CellPage_iPad::interfaceFileObjects() {
  return buildCellPageIPad();
}

std::shared_ptr<CellPage> CellPage::initWithColumns(size_t count) {
  auto page = std::make_shared<CellPage>();
  page->buildColumns(count);
  return page;
}

std::shared_ptr<CellPage_iPad> CellPage_iPad::initPage() {
  auto page = std::make_shared<CellPage_iPad>();
  page->buildColumns(6);
  return page;
}

void CellPage::buildColumns(size_t count) {
  // The width follows the count: 3 columns make 318 points, 6 make 636.
  setFrame(CGRectMake(0, 0, kColumnWidth * static_cast<double>(count), kPageHeight));
  setBackgroundColor(UIColor::clearColor());
  columns.clear();
  for (size_t i = 0; i < count; ++i) {
    const double x = kColumnWidth * static_cast<double>(i);
    DayColumn column;
    column.mDay = dayColumnLabel(x, 4, 18, 13);
    // The 40-point icon is centred in the 106-point column: (106 - 40) / 2 = 33.
    column.mIcon = std::make_shared<UIImageView>(CGRectMake(x + 33, 24, 40, 40));
    column.mIcon->setContentMode(UIViewContentMode::ScaleAspectFit);
    column.mWeather = dayColumnLabel(x, 66, 18, 13);
    column.mFeng = dayColumnLabel(x, 86, 34, 11);
    column.mH = dayColumnLabel(x, 122, 20, 15);
    column.mL = dayColumnLabel(x, 144, 20, 15);
    for (const UIViewPtr& view : std::initializer_list<UIViewPtr>{
             column.mDay, column.mIcon, column.mWeather, column.mFeng, column.mH, column.mL}) {
      addSubview(view);
    }
    columns.push_back(std::move(column));
  }
}

// Empties the labels and icons but keeps the views, so the page can be filled again without
// rebuilding.
void CellPage::reSet() {
  for (const DayColumn& column : columns) {
    for (const auto& label : {column.mDay, column.mWeather, column.mFeng, column.mH, column.mL}) {
      label->setText(std::nullopt);
    }
    column.mIcon->setImage(std::nullopt);
  }
}

// The city's offset shifts both pages alike: with an offset of 1, page 0 shows days 1 to 3 and
// page 1 days 4 to 6. Any index other than 0 gets the same shift of 3.
int CellPage::firstDayIndex(const UCityInfo& city) const {
  return city.justtingSetOff() + (index() != 0 ? 3 : 0);
}

// Six columns already cover both phone pages, so the page index adds nothing.
int CellPage_iPad::firstDayIndex(const UCityInfo& city) const { return city.justtingSetOff(); }

void CellPage::updateWeatherInfo(const std::shared_ptr<UCityInfo>& city) {
  if (!city) {
    reSet();
    return;
  }
  const bool day = WDUtility::getChinaDay();
  const bool celsius = WDSetting::getTempUnitFlag();
  const int first = firstDayIndex(*city);
  for (size_t n = 0; n < columns.size(); ++n) {
    const DayColumn& column = columns[n];
    const unsigned i = static_cast<unsigned>(first + static_cast<int>(n));
    column.mDay->setText(city->weatherDateOfIndex(i));
    // Icon and weather text follow the current half of the day; the two temperatures below do not,
    // and always show the AM value above the PM one.
    column.mIcon->setImage(WDUtility::ImageOfWeatherState(
        day ? city->weatherAMStateOfIndex(i) : city->weatherPMStateOfIndex(i), !day));
    column.mWeather->setText(city->weatherStateOfIndex(i, day));
    column.mFeng->setText(city->weatherWindOfIndex(i));
    column.mH->setText(city->weatherAMTempStringOfIndex(i, celsius));
    column.mL->setText(city->weatherPMTempStringOfIndex(i, celsius));
  }
}

}  // namespace qimu
