/*
 * Implements list rows that are each bound to a network's ad object and refresh when a load
 * notification names that object. setUp registers for the notification and makes the ad object,
 * startAd starts its updates and stop ends them. The base holds the views, the picture download,
 * the repeating timer and the layout; a subclass sets the texts and imgUrlStr_ and then calls the
 * base willShow to place them. KWAdsCell shows the single record of its object, whereas
 * KWGdtAdsCell steps through several ads, the current one being nativeData_.
 */
#include "ads/kw_ads_base_cell.h"

#include <cmath>

#include "ads/ad_center.h"
#include "ads/ad_text.h"
#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/image_downloader.h"
#include "platform/net/url.h"
#include "platform/ui/ui_font.h"

namespace qimu {
namespace {

constexpr double kAdsLoopSeconds = 45;

}  // namespace

// ---- KWAdsBaseCell ----

KWAdsBaseCell::KWAdsBaseCell(std::string reuseIdentifier)
    : KWTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The row's views, as its interface file lays them out.
  const double w = 320;
  // The width of 320 is only a starting value: willShow sets the title and description frames from
  // the cell's real size.
  containView_ = std::make_shared<AdContentView>(CGRectMake(0, 0, w, 70));
  containView_->setBackgroundColor(UIColor::clearColor());
  title_ = std::make_shared<UILabel>(CGRectMake(8, 4, w - 28, 24));
  title_->setFont(UIFont::boldSystemFontOfSize(15));
  desc_ = std::make_shared<UILabel>(CGRectMake(8, 20, w - 28, 48));
  desc_->setFont(UIFont::systemFontOfSize(13));
  desc_->setNumberOfLines(0);
  imgView_ = std::make_shared<UIImageView>(CGRectMake(8, 12.5, 45, 45));
  download_ = std::make_shared<UIButton>(CGRectMake(0, 0, w, 70));
  containView_->addSubview(download_);
  containView_->addSubview(imgView_);
  containView_->addSubview(title_);
  containView_->addSubview(desc_);
  for (int i = 0; i < 5; ++i) {
    stars_[i] = std::make_shared<UIImageView>(CGRectMake(56 + 16.0 * i, 52, 16, 16));
    containView_->addSubview(stars_[i]);
  }
  contentView()->addSubview(containView_);
}

KWAdsBaseCell::~KWAdsBaseCell() {
  if (addNotifcation_) NotificationCenter::defaultCenter().removeObserver(loadToken_);
  // The timer refers to the cell only weakly, so the cell can be destroyed while it still repeats;
  // it has to be stopped here.
  endLoop();
  if (pictureToken_) ImageDownloader::sharedDownloader().cancel(pictureToken_);
}

// A shared_ptr must own the cell by now, as both handlers take a weak pointer from it; the
// constructor could do neither that nor reach a subclass's createAd. Calling again adds no second
// observer or tap handler, but does run createAd again.
void KWAdsBaseCell::setUp() {
  if (!addNotifcation_) {
    std::weak_ptr<KWAdsBaseCell> weak = std::static_pointer_cast<KWAdsBaseCell>(shared_from_this());
    loadToken_ = NotificationCenter::defaultCenter().addObserver(
        kAdGetNativeAdsLoadFinished, nullptr, [weak](const Notification& notification) {
          if (auto self = weak.lock()) self->nativeAdLoadFinished(notification);
        });
    addNotifcation_ = true;
    std::weak_ptr<KWAdsBaseCell> tap = weak;
    download_->addTarget(TargetAction(tap, "downloadAction",
                                      [tap](const ObjectPtr&) {
                                        if (auto self = tap.lock()) self->downloadAction();
                                      }),
                         UIControlEventTouchUpInside);
  }
  createAd();
}

