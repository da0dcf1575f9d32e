/*
 * Fetches one ad after creation and turns the answer into a label and delegate calls. create()
 * schedules request(), whose answer is passed to the main loop and ends in receive(), which either
 * reports a failure or stores the item and shows its text. From then on hasAd_ gates clicks and
 * closing, while browserOpen_ pairs the browser's opening calls with its closing ones. Delegates
 * are held weakly and looked up when needed, so one that has gone is skipped.
 */
#include "platform/services/mg_banner_view.h"

#include "platform/foundation/run_loop.h"
#include "platform/services/ad_source.h"

namespace qimu {

std::shared_ptr<MGBannerView> MGBannerView::create(std::string appKey, int adType,
                                                   std::weak_ptr<MGBannerViewDelegate> delegate,
                                                   bool autoScale) {
  auto banner = std::make_shared<MGBannerView>(std::move(appKey), adType, std::move(delegate),
                                               autoScale);
  std::weak_ptr<MGBannerView> weak = banner;
  // Put off to the main loop so that the caller has the banner, and can set its other delegates,
  // before the request starts. The weak pointer lets the banner go away in the meantime.
  RunLoop::main().performAfter(0, banner.get(), [weak] {
    if (auto self = weak.lock()) self->request();
  });
  return banner;
}

MGBannerView::MGBannerView(std::string appKey, int adType,
                           std::weak_ptr<MGBannerViewDelegate> delegate, bool autoScale)
    : appKey_(std::move(appKey)), adType_(adType), autoScale_(autoScale),
      delegate_(std::move(delegate)) {}

MGBannerView::~MGBannerView() { AdSources::cancelPending(this); }

void MGBannerView::request() {
  AdRequest request{AdNetwork::MediationBanner, appKey_, std::string(), 1, adType_};
  std::weak_ptr<MGBannerView> weak = std::static_pointer_cast<MGBannerView>(shared_from_this());
  bool requested = AdSources::load(request, this, [weak](const AdAnswer& answer) {
    // A banner answers on the main loop whatever thread the source used.
    dispatchMain([weak, held = std::make_shared<const AdAnswer>(answer)] {
      if (auto self = weak.lock()) self->receive(*held);
    });
  });
  // When load() answers false, the delegate hears nothing from here, neither a start nor a
  // failure.
  if (requested) {
    if (auto d = delegate()) d->bannerRequestStarted(*this);
  }
}

void MGBannerView::receive(const AdAnswer& answer) {
  auto d = delegate();
  const Dictionary* item = nullptr;
  if (answer.items && !answer.items->empty()) item = (*answer.items)[0].dictionary();
  if (answer.errorCode || !item) {
    // The source's own code wins; an answer with no code but no usable first item is reported as
    // -1.
    long code = answer.errorCode ? *answer.errorCode : -1;
    if (d) d->bannerDidFailToReceiveAd(*this, Error::withDescription("MGBannerView", code,
                                                                      "no banner"));
    return;
  }
  ad_ = *item;
  hasAd_ = true;
  showAdText();
  if (auto a = animationDelegate_.lock()) {
    a->animationBegan();
    a->animationEnded();
  }
  if (d) d->bannerDidReceiveAd(*this);
}

void MGBannerView::showAdText() {
  std::string text;
  // Joins the parts that have text: title "A" and desc "B" give "A", a line break, "B"; with no
  // title the result is just "B", without a leading break.
  for (const char* key : {"title", "desc"}) {
    const std::string* part = ad_.get(key).string();
    if (!part || part->empty()) continue;
    if (!text.empty()) text += "\n";
    text += *part;
  }
  if (!adText_) {
    // Made with the first ad and reused after that. In bounds of 320 by 50 the label is 304 by 42,
    // and the flexible size keeps those margins when the banner is resized.
    adText_ = std::make_shared<UILabel>(CGRectInset(bounds(), 8, 4));
    adText_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    adText_->setNumberOfLines(2);
    adText_->setFont(UIFont::systemFontOfSize(13));
    adText_->setTextColor(UIColor::colorWithWhite(0.2, 1));
    setBackgroundColor(UIColor::colorWithWhite(0.94, 1));
    addSubview(adText_);
  }
  adText_->setText(text);
}

void MGBannerView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIView::touchesEnded(touches, event);
  click();
}

void MGBannerView::click() {
  if (!hasAd_) return;
  AdSources::current()->clicked(AdNetwork::MediationBanner, ad_);
  if (auto d = delegate()) d->bannerClicked(*this);
  // A click while the browser is open is still reported above, but does not announce a second
  // opening.
  if (browserOpen_) return;
  browserOpen_ = true;
  if (auto b = browserDelegate_.lock()) {
    b->browserWillAppear();
    b->browserDidAppear();
  }
}

void MGBannerView::closeBrowser() {
  if (!browserOpen_) return;
  browserOpen_ = false;
  if (auto b = browserDelegate_.lock()) {
    b->browserWillClose();
    b->browserDidClose();
  }
}

void MGBannerView::shareFromBrowser() {
  if (!browserOpen_) return;
  if (auto b = browserDelegate_.lock()) b->browserShare();
}

void MGBannerView::closeAd() {
  if (!hasAd_) return;
  hasAd_ = false;
  ad_ = Dictionary();
  if (adText_) adText_->setText(std::string());
  // Leaving the superview may drop the last reference, and the delegate call below still uses the
  // banner.
  auto keep = shared_from_this();
  removeFromSuperview();
  if (auto d = delegate()) d->bannerClosed(*this);
}

}  // namespace qimu
