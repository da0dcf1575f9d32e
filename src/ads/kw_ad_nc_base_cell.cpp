/*
 * Builds and fills one list row for a native ad taken from the ad centre. initLoadNativeView makes
 * the views and picks the item but shows no ad text yet; willShow does that, called directly or
 * through setFrame. It reads the item's context, lays the row out with or without a picture,
 * starts the download and binds the item to the row's view. A tap opens and reports whatever item
 * dataInfo_ holds at that moment. A shared_ptr must already own the row when initLoadNativeView
 * runs, because the tap handler takes a weak pointer from it.
 */
#include "ads/kw_ad_nc_base_cell.h"

#include "ads/ad_center.h"
#include "ads/ad_text.h"
#include "ads/gdt_native_ad_extended.h"
#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/image_downloader.h"
#include "platform/net/url.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_font.h"

namespace qimu {
namespace {

constexpr double kRowHeight = 70;
constexpr char kSourceNameOfSecondNetwork[] = "广点通";
constexpr char kLoadingPicture[] = "thumbnail_loading.png";

// A text of the item's context; none when missing or not a text.
std::optional<std::string> contextText(const MGNativeAdItemPtr& item, std::string_view key) {
  return item ? adText(item->context(), key) : std::nullopt;
}

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, UIViewAutoresizing mask, UIFont font) {
  auto label = std::make_shared<UILabel>(frame);
  label->setAutoresizingMask(mask);
  label->setFont(std::move(font));
  label->setBackgroundColor(UIColor::clearColor());
  label->setUserInteractionEnabled(false);
  return label;
}

constexpr UIViewAutoresizing L = UIViewAutoresizingFlexibleLeftMargin;
constexpr UIViewAutoresizing W = UIViewAutoresizingFlexibleWidth;
constexpr UIViewAutoresizing R = UIViewAutoresizingFlexibleRightMargin;
constexpr UIViewAutoresizing T = UIViewAutoresizingFlexibleTopMargin;
constexpr UIViewAutoresizing H = UIViewAutoresizingFlexibleHeight;
constexpr UIViewAutoresizing B = UIViewAutoresizingFlexibleBottomMargin;

}  // namespace

KWAdNCBaseCell::KWAdNCBaseCell()
    : KWTableViewCell(UITableViewCellStyle::Default, NativeAdRowServices::kClassName) {}

KWAdNCBaseCell::~KWAdNCBaseCell() {
  if (addNotifcation_) NotificationCenter::defaultCenter().removeObserver(loadToken_);
  cancelPicture();
}

// The flag lets initLoadNativeView run again without adding a second observer, whose token would
// overwrite the first and leave nothing to remove that one by.
void KWAdNCBaseCell::observeLoads() {
  if (addNotifcation_) return;
  // The row hears of new ads but does not act on them: the list reloads its table.
  loadToken_ = NotificationCenter::defaultCenter().addObserver(
      kAdGetNativeAdsLoadFinished, nullptr, [](const Notification&) {});
  addNotifcation_ = true;
}

void KWAdNCBaseCell::initLoadNativeView(const CGRect& frame, const MGNativeAdItemPtr& info,
                                        long index) {
  // While layingOut_ is set, setFrame does not call willShow, which on a repeated call would fill
  // the old views from the old item just before both are replaced.
  layingOut_ = true;
  KWTableViewCell::setFrame(frame);
  layingOut_ = false;
  observeLoads();
  initLayOut(frame);
  MGNativeAdItemPtr item = info;
  // A given item wins over the index. Without one, a negative index takes whichever ad the centre
  // can show, and zero or more asks for the ad at that index. If this yields null too, the row has
  // no texts, isReady is false and a tap does nothing.
  if (!item) {
    std::shared_ptr<AdCenter> center = AdCenter::defaultCenter();
    item = index < 0 ? center->getAbleShowNativeAd() : center->getNativeAdForIndex(index);
  }
  dataInfo_ = item;
  contentView()->addSubview(adContainView_);
  setBackgroundColor(UIColor::clearColor());
  contentView()->setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
}

