// The reader following the settings: theme, background option, brightness, font size and the
// scroll slider, by key-value observation of the settings object.
#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

// The settings the reader follows while its view is loaded.
constexpr const char* kObservedKeys[] = {"night", "fontType", "webSliderLeft", "threadBKOption"};

// A colour with no hex form becomes black, so the page's script always gets a colour string.
std::string hex(const UIColor& color) { return htmlHexString(color).value_or("#000000"); }

}  // namespace

void ThreadViewController::observeSettings() {
  // The flag keeps a second call from registering the same observers twice.
  if (observingSettings_) return;
  observingSettings_ = true;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // The settings object keeps these callbacks, and a strong pointer in them would keep the
  // controller alive. The captured key points to a string literal, so it stays valid.
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  for (const char* key : kObservedKeys) {
    settings->addObserver(key, this, [weak, key](const Value&, const Value&) {
      if (auto self = weak.lock()) self->settingChanged(key);
    });
  }
}

void ThreadViewController::stopObservingSettings() {
  if (!observingSettings_) return;
  observingSettings_ = false;
  // Uses the same pointer that observeSettings registered with. The flag is cleared first, so
  // observing can be started again later.
  Settings::defaultSetting()->removeObserver(this);
}

void ThreadViewController::settingChanged(const std::string& key) {
  // A burst of changes gives one update, 0.1 s after the last.
  if (key == "night" || key == "threadBKOption") {
    // Both keys share one step because updateFromNightChanged also repaints the background through
    // updateFromTheme, so changing both together costs one update.
    performStep(0.1, "updateFromNightChanged", &ThreadViewController::updateFromNightChanged);
  } else if (key == "fontType") {
    performStep(0.1, "updateFromFontChanged", &ThreadViewController::updateFromFontChanged);
  } else if (key == "webSliderLeft") {
    performStep(0.1, "updateFromFastScroll", &ThreadViewController::updateFromFastScroll);
  } else if (key == "brightness") {
    performStep(0.1, "updateFromBrightness", &ThreadViewController::updateFromBrightness);
  }
}

void ThreadViewController::updateFromNightChanged() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // The parts are tested one by one, since a setting can change while some of them do not exist.
  if (webView_) {
    webView_->updateDisplaySlider();
    webView_->updatePulldownWithTheme();
  }
  if (activeView_) {
    activeView_->setActivityIndicatorViewStyle(
        static_cast<UIActivityIndicatorViewStyle>(settings->activityIndicatorViewStyle()));
  }
  if (coverView_) {
    coverView_->setBackgroundColor(settings->backgroundColor2());
    coverView_->layer()->setBorderColor(settings->borderColor());
  }
  if (indicatorLabel_) indicatorLabel_->setTextColor(settings->frontColor());
  if (isViewLoaded()) view()->setBackgroundColor(settings->backgroundColor());
  // The colours above belong to native views; the page's own colours and the bar's pictures are
  // changed separately here.
  updateFromTheme();
  updateToolbar();
  updateStatuesBar(true);
}

void ThreadViewController::updateFromTheme() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (whiteToolbar_) whiteToolbar_->setNeedsDisplay();
  UIColor background = UIColor::whiteColor();
  // At night the chosen background option is ignored. By day an option outside the list leaves
  // white: with 5 colours, 0 to 4 are used, while -1 and 5 give white. The sign is tested before
  // the cast to an unsigned type.
  if (settings->night()) {
    background = settings->backgroundColor2();
  } else {
    const std::vector<UIColor>& colors = settings->threadBKColors();
    const int64_t option = settings->threadBKOption();
    if (option >= 0 && static_cast<size_t>(option) < colors.size()) background = colors[option];
  }
  // The web view and the page get the same background, so no other colour shows around the page.
  if (webView_) webView_->setBackgroundColor(background);
  evaluate(ThreadPageComposer::themeStatement(hex(settings->frontColor()), hex(background),
                                              settings->threadCssModel()));
}

void ThreadViewController::updateFromBrightness() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // By day nothing is sent, and the page keeps the text colour it has.
  if (!settings->night()) return;
  evaluate(ThreadPageComposer::brightnessStatement(hex(settings->frontColor())));
}

void ThreadViewController::updateFromFontChanged() {
  // The size is changed by a statement run in the page already shown, without fetching it again.
  evaluate(ThreadPageComposer::fontSizeStatement(Settings::defaultSetting()->fontType()));
  updateAuthorButton();
}

void ThreadViewController::updateFromFastScroll() {
  // The web view's scroll slider follows the settings' side.
  if (webView_) webView_->updateScrollBar();
}

void ThreadViewController::updateToolbar() {
  const bool night = Settings::defaultSetting()->night();
  // The names lack their ending, which is chosen below: page_btn_exit becomes page_btn_exit_nt.png
  // at night and page_btn_exit.png by day.
  static constexpr struct {
    long tag;
    const char* name;
  } kImages[] = {
      {kExitButtonTag, "page_btn_exit"}, {kFirstButtonTag, "page_btn_first"},
      {kPrevButtonTag, "page_btn_prev"}, {kPageButtonTag, "page_btn_page"},
      {kNextButtonTag, "page_btn_next"}, {kLastButtonTag, "page_btn_last"},
      {kShareButtonTag, "page_btn_menu"},
  };
  for (const auto& entry : kImages) {
    // A tag without a button, or a bar not yet made, is skipped.
    if (auto button = toolbarButton(entry.tag)) {
      button->setImage(imageNamed(std::string(entry.name) + (night ? "_nt.png" : ".png")),
                       UIControlStateNormal);
    }
  }
}

}  // namespace qimu
