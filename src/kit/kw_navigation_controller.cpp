/*
 * Keeps a navigation controller's colours in line with the settings. loadView registers observers
 * for two keys, viewDidLoad builds the hairline and applies the theme once, and each observed
 * change comes back through observeValueForKeyPath to updateBackground. The destructor ends the
 * observation through observed_, the same weak pointer that prevents a second registration.
 */
#include "kit/kw_navigation_controller.h"

#include "common/app/utility.h"
#include "platform/ui/text_attributes.h"

namespace qimu {

KWNavigationController::~KWNavigationController() {
  // The observers are registered under this raw pointer, so they must go before the object does.
  // If the settings object has already gone, there is nothing to remove.
  if (auto settings = observed_.lock()) settings->removeObserver(this);
  if (lineView_) lineView_->removeFromSuperview();
  lineView_.reset();
}

void KWNavigationController::loadView() {
  // loadView can run again if the view is reloaded; while the observed settings live, the
  // observers aren't added twice.
  if (!observed_.lock()) {
    std::shared_ptr<Settings> settings = Settings::defaultSetting();
    observed_ = settings;
    std::weak_ptr<Object> weak = weak_from_this();
    // The settings object holds these callbacks, so a strong pointer to it inside them would keep
    // it alive for good. The captured key points to a string literal and stays valid.
    std::weak_ptr<Settings> weakSettings = settings;
    for (const char* key : {"threadBKOption", "night"}) {
      settings->addObserver(key, this, [weak, weakSettings, key](const Value&, const Value&) {
        auto self = std::static_pointer_cast<KWNavigationController>(weak.lock());
        auto observedSettings = weakSettings.lock();
        if (self && observedSettings) self->observeValueForKeyPath(key, *observedSettings);
      });
    }
  }
  KWModalNavigationController::loadView();
}

void KWNavigationController::viewDidLoad() {
  KWModalNavigationController::viewDidLoad();
  if (!Utility::IOSVersion70Late()) {
    const std::shared_ptr<UINavigationBar>& bar = navigationBar();
    const CGRect frame = bar->frame();
    // Sits on the bar's bottom edge: in a bar 44 high it starts at 43.4. The flexible top margin
    // keeps it there when the bar's height changes.
    lineView_ = std::make_shared<UIView>(CGRectMake(
        0, frame.size.height - kHairlineThickness, frame.size.width, kHairlineThickness));
    lineView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleTopMargin);
    bar->addSubview(lineView_);
  }
  // Comes after the hairline is made, because this call also gives the line its colour.
  updateBackground();
}

void KWNavigationController::updateBackground() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  view()->setBackgroundColor(settings->backgroundColor());
  if (lineView_) lineView_->setBackgroundColor(settings->borderColor());
  const std::shared_ptr<UINavigationBar>& bar = navigationBar();
  if (Utility::IOSVersion70Late()) {
    bar->setTranslucent(false);
    bar->setBarTintColor(settings->backgroundColor());
  } else {
    bar->setBackgroundImage(UIImage::emptyImage(), UIBarMetrics::Default);
  }
  bar->setTitleTextAttributes(titleTextAttributes());
  // A titled top item is titled again, so that the bar shows its title in the new style.
  if (std::shared_ptr<UINavigationItem> top = bar->topItem(); top && top->title()) {
    std::optional<std::string> title = top->title();
    top->setTitle(std::nullopt);
    top->setTitle(title);
  }
  bar->setShadowImage(UIImage::emptyImage());
}

// Reads the colour at the moment of the call, so a bar must be given a new result after each theme
// change. The mail composer's bar uses this style too.
TextAttributes KWNavigationController::titleTextAttributes() {
  TextAttributes attributes;
  attributes.textColor = Settings::defaultSetting()->frontColor();
  attributes.textShadowColor = UIColor::clearColor();
  attributes.font = UIFont::systemFontOfSize(17);
  attributes.textShadowOffset = CGSize{0, 0};
  return attributes;
}

void KWNavigationController::observeValueForKeyPath(const std::string& keyPath,
                                                    const Settings& object) {
  // Compared by identity: a change in a Settings object that is no longer the default one is
  // ignored.
  if (&object != Settings::defaultSetting().get()) return;
  if (keyPath == "night" || keyPath == "threadBKOption") updateBackground();
}

UIStatusBarStyle KWNavigationController::preferredStatusBarStyle() const {
  return Settings::defaultSetting()->night() ? UIStatusBarStyle::LightContent
                                             : UIStatusBarStyle::Default;
}

}  // namespace qimu