void KWAdNCBaseCell::initLayOut(const CGRect& frame) {
  const double w = frame.size.width;
  const double h = kRowHeight;
  adContainView_ = std::make_shared<AdNCView>(CGRectMake(0, 0, w, h));
  adContainView_->setAutoresizingMask(L | W | R | T | B);
  adContainView_->setBackgroundColor(UIColor::clearColor());

  downloadBtn_ = std::make_shared<UIButton>(CGRectMake(0, 0, w, h));
  downloadBtn_->setAutoresizingMask(L | W | R | T | H | B);
  downloadBtn_->setBackgroundColor(UIColor::clearColor());
  // Weak, because the row owns the button and the button keeps the handler: a strong pointer would
  // close a cycle and the row would never be freed.
  std::weak_ptr<KWAdNCBaseCell> weak = std::static_pointer_cast<KWAdNCBaseCell>(shared_from_this());
  downloadBtn_->addTarget(TargetAction(weak, "clickAction:",
                                       [weak](const ObjectPtr& sender) {
                                         if (auto self = weak.lock()) self->clickAction(sender);
                                       }),
                          UIControlEventTouchUpInside);

  iconImageView_ = std::make_shared<UIImageView>(CGRectMake(8, (h - 45) / 2, 45, 45));
  iconImageView_->setAutoresizingMask(L | W | T | H | B);
  iconImageView_->setUserInteractionEnabled(false);

  title_ = makeLabel(CGRectMake(58, 2, w - 64, 24), L | W | R | T, UIFont::boldSystemFontOfSize(15));
  // The title spans 2 to 26, so the description starts at 28 and gets 70 - 30 - 12 = 28 points,
  // ending at 56 where the source label begins. willShow later replaces the frames of both texts.
  const double descTop = title_->frame().origin.y + title_->frame().size.height + 2;
  const double descHeight = h - (title_->frame().origin.y + title_->frame().size.height + 4) - 12;
  desc_ = makeLabel(CGRectMake(58, descTop, w - 64, descHeight), L | W | R | T | H | B,
                    UIFont::systemFontOfSize(13));
  desc_->setNumberOfLines(0);
  desc_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);

  adsource_ = makeLabel(CGRectMake(w - 28, 56, 26, 12), R | B, UIFont::systemFontOfSize(9));
  adsource_->setText(std::string("推广"));
  adsource_->setTextColor(kw_colorWithString("0xF7F7F7FF"));
  adsource_->setTextAlignment(NSTextAlignment::Center);
  adsource_->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));

  // The button goes in first and so lies beneath the rest; the picture and the labels take no
  // touches, which lets a tap on them reach it.
  adContainView_->addSubview(downloadBtn_);
  adContainView_->addSubview(iconImageView_);
  adContainView_->addSubview(desc_);
  adContainView_->addSubview(adsource_);
  adContainView_->addSubview(title_);
}

// A new frame refills the whole row, since willShow computes the layout from the current size. An
// item changed through setDataInfo is not shown until willShow or setFrame runs.
void KWAdNCBaseCell::setFrame(const CGRect& frame) {
  KWTableViewCell::setFrame(frame);
  if (!layingOut_ && adContainView_) willShow();
}

