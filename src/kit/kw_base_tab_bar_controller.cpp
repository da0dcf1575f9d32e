/*
 * Keeps a tab bar's colours and icons in step with the settings. loadView subscribes to two
 * settings keys, viewDidLoad applies the theme a first time and adds the hairline, and later
 * changes come through observeValueForKeyPath, which runs updateBackground again. Icons are
 * fetched through the virtual tabBarItem, so a subclass can supply its own. Rotation questions go
 * to the selected screen, or to the platform's controller when none is selected.
 */
#include "kit/kw_base_tab_bar_controller.h"

#include "common/app/utility.h"
#include "platform/ui/text_attributes.h"

namespace qimu {

KWBaseTabBarController::~KWBaseTabBarController() {
  // The observers were registered under this raw pointer, so they are removed before it goes
  // stale. If the settings object is already gone, there is nothing to remove from.
  if (auto settings = observed_.lock()) settings->removeObserver(this);
  if (lineView_) lineView_->removeFromSuperview();
  lineView_.reset();
}

void KWBaseTabBarController::loadView() {
  UITabBarController::loadView();
  // A repeated loadView must not subscribe twice, or one change would apply the theme twice. If
  // the earlier settings object no longer exists, the subscription is made anew.
  if (observed_.lock()) return;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  observed_ = settings;
  // The settings store the callback, so it holds both objects weakly: a strong capture would keep
  // the controller alive, and the settings would own themselves. Capturing key as a pointer is
  // sound because it points to a string literal.
  std::weak_ptr<Object> weak = weak_from_this();
  std::weak_ptr<Settings> weakSettings = settings;
  for (const char* key : {"threadBKOption", "night"}) {
    settings->addObserver(key, this, [weak, weakSettings, key](const Value&, const Value&) {
      auto self = std::static_pointer_cast<KWBaseTabBarController>(weak.lock());
      auto observedSettings = weakSettings.lock();
      if (self && observedSettings) self->observeValueForKeyPath(key, *observedSettings);
    });
  }
}

void KWBaseTabBarController::viewDidLoad() {
  UITabBarController::viewDidLoad();
  // The hairline doesn't exist yet at this first call, which is why updateBackground tests
  // lineView_ and the colour is set separately below.
  updateBackground();
  navigationItem()->setTitle(std::string());
  const std::shared_ptr<UITabBar>& bar = tabBar();
  lineView_ = std::make_shared<UIView>(
      CGRectMake(0, 0, bar->frame().size.width, kHairlineThickness));
  lineView_->setBackgroundColor(Settings::defaultSetting()->borderColor());
  lineView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->addSubview(lineView_);
}

void KWBaseTabBarController::updateBackground() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const std::shared_ptr<UITabBar>& bar = tabBar();
  const auto items = bar->items();
  const bool night = settings->night();
  TextAttributes normal;
  normal.textColor = night ? UIColor::colorWithWhite(148 / 255.0, 1)
                           : UIColor(174 / 255.0, 180 / 255.0, 191 / 255.0, 1);
  TextAttributes selectedTitle;
  selectedTitle.textColor = night ? UIColor(0, 64 / 255.0, 132 / 255.0, 1)
                                  : UIColor(0, 123 / 255.0, 1, 1);
  for (size_t i = 0; i < items.size(); ++i) {
    const long index = static_cast<long>(i);
    items[i]->setTitleTextAttributes(normal, UIControlStateNormal);
    items[i]->setTitleTextAttributes(selectedTitle, UIControlStateSelected);
    // Both icons are fetched again on each theme change, so a delegate can answer with different
    // pictures for day and night. Either may be none.
    std::optional<UIImage> selected = tabBarItem(items[i], index, true);
    std::optional<UIImage> unselected = tabBarItem(items[i], index, false);
    items[i]->setFinishedSelectedImage(std::move(selected), std::move(unselected));
  }
  bar->setSelectionIndicatorImage(UIImage::emptyImage());
  // With the platform's picture replaced by an empty one, the plain colour set next can show.
  bar->setBackgroundImage(UIImage::emptyImage());
  bar->setBackgroundColor(settings->backgroundColor());
  if (lineView_) lineView_->setBackgroundColor(settings->borderColor());
  // Every tab bar, through the appearance proxy.
  if (Utility::IOSVersion60Late()) UITabBar::appearance().setShadowImage(UIImage::emptyImage());
}

void KWBaseTabBarController::observeValueForKeyPath(const std::string& keyPath,
                                                    const Settings& object) {
  // A change reported by a settings object that is no longer the default one is ignored, since
  // updateBackground reads the current default.
  if (&object != Settings::defaultSetting().get()) return;
  if (keyPath == "night" || keyPath == "threadBKOption") updateBackground();
}

std::optional<UIImage> KWBaseTabBarController::tabBarItem(
    const std::shared_ptr<UITabBarItem>& item, long index, bool selected) {
  // The delegate is tested at run time, so a missing one, or one that doesn't supply icons, simply
  // gives no icon.
  auto icons = std::dynamic_pointer_cast<KWBaseTabBarControllerDelegate>(delegate());
  if (!icons) return std::nullopt;
  return icons->tabBarItemImage(*this, item, index, selected);
}

bool KWBaseTabBarController::shouldAutorotate() const {
  UIViewControllerPtr selected = selectedViewController();
  return selected ? selected->shouldAutorotate() : UITabBarController::shouldAutorotate();
}

UIInterfaceOrientationMask KWBaseTabBarController::supportedInterfaceOrientations() const {
  UIViewControllerPtr selected = selectedViewController();
  return selected ? selected->supportedInterfaceOrientations()
                  : UITabBarController::supportedInterfaceOrientations();
}

UIInterfaceOrientation KWBaseTabBarController::preferredInterfaceOrientationForPresentation() const {
  UIViewControllerPtr selected = selectedViewController();
  return selected ? selected->preferredInterfaceOrientationForPresentation()
                  : UITabBarController::preferredInterfaceOrientationForPresentation();
}

CGSize KWBaseTabBarController::preferredContentSize() const {
  if (Utility::isiPad() && Utility::IOSVersion70Late()) return popPreferredContentSize();
  // Asking for the size doesn't force the view to load; before loading, the answer is a zero size.
  UIViewPtr view = viewIfLoaded();
  return view ? view->bounds().size : CGSize{};
}

}  // namespace qimu
