#pragma once
// CustomHeader: a tappable, collapsible section header of a list (the board list shows one
// per group of boards). It shows an arrow and a title on the theme's colours of the moment it
// is built, draws a dashed line along its bottom, and tells its delegate of a tap, which
// folds or unfolds the section. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class CustomHeader;

// What a header's delegate answers to; a delegate that is not one is not told of taps.
class CustomHeaderDelegate {
 public:
  virtual ~CustomHeaderDelegate() = default;
  virtual void headerTap(CustomHeader& header) = 0;
};

class CustomHeader : public UIView, public CustomHeaderDelegate {
 public:
  CustomHeader() : CustomHeader(CGRectZero) {}
  // The arrow, the label in the theme's text colour, the theme's background and a tap
  // recogniser.
  explicit CustomHeader(const CGRect& frame);
  ~CustomHeader() override;
  std::string className() const override { return "CustomHeader"; }

  const std::shared_ptr<UIImageView>& image() const { return image_; }
  const std::shared_ptr<UILabel>& label() const { return label_; }
  const std::optional<std::string>& title() const { return title_; }
  // Keeps the title and shows it in the label.
  void setTitle(std::optional<std::string> title);
  // Held weakly; told headerTap: when it is a CustomHeaderDelegate.
  std::shared_ptr<Object> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<Object> delegate) { delegate_ = std::move(delegate); }
  // The table section the header stands for (set and read by its user).
  long section() const { return section_; }
  void setSection(long section) { section_ = section; }

  // YES: the arrow as drawn (a folded group); NO: turned a quarter clockwise (an open group).
  void setCollapse(bool collapse);
  // Nothing: the header answers to what it sends its delegate.
  void headerTap(CustomHeader& header) override;
  // The tap: tells the delegate headerTap: when it answers to it.
  void onTap();

  // The dashed bottom line.
  void drawRect(const CGRect& rect) override;

 private:
  std::shared_ptr<UIImageView> image_;
  std::shared_ptr<UILabel> label_;
  std::optional<std::string> title_;
  std::weak_ptr<Object> delegate_;
  long section_ = 0;
};

}  // namespace qimu
