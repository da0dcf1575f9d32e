#pragma once
// The list cells bound to the two native-ad networks' objects (no screen shows them; the
// topic lists use KWAdNCBaseCell): KWAdsBaseCell, the shared row with its stars, title,
// description, picture and download button, its 45 s rotation timer and its layout;
// KWAdsCell, bound to a first-network object; KWGdtAdsCell, bound to a second-network object
// whose ads it rotates. Each answers a row height of 70. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_nc_view.h"
#include "ads/gdt_native_ad_extended.h"
#include "ads/im_native_extended.h"
#include "kit/kw_table_view_cell.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class KWAdsBaseCell : public KWTableViewCell {
 public:
  explicit KWAdsBaseCell(std::string reuseIdentifier = "");
  ~KWAdsBaseCell() override;
  std::string className() const override { return "KWAdsBaseCell"; }

  static double CellHeight() { return 70; }

  // Registers for the networks' load notification and makes the ad (once, after creation).
  void setUp();

  virtual void nativeAdLoadFinished(const Notification&) {}
  virtual void createAd() {}
  virtual void startAd(const std::shared_ptr<UIViewController>&) {}
  virtual void stop() {}
  virtual void loopHandle(Timer&) {}
  virtual void downloadAction() {}
  virtual bool isReady() const { return false; }
  virtual void willShow();
  void updateBackground() override;

  void startLoop();
  void endLoop();
  bool isLoopTimer() const { return loopTimer_ != nullptr; }
  // Fills the five stars for a rating of 0 to 5 (halves shown as half stars).
  void prepareStarRating(double rating);

  bool enableImage() const { return enableImage_; }
  void setEnableImage(bool enable) { enableImage_ = enable; }
  const std::shared_ptr<UILabel>& title() const { return title_; }
  const std::shared_ptr<UILabel>& desc() const { return desc_; }
  const std::shared_ptr<UIImageView>& imgView() const { return imgView_; }
  const std::optional<std::string>& imgUrlStr() const { return imgUrlStr_; }
  const std::shared_ptr<UIImageView>& star(int i) const { return stars_[static_cast<size_t>(i)]; }

 protected:
  void loadPicture(const std::string& address, const std::shared_ptr<UIImageView>& into);

  bool addNotifcation_ = false;
  ObserverToken loadToken_;
  std::shared_ptr<UIImageView> stars_[5];
  std::shared_ptr<UILabel> title_;
  std::shared_ptr<UIButton> download_;
  std::shared_ptr<UILabel> desc_;
  std::shared_ptr<UIImageView> imgView_;
  std::optional<std::string> imgUrlStr_;
  std::shared_ptr<AdContentView> containView_;
  std::shared_ptr<Timer> loopTimer_;
  bool enableImage_ = false;
  uint64_t pictureToken_ = 0;
};

class KWAdsCell : public KWAdsBaseCell {
 public:
  using KWAdsBaseCell::KWAdsBaseCell;
  std::string className() const override { return "KWAdsCell"; }

  void createAd() override;
  void startAd(const std::shared_ptr<UIViewController>& controller) override;
  void stop() override;
  void nativeAdLoadFinished(const Notification& notification) override;
  void downloadAction() override;
  void willShow() override;
  bool isReady() const override { return nativeAd_ && nativeAd_->isReady(); }
  const std::shared_ptr<IMNativeExtended>& nativeAd() const { return nativeAd_; }

 private:
  std::shared_ptr<IMNativeExtended> nativeAd_;
};

class KWGdtAdsCell : public KWAdsBaseCell {
 public:
  using KWAdsBaseCell::KWAdsBaseCell;
  std::string className() const override { return "KWGdtAdsCell"; }

  void createAd() override;
  void startAd(const std::shared_ptr<UIViewController>& controller) override;
  void stop() override;
  void nativeAdLoadFinished(const Notification& notification) override;
  void loopHandle(Timer& timer) override;
  void downloadAction() override;
  void willShow() override;
  bool isReady() const override { return nativeAd_ && nativeData_; }
  const std::shared_ptr<GDTNativeAdExtended>& nativeAd() const { return nativeAd_; }
  const GDTNativeAdDataPtr& nativeData() const { return nativeData_; }

 private:
  void showNext();

  GDTNativeAdDataPtr nativeData_;
  std::shared_ptr<GDTNativeAdExtended> nativeAd_;
};

}  // namespace qimu
