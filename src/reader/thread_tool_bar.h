#pragma once
// ThreadToolBar: the reader's pop-up tool panel (320 x 150, interface file "ThreadToolBar").
// Two rows of thread actions (reply, only-author, favourite, the site's page, mail,
// microblog) and a sideways strip with the three font sizes, the day/night toggle, four page
// backgrounds and the brightness slider. Every button hands its tag, the tool option, to the
// block the reader sets; the reader carries the option out. The panel only draws itself in
// the theme, moves its font marker, shows the favourite and only-author state, sets the
// screen brightness, and reports the first touch outside itself (option 14). Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class ThreadToolBar : public UIView, public UIScrollViewDelegate {
 public:
  using OptionBlock = std::function<void(long option)>;

  // Tool options: the buttons' tags.
  enum Option : long {
    kOptionReply = 0,
    kOptionAuthor = 1,
    kOptionFavor = 2,
    kOptionWeb = 3,
    kOptionMail = 4,
    kOptionWeibo = 5,
    kOptionFontSmall = 6,
    kOptionFontMiddle = 7,
    kOptionFontLarge = 8,
    kOptionModel = 9,
    kOptionBackground1 = 10,
    kOptionBackground2 = 11,
    kOptionBackground3 = 12,
    kOptionBackground4 = 13,
    kOptionOutside = 14,
  };
  static constexpr double kWidth = 320;
  static constexpr double kHeight = 150;
  static constexpr double kStripWidth = 830;

  ThreadToolBar() : ThreadToolBar(CGRectMake(0, 0, kWidth, kHeight)) {}
  explicit ThreadToolBar(const CGRect& frame) : UIView(frame) {}
  ~ThreadToolBar() override;
  std::string className() const override { return "ThreadToolBar"; }

  // The panel as its interface file builds it, awakeFromNib included.
  static std::shared_ptr<ThreadToolBar> makeFromInterfaceFile();
  void awakeFromNib();

  // Keeps a copy of the block (none clears it).
  void setBlock(OptionBlock block) { optionBlock_ = std::move(block); }
  bool hasBlock() const { return static_cast<bool>(optionBlock_); }
  // The theme, and the titles and pictures of the two toggle buttons.
  void updateButtonColor();
  // Moves the font marker under f1, f2 or f3 (options 6, 7, 8) in one animation.
  void updateFont(long option);
  // Stores the two states, puts the marker under the setting's font at once, re-themes.
  void updateStatus(bool favor, bool onlyAuthor);
  // A button's action: its tag to the block; the day/night toggle then scrolls the strip.
  void optionSelect(const ObjectPtr& sender);
  // The slider's action: the screen's brightness, nothing stored.
  void brightnessChanged(const ObjectPtr& sender);
  // The strip's two hints: where they show for its offset, faded in.
  void updateIndicator();

  bool favor() const { return favor_; }
  bool owner() const { return owner_; }
  bool fireBlock() const { return fireBlock_; }

  // Outlets (the two scroll hints are made by code).
  const std::shared_ptr<UIScrollView>& fontContainer() const { return fontContainer_; }
  const std::shared_ptr<UIImageView>& modelIndicator() const { return modelIndicator_; }
  const std::shared_ptr<UIButton>& f1() const { return f1_; }
  const std::shared_ptr<UIButton>& f2() const { return f2_; }
  const std::shared_ptr<UIButton>& f3() const { return f3_; }
  const std::shared_ptr<UIView>& fontIndicator() const { return fontIndicator_; }
  const std::shared_ptr<UIButton>& btnReply() const { return btnReply_; }
  const std::shared_ptr<UIButton>& btnAuthor() const { return btnAuthor_; }
  const std::shared_ptr<UIButton>& btnFavor() const { return btnFavor_; }
  const std::shared_ptr<UIButton>& btnWeb() const { return btnWeb_; }
  const std::shared_ptr<UIButton>& btnMail() const { return btnMail_; }
  const std::shared_ptr<UIButton>& btnWeibo() const { return btnWeibo_; }
  const std::shared_ptr<UIButton>& btnModel() const { return btnModel_; }
  const std::shared_ptr<UISlider>& brightnessSlider() const { return brightnessSlider_; }
  const std::shared_ptr<UIButton>& btnB1() const { return btnB1_; }
  const std::shared_ptr<UIButton>& btnB2() const { return btnB2_; }
  const std::shared_ptr<UIButton>& btnB3() const { return btnB3_; }
  const std::shared_ptr<UIButton>& btnB4() const { return btnB4_; }
  const std::shared_ptr<UIImageView>& scroolIndicator1() const { return scroolIndicator1_; }
  const std::shared_ptr<UIImageView>& scroolIndicator2() const { return scroolIndicator2_; }

  UIView* hitTest(CGPoint point, UIEvent* event) override;
  void drawRect(const CGRect& rect) override;
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) override;

 private:
  void moveFontIndicator(long fontType);

  std::shared_ptr<UIScrollView> fontContainer_;
  std::shared_ptr<UIImageView> modelIndicator_;
  std::shared_ptr<UIButton> f1_;
  std::shared_ptr<UIButton> f2_;
  std::shared_ptr<UIButton> f3_;
  std::shared_ptr<UIView> fontIndicator_;
  std::shared_ptr<UIButton> btnReply_;
  std::shared_ptr<UIButton> btnAuthor_;
  std::shared_ptr<UIButton> btnFavor_;
  std::shared_ptr<UIButton> btnWeb_;
  std::shared_ptr<UIButton> btnMail_;
  std::shared_ptr<UIButton> btnWeibo_;
  std::shared_ptr<UIButton> btnModel_;
  std::shared_ptr<UISlider> brightnessSlider_;
  std::shared_ptr<UIButton> btnB1_;
  std::shared_ptr<UIButton> btnB2_;
  std::shared_ptr<UIButton> btnB3_;
  std::shared_ptr<UIButton> btnB4_;
  std::shared_ptr<UIImageView> scroolIndicator1_;
  std::shared_ptr<UIImageView> scroolIndicator2_;
  OptionBlock optionBlock_;
  bool favor_ = false;
  bool owner_ = false;
  bool fireBlock_ = false;
};

}  // namespace qimu