void KWAdNCBaseCell::willShow() {
  if (!adContainView_) return;
  const double w = frame().size.width;
  const double h = frame().size.height;
  const std::optional<std::string> t = contextText(dataInfo_, "title");
  const std::optional<std::string> p = contextText(dataInfo_, "imageUrl");
  const std::optional<std::string> c = contextText(dataInfo_, "iconUrl");
  const std::optional<std::string> d = contextText(dataInfo_, "desc");
  const std::optional<std::string> s = contextText(dataInfo_, "pname");

  // With a description, the picture depends on enableImage_ and comes from imageUrl alone. Without
  // one, any address forces the picture on and iconUrl serves as fallback: an item with only an
  // iconUrl gets the picture layout, but once it has a description it gets the text layout even if
  // enableImage_ is true.
  bool show = enableImage_;
  std::optional<std::string> url = p;
  if (!d) {
    url = p ? p : c;
    if (url) show = true;
  }
  // The previous download ends before the view is touched, or its late answer could replace the
  // new item's picture.
  cancelPicture();
  if (show && url) {
    // At a width of 320 the texts start at 56, just past the picture's right edge at 53, and are
    // 244 wide; without a picture they start at 8 and are 292 wide.
    title_->setFrame(CGRectMake(56, 4, w - 76, 24));
    desc_->setFrame(CGRectMake(56, 20, w - 76, h - 22));
    iconImageView_->setFrame(CGRectMake(8, (h - 45) / 2, 45, 45));
    iconImageView_->setHidden(false);
    loadPicture(*url);
  } else {
    iconImageView_->setHidden(true);
    iconImageView_->setImage(std::nullopt);
    title_->setFrame(CGRectMake(8, 2, w - 28, 24));
    desc_->setFrame(CGRectMake(8, 20, w - 28, h - 22));
  }
  title_->setText(t);
  downloadBtn_->setAlpha(1);
  desc_->setText(d);
  adsource_->setBackgroundColor(adSourceBackgroundColorFor(s));
  if (dataInfo_) dataInfo_->attachToView(sharedView());
  updateBackground();
}

void KWAdNCBaseCell::loadPicture(const std::string& address) {
  // The placeholder also covers the last ad's picture, and it stays when the address does not
  // parse.
  iconImageView_->setImage(imageNamed(kLoadingPicture));
  const std::optional<URL> url = URL::parse(address);
  if (!url) return;
  std::weak_ptr<UIImageView> view = iconImageView_;
  pictureToken_ = ImageDownloader::sharedDownloader().loadImage(
      *url, [view](const std::optional<UIImage>& image, const std::optional<Error>&) {
        auto target = view.lock();
        // A picture that cannot be loaded leaves the placeholder.
        if (target && image) target->setImage(image);
      });
}

void KWAdNCBaseCell::cancelPicture() {
  // Zero means that no download was started since the last cancel.
  if (pictureToken_ == 0) return;
  ImageDownloader::sharedDownloader().cancel(pictureToken_);
  pictureToken_ = 0;
}

// A missing source gets the same tint as any source other than the second network's.
UIColor KWAdNCBaseCell::adSourceBackgroundColorFor(const std::optional<std::string>& source) {
  return kw_colorWithString(source && *source == kSourceNameOfSecondNetwork ? "CACACAFF"
                                                                            : "ABABABFF");
}

void KWAdNCBaseCell::updateBackground() {
  setBackgroundColor(UIColor::clearColor());
  contentView()->setBackgroundColor(UIColor::clearColor());
  // The views exist only after initLoadNativeView, so an earlier call stops here. The colours are
  // read from the settings each time; calling this again is enough after they change.
  if (!adContainView_) return;
  const auto& settings = Settings::defaultSetting();
  iconImageView_->layer()->setBorderColor(settings->borderColor());
  title_->setTextColor(settings->frontColor());
  desc_->setTextColor(settings->frontGrayColor());
  adContainView_->setNeedsDisplay();
}

void KWAdNCBaseCell::clickAction(const ObjectPtr&) {
  if (!dataInfo_) return;
  // An item without a link opens nothing either, and its click is reported all the same.
  if (const std::optional<std::string> link = contextText(dataInfo_, "linkUrl")) {
    // An address that is no URL opens nothing; the click still counts.
    if (const std::optional<URL> url = URL::parse(*link)) URLOpener::openURL(*url);
  }
  dataInfo_->reportClick();
}

}  // namespace qimu
