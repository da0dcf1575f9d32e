#pragma once
// NavigationView: a plain top bar for screens built from interface files (the in-app
// browser, the reply editor, the web login): the theme's background with a hairline along
// its bottom, both read from the settings each time it draws.
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class NavigationView : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "NavigationView"; }

  void drawRect(const CGRect& rect) override;
};

}  // namespace qimu
