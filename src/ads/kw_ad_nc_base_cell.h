#pragma once
// KWAdNCBaseCell: the 70-point native-ad row the topic lists show where their data holds an
// `AdNull`: one native-ad item of the ad centre with its title, description, optionally a
// picture, and a small "推广" label tinted by the item's source. A tap anywhere on the row
// opens the ad's link and reports the click. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_nc_view.h"
#include "engine/app/native_ad_row_services.h"
#include "kit/kw_table_view_cell.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class KWAdNCBaseCell : public KWTableViewCell, public NativeAdRowServices {
 public:
  KWAdNCBaseCell();
  ~KWAdNCBaseCell() override;
  std::string className() const override { return "KWAdNCBaseCell"; }

  void initLoadNativeView(const CGRect& frame, const MGNativeAdItemPtr& info, long index) override;
  void setDataInfo(const MGNativeAdItemPtr& item) override { dataInfo_ = item; }
  MGNativeAdItemPtr dataInfo() const override { return dataInfo_; }
  void willShow() override;
  bool isReady() const override { return dataInfo_ != nullptr; }
  void updateBackground() override;
  void clickAction(const ObjectPtr& sender);
  static UIColor adSourceBackgroundColorFor(const std::optional<std::string>& source);
  // Nothing: the list reloads its table on the centre's notification instead.
  void nativeAdLoadFinished(const Notification&) {}

  void setFrame(const CGRect& frame) override;

  bool enableImage() const { return enableImage_; }
  void setEnableImage(bool enable) { enableImage_ = enable; }
  const std::shared_ptr<AdNCView>& adContainView() const { return adContainView_; }
  const std::shared_ptr<UILabel>& title() const { return title_; }
  const std::shared_ptr<UILabel>& desc() const { return desc_; }
  const std::shared_ptr<UIImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<UIButton>& downloadBtn() const { return downloadBtn_; }
  const std::shared_ptr<UILabel>& adsource() const { return adsource_; }

 private:
  void observeLoads();
  void initLayOut(const CGRect& frame);
  void loadPicture(const std::string& url);
  void cancelPicture();

  bool addNotifcation_ = false;
  ObserverToken loadToken_;
  std::shared_ptr<AdNCView> adContainView_;
  std::shared_ptr<UILabel> title_;
  std::shared_ptr<UILabel> desc_;
  std::shared_ptr<UIImageView> iconImageView_;
  std::shared_ptr<UIButton> downloadBtn_;
  std::shared_ptr<UILabel> adsource_;
  MGNativeAdItemPtr dataInfo_;
  bool enableImage_ = false;
  uint64_t pictureToken_ = 0;
  bool layingOut_ = false;
};

}  // namespace qimu
