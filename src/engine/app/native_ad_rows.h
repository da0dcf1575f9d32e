#pragma once
// Native-ad rows of the lists: the placeholder a list puts into its displayed rows where an ad
// row goes (AdNull), and what a list asks of the ad centre for those rows
// (NativeAdRowServices). The ads library registers "NativeAdRows" with the class registry
// under a factory answering the application context's one object; while none is registered
// the lists find no ad possible and show none.
//
// Main thread.
#include <memory>
#include <string>

#include "platform/foundation/object.h"

namespace qimu {

class UITableViewCell;

// `+[AdNull AdNULL:]`: a placeholder carrying the ad's index among the list's ad rows.
class AdNull : public Object {
 public:
  AdNull() = default;
  explicit AdNull(long index) : index_(index) {}
  static std::shared_ptr<AdNull> AdNULL(long index) { return std::make_shared<AdNull>(index); }
  std::string className() const override { return "AdNull"; }
  long index() const { return index_; }

 private:
  long index_ = 0;
};

// Reuse identifier of an ad row's cell.
inline constexpr char kAdRowCellIdentifier[] = "KWAdNCBaseCell";

class NativeAdRowServices {
 public:
  virtual ~NativeAdRowServices() = default;
  // The registered "NativeAdRows" object; null while no library registers it.
  static std::shared_ptr<NativeAdRowServices> shared();

  // `-[AdCenter nativeAdReady]`: an ad is at hand for a row.
  virtual bool nativeAdReady() = 0;
  // `-[AdCenter isLoadNativeAds]`.
  virtual bool isLoadNativeAds() = 0;
  // `-[AdCenter loadNativeAds]`.
  virtual void loadNativeAds() = 0;
  // `+[KWAdNCBaseCell CellHeight]`.
  virtual double adRowHeight() = 0;
  // `initLoadNativeView:info:withIndexPath:`: a new ad cell of that width and height showing
  // the ad at `index` (the centre takes it modulo the ads it holds).
  virtual std::shared_ptr<UITableViewCell> newAdCell(double width, double height, long index) = 0;
  // `setDataInfo:` with `-[AdCenter getNativeAdForIndex:]`: a reused ad cell shows that ad.
  virtual void showAdInCell(UITableViewCell& cell, long index) = 0;
  // `willShow` of the ad cell.
  virtual void willShow(UITableViewCell& cell) = 0;
};

}  // namespace qimu
