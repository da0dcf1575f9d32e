#pragma once
// What the topic lists use of the native-ad rows the ads library draws: `AdNull`, the
// placeholder a list's displayed data holds where a row shows a native ad of the ad centre,
// and NativeAdRowServices, the face of that row (`KWAdNCBaseCell`, a table cell the ads library
// registers by class name). Without the ads library no row can be made and the lists show no
// ad rows.
//
// Main thread.
#include <memory>

#include "platform/foundation/object.h"
#include "platform/services/mg_native_ads.h"
#include "platform/ui/geometry.h"

namespace qimu {

class UITableViewCell;

class AdNull : public Object {
 public:
  std::string className() const override { return "AdNull"; }
  // `+AdNULL:`: a placeholder for the ad row of that number.
  static std::shared_ptr<AdNull> AdNULL(long index);

  long index() const { return index_; }
  void setIndex(long index) { index_ = index; }
  // Nothing fills these two.
  ObjectPtr others() const { return others_; }
  void setOthers(ObjectPtr others) { others_ = std::move(others); }
  ObjectPtr otherObject() const { return otherObject_; }
  void setOtherObject(ObjectPtr object) { otherObject_ = std::move(object); }

 private:
  long index_ = 0;
  ObjectPtr others_;
  ObjectPtr otherObject_;
};

class NativeAdRowServices {
 public:
  // The class name the row is registered under; also its reuse identifier.
  static constexpr const char* kClassName = "KWAdNCBaseCell";

  virtual ~NativeAdRowServices() = default;

  // `+CellHeight`: the row's height.
  static double CellHeight() { return 70; }
  // A new row (`initLoadNativeView:info:withIndexPath:`), or null while no library registers
  // the row's class.
  static std::shared_ptr<UITableViewCell> makeRow(const CGRect& frame, const MGNativeAdItemPtr& info,
                                                  long index);
  // The row of a cell, or null when the cell is no native-ad row.
  static NativeAdRowServices* rowOf(const std::shared_ptr<UITableViewCell>& cell);

  // Lays the row out in `frame` and takes `info`, or (without one) the ad centre's item for
  // ad number `index` (the next in rotation when negative).
  virtual void initLoadNativeView(const CGRect& frame, const MGNativeAdItemPtr& info,
                                  long index) = 0;
  virtual void setDataInfo(const MGNativeAdItemPtr& item) = 0;
  virtual MGNativeAdItemPtr dataInfo() const = 0;
  // Lays the row out for its current frame and fills it from its item.
  virtual void willShow() = 0;
  // An item is set.
  virtual bool isReady() const = 0;
};

}  // namespace qimu