void KWAdsBaseCell::startLoop() {
  if (loopTimer_) return;
  std::weak_ptr<KWAdsBaseCell> weak = std::static_pointer_cast<KWAdsBaseCell>(shared_from_this());
  loopTimer_ = Timer::scheduled(kAdsLoopSeconds, true, [weak](Timer& timer) {
    if (auto self = weak.lock()) self->loopHandle(timer);
  });
  // Runs loopHandle at once, so the first ad does not wait 45 s for the first tick.
  loopTimer_->fire();
}

void KWAdsBaseCell::endLoop() {
  if (!loopTimer_) return;
  loopTimer_->invalidate();
  // isLoopTimer and startLoop judge by this pointer whether a loop runs; an invalidated timer left
  // here would block the next start.
  loopTimer_.reset();
}

void KWAdsBaseCell::willShow() {
  const double w = frame().size.width;
  const double h = frame().size.height;
  // Both conditions are needed, so a subclass has to settle imgUrlStr_ before it calls this.
  if (enableImage_ && imgUrlStr_) {
    imgView_->setHidden(false);
    title_->setFrame(CGRectMake(56, 4, w - 76, 24));
    desc_->setFrame(CGRectMake(56, 20, w - 76, h - 22));
  } else {
    imgView_->setHidden(true);
    title_->setFrame(CGRectMake(8, 4, w - 28, 24));
    desc_->setFrame(CGRectMake(8, 20, w - 28, h - 22));
  }
}

void KWAdsBaseCell::updateBackground() { containView_->setNeedsDisplay(); }

void KWAdsBaseCell::prepareStarRating(double rating) {
  for (int i = 0; i < 5; ++i) {
    // The part of the rating left for star i decides its picture. A rating of 3.5 leaves 3.5, 2.5
    // and 1.5 for three full stars, 0.5 for a half and -0.5 for an empty one; 3.4 leaves 0.4 for
    // the fourth, which stays empty.
    const double left = rating - i;
    if (left >= 1) {
      stars_[i]->setImage(imageNamed("kw_gold.png"));
    } else if (left >= 0.5) {
      stars_[i]->setImage(imageNamed("kw_gold-half.png"));
    } else {
      stars_[i]->setImage(std::nullopt);
    }
  }
}

void KWAdsBaseCell::loadPicture(const std::string& address,
                                const std::shared_ptr<UIImageView>& into) {
  // The cell tracks one download at a time; the old one is cancelled so that it cannot deliver
  // after the new one.
  if (pictureToken_) ImageDownloader::sharedDownloader().cancel(pictureToken_);
  pictureToken_ = 0;
  const std::optional<URL> url = URL::parse(address);
  if (!url) return;
  std::weak_ptr<UIImageView> view = into;
  pictureToken_ = ImageDownloader::sharedDownloader().loadImage(
      *url, [view](const std::optional<UIImage>& image, const std::optional<Error>&) {
        if (auto target = view.lock(); target && image) target->setImage(image);
      });
}

// ---- KWAdsCell ----

void KWAdsCell::createAd() {
  nativeAd_ = AdCenter::defaultCenter()->getNativeAdsForType(0);
  // Pictures are switched off whenever the ad is made, so setEnableImage has to come after setUp
  // to have an effect.
  enableImage_ = false;
}

void KWAdsCell::startAd(const std::shared_ptr<UIViewController>&) {
  if (!nativeAd_) createAd();
  if (nativeAd_) nativeAd_->startAdsUpdate();
}

void KWAdsCell::stop() {
  if (!nativeAd_) return;
  nativeAd_->stopAdsUpdate();
  nativeAd_->setDelegate({});
}

void KWAdsCell::nativeAdLoadFinished(const Notification& notification) {
  // The observer is registered for any sender, so loads of other ad objects arrive here too and
  // are told apart by identity.
  if (!nativeAd_ || notification.object.object() != nativeAd_) return;
  updateBackground();
  if (nativeAd_->atView()) nativeAd_->detachFromView();
  willShow();
  nativeAd_->attachToView(sharedView());
}

void KWAdsCell::downloadAction() {
  if (nativeAd_) nativeAd_->handleClick(Dictionary());
}

