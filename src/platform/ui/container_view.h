#pragma once
// The view of a container controller (navigation, tab bar): its layout is the controller's
// placing of its bars and of the shown child's view.
#include <functional>

#include "platform/ui/ui_view.h"

namespace qimu {

class ContainerView : public UIView {
 public:
  using Layout = std::function<void()>;
  ContainerView(const CGRect& frame, Layout layout) : UIView(frame), layout_(std::move(layout)) {}
  std::string className() const override { return "ContainerView"; }
  void layoutSubviews() override {
    if (layout_) layout_();
  }

 private:
  Layout layout_;
};

}  // namespace qimu
