#pragma once
// CellPage: one page of the weather panel's forecast: three day columns (CellPage_iPad: six),
// each with the date, the icon, the weather, the wind and the two temperatures. Page 0 starts
// at today's day of the forecast, page 1 three days later. Interface files "CellPage" and
// "CellPage_iPad". Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/kw_custom_scroll_view.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class UCityInfo;

class CellPage : public KWScrollPageView {
 public:
  // The outlets of one day column: mDayN, mWeatherN, mFengN, mHN, mLN and mIconN.
  struct DayColumn {
    std::shared_ptr<UILabel> mDay;
    std::shared_ptr<UILabel> mWeather;
    std::shared_ptr<UILabel> mFeng;
    std::shared_ptr<UILabel> mH;
    std::shared_ptr<UILabel> mL;
    std::shared_ptr<UIImageView> mIcon;
  };
  inline static constexpr char kInterfaceFile[] = "CellPage";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr double kColumnWidth = 106;
  static constexpr double kPageHeight = 170;

  // A page of `columns` day columns, side by side.
  static std::shared_ptr<CellPage> initWithColumns(size_t columns);
  CellPage() = default;
  std::string className() const override { return "CellPage"; }

  // Clears every text and icon.
  void reSet();
  // Fills the columns with the city's days; no city clears them.
  void updateWeatherInfo(const std::shared_ptr<UCityInfo>& city);

  std::vector<DayColumn> columns;

 protected:
  // The forecast index of the first column.
  virtual int firstDayIndex(const UCityInfo& city) const;
  void buildColumns(size_t count);
};

// Six columns on one page, from today on, whatever the page's index.
class CellPage_iPad : public CellPage {
 public:
  inline static constexpr char kInterfaceFile[] = "CellPage_iPad";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static std::shared_ptr<CellPage_iPad> initPage();
  std::string className() const override { return "CellPage_iPad"; }

 protected:
  int firstDayIndex(const UCityInfo& city) const override;
};

}  // namespace qimu