void KWAdsCell::willShow() {
  std::shared_ptr<const NativeAdMetadata> metadata = nativeAd_ ? nativeAd_->metadata() : nullptr;
  bool pictureLoaded = false;
  if (metadata) {
    title_->setText(metadata->title);
    desc_->setText(metadata->desc);
    // A picture is wanted when enabled, or when there is no description to show in its place.
    if (metadata->img_url && (!metadata->desc || enableImage_)) {
      loadPicture(*metadata->img_url, imageView());
      imgUrlStr_ = metadata->img_url;
      pictureLoaded = true;
    }
  }
  // The base layout looks at enableImage_, so the flag is lent to it for one call. With pictures
  // off, a record that has a picture but no description is still laid out with the text at 56, and
  // the caller's setting returns afterwards. It also keeps an imgUrlStr_ left by an earlier record
  // from reserving room.
  const bool enable = enableImage_;
  enableImage_ = pictureLoaded;
  KWAdsBaseCell::willShow();
  enableImage_ = enable;
}

// ---- KWGdtAdsCell ----

void KWGdtAdsCell::createAd() {
  imgView_->setClipsToBounds(true);
  imgView_->layer()->setCornerRadius(12);
  imgView_->layer()->setBorderWidth(1);
  imgView_->layer()->setBorderColor(Settings::defaultSetting()->borderColor());
  enableImage_ = false;
  if (!nativeAd_) {
    // The cast gives null when the centre's object is of another type; startAd then returns
    // without starting anything.
    nativeAd_ = std::dynamic_pointer_cast<GDTNativeAdExtended>(
        AdCenter::defaultCenter()->getGDTNativeAdsForType(0));
  }
}

void KWGdtAdsCell::startAd(const std::shared_ptr<UIViewController>& controller) {
  if (!nativeAd_) createAd();
  if (!nativeAd_) return;
  nativeAd_->setController(controller);
  nativeAd_->startAdsUpdate();
}

void KWGdtAdsCell::stop() {
  if (!nativeAd_) return;
  nativeAd_->setController({});
  nativeAd_->stopAdsUpdate();
  // Dropping the object makes the next startAd ask the centre again. The loop timer is not ended
  // here; loopHandle returns early while there is no object.
  nativeAd_.reset();
}

void KWGdtAdsCell::nativeAdLoadFinished(const Notification& notification) {
  if (!nativeAd_ || notification.object.object() != nativeAd_) return;
  // The first load only starts the loop, whose immediate tick already moves to an ad and shows it;
  // going on to showNext would step a second time.
  if (!isLoopTimer()) {
    startLoop();
    return;
  }
  showNext();
}

void KWGdtAdsCell::loopHandle(Timer&) {
  if (!nativeAd_ || !nativeAd_->isReady()) return;
  // Stepping comes before willShow so that the ad drawn is also the one attached below and the one
  // a tap reports.
  nativeData_ = nativeAd_->nextNativeAdData(nativeData_);
  willShow();
  if (nativeData_) nativeAd_->attachAd(nativeData_, sharedView());
}

void KWGdtAdsCell::showNext() {
  willShow();
  nativeData_ = nativeAd_->nextNativeAdData(nativeData_);
  if (nativeData_) nativeAd_->attachAd(nativeData_, sharedView());
}

void KWGdtAdsCell::downloadAction() {
  if (nativeAd_ && nativeData_) nativeAd_->clickAd(nativeData_);
}

void KWGdtAdsCell::willShow() {
  if (nativeData_) {
    const Dictionary& properties = nativeData_->properties();
    title_->setText(adText(properties, "title"));
    desc_->setText(adText(properties, "desc"));
    // Overwritten even when the ad has no picture, so that the base layout hides the view instead
    // of relying on the previous ad's address. With no ad at all the old texts stay.
    imgUrlStr_ = adText(properties, "img");
    if (enableImage_ && imgUrlStr_) loadPicture(*imgUrlStr_, imgView_);
  }
  KWAdsBaseCell::willShow();
}

}  // namespace qimu
