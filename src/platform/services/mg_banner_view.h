#pragma once
// The ad mediation service's banner view. Created with the application key, an ad type and
// a delegate, it asks the ad source for a banner on the main loop right after creation and
// reports the request, its receipt or failure, clicks, the in-ad browser and closing.
// With the ad source off it requests nothing and never shows anything. Main thread.
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class MGBannerView;
struct AdAnswer;

class MGBannerViewDelegate {
 public:
  virtual ~MGBannerViewDelegate() = default;
  virtual void bannerRequestStarted(MGBannerView& banner) { (void)banner; }
  virtual void bannerDidReceiveAd(MGBannerView& banner) = 0;
  virtual void bannerDidFailToReceiveAd(MGBannerView& banner, const Error& error) = 0;
  virtual void bannerClicked(MGBannerView& banner) { (void)banner; }
  virtual void bannerClosed(MGBannerView& banner) { (void)banner; }
};

// The in-ad web browser a click opens.
class MGBrowserDelegate {
 public:
  virtual ~MGBrowserDelegate() = default;
  virtual void browserWillAppear() {}
  virtual void browserDidAppear() {}
  virtual void browserWillClose() {}
  virtual void browserDidClose() {}
  virtual void browserShare() {}
};

class MGAnimationDelegate {
 public:
  virtual ~MGAnimationDelegate() = default;
  virtual void animationBegan() {}
  virtual void animationEnded() {}
};

class MGBannerView : public UIView {
 public:
  static std::shared_ptr<MGBannerView> create(std::string appKey, int adType,
                                              std::weak_ptr<MGBannerViewDelegate> delegate,
                                              bool autoScale);
  MGBannerView(std::string appKey, int adType, std::weak_ptr<MGBannerViewDelegate> delegate,
               bool autoScale);
  ~MGBannerView() override;
  std::string className() const override { return "MGBannerView"; }

  const std::string& appKey() const { return appKey_; }
  int adType() const { return adType_; }
  bool autoScale() const { return autoScale_; }
  int viewPointType() const { return viewPointType_; }
  void setViewPointType(int type) { viewPointType_ = type; }

  std::shared_ptr<MGBannerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MGBannerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setBrowserDelegate(std::weak_ptr<MGBrowserDelegate> d) { browserDelegate_ = std::move(d); }
  void setAnimationDelegate(std::weak_ptr<MGAnimationDelegate> d) {
    animationDelegate_ = std::move(d);
  }

  // A banner was received and shows in this view.
  bool hasAd() const { return hasAd_; }
  // The received banner's item (its "title", "imageUrl", "linkUrl" ...).
  const Dictionary& ad() const { return ad_; }

  // The person taps the banner: the click is reported, the delegate hears it and the in-ad
  // browser opens. Nothing without a banner.
  void click();
  // The person closes the in-ad browser, or shares from it.
  void closeBrowser();
  void shareFromBrowser();
  // The person closes the banner: the delegate hears it and the banner is gone.
  void closeAd();
  // The received banner's text as the view shows it: its title, then its description.
  const std::shared_ptr<UILabel>& adText() const { return adText_; }
  // A tap on a shown banner is its click.
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

 private:
  void request();
  void receive(const AdAnswer& answer);
  void showAdText();

  std::string appKey_;
  int adType_;
  bool autoScale_;
  int viewPointType_ = 0;
  bool hasAd_ = false;
  bool browserOpen_ = false;
  Dictionary ad_;
  std::shared_ptr<UILabel> adText_;
  std::weak_ptr<MGBannerViewDelegate> delegate_;
  std::weak_ptr<MGBrowserDelegate> browserDelegate_;
  std::weak_ptr<MGAnimationDelegate> animationDelegate_;
};

}  // namespace qimu
