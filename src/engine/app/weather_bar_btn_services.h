#pragma once
// What the topic lists use of the weather panel's navigation-bar button: WeatherBarBtnServices,
// the face of `WeatherBarBtn`, a bar button item the weather library registers by class name.
// Without the weather library no button can be made and the lists show none.
//
// Main thread.
#include <memory>

#include "platform/ui/target_action.h"

namespace qimu {

class UIBarButtonItem;

class WeatherBarBtnServices {
 public:
  // The class name the button is registered under.
  static constexpr const char* kClassName = "WeatherBarBtn";

  virtual ~WeatherBarBtnServices() = default;

  // `-[WeatherBarBtn initWithActionTarget:action:]` on a button made by name: a tap sends the
  // action to its target with the item as sender. Null while no library registers the class,
  // or when the button's view cannot be loaded.
  static std::shared_ptr<UIBarButtonItem> makeButton(TargetAction action);
  // The button face of an item, or null when the item is no weather button.
  static WeatherBarBtnServices* buttonOf(const std::shared_ptr<UIBarButtonItem>& item);

  // Loads the button's view and keeps the action; false when the view cannot be loaded.
  virtual bool initWithActionTarget(TargetAction action) = 0;
  // Brings the button up to date with the default city's weather.
  virtual void update() = 0;
};

}  // namespace qimu
