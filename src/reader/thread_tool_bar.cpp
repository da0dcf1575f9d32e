/*
 * Builds the 320 x 150 tool panel, keeps its look in step with the settings and turns touches into
 * option numbers. makeFromInterfaceFile creates the buttons, strip and slider, then calls
 * awakeFromNib, which needs all of them in place. A tap runs from the button through optionSelect
 * to the stored block, so the panel itself carries out none of the thread actions. The strip's
 * scroll offset decides which of the two edge hints updateIndicator shows; the delegate methods
 * hide them for a drag and bring them back after it. Colours and pictures are read again from
 * Settings on a call to updateStatus or updateButtonColor.
 */
#include "reader/thread_tool_bar.h"

#include <cmath>

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

namespace {

// The strip's parts: the font sizes, the day/night toggle with the page backgrounds, the
// brightness slider.
constexpr CGRect kDayPart{{320, 0}, {320, 50}};
// Ends at the strip's full 830, so the 320-wide view comes to rest at its last offset, 830 - 320 =
// 510.
constexpr CGRect kNightPart{{640, 0}, {190, 50}};
// Ends at 825 instead, which brings the strip from the left to offset 505. That is still above the
// 500 at which updateIndicator takes its right-end case.
constexpr CGRect kNightPartAfterToggle{{640, 0}, {185, 50}};
constexpr CGRect kFontPart{{0, 0}, {320, 50}};

// The tag is the option number that optionSelect later hands to the block, so it must be one of
// the Option values.
std::shared_ptr<UIButton> gridButton(const CGRect& frame, long tag) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, frame);
  button->setTag(tag);
  button->setTitleColor(UIColor(0.35, 1.0), UIControlStateNormal);
  button->setBackgroundColor(UIColor::clearColor());
  return button;
}

}  // namespace

// A drag may have queued updateIndicator with this panel as its target; the entry is taken out of
// the run loop before the panel goes.
ThreadToolBar::~ThreadToolBar() { RunLoop::main().cancelPerforms(this); }

std::shared_ptr<ThreadToolBar> ThreadToolBar::makeFromInterfaceFile() {
  auto panel = std::make_shared<ThreadToolBar>(CGRectMake(0, 0, kWidth, kHeight));
  ThreadToolBar& p = *panel;
  // The actions hold the panel weakly. The panel owns its buttons and the buttons own their
  // actions, so a strong pointer here would close a cycle and keep the panel alive for good.
  std::weak_ptr<Object> weak = panel;
  const TargetAction select(weak, "optionSelect:", [weak](const ObjectPtr& sender) {
    if (auto self = std::static_pointer_cast<ThreadToolBar>(weak.lock())) self->optionSelect(sender);
  });

  // Two rows of three cells.
  const double cell[] = {0, 107, 214};
  // The columns are 107, 107 and 106 wide, which adds up to 320; drawRect puts its separators at
  // the same 107 and 214.
  p.btnReply_ = gridButton(CGRectMake(cell[0], 0, 107, 50), kOptionReply);
  p.btnAuthor_ = gridButton(CGRectMake(cell[1], 0, 107, 50), kOptionAuthor);
  p.btnFavor_ = gridButton(CGRectMake(cell[2], 0, 106, 50), kOptionFavor);
  p.btnWeb_ = gridButton(CGRectMake(cell[0], 50, 107, 50), kOptionWeb);
  p.btnMail_ = gridButton(CGRectMake(cell[1], 50, 107, 50), kOptionMail);
  p.btnWeibo_ = gridButton(CGRectMake(cell[2], 50, 106, 50), kOptionWeibo);
  p.btnMail_->setTitle("邮件转发", UIControlStateNormal);
  p.btnWeb_->setTitle("原始网页", UIControlStateNormal);
  p.btnReply_->setTitle("回复帖子", UIControlStateNormal);
  p.btnWeibo_->setTitle("分享微博", UIControlStateNormal);
  for (const auto& button :
       {p.btnReply_, p.btnAuthor_, p.btnFavor_, p.btnWeb_, p.btnMail_, p.btnWeibo_}) {
    button->addTarget(select, UIControlEventTouchUpInside);
    panel->addSubview(button);
  }

  // The strip: fonts (0-320), day/night and backgrounds (320-640), brightness (640-830).
  p.fontContainer_ = std::make_shared<UIScrollView>(CGRectMake(0, 100, kWidth, 50));
  p.fontContainer_->setShowsHorizontalScrollIndicator(false);
  p.fontContainer_->setBackgroundColor(UIColor::clearColor());
  panel->addSubview(p.fontContainer_);
  // Each 44-wide font button is centred in a column of the grid above: 31 + 22 = 53, and the next
  // two start 107 further on each time, at 138 and 245.
  p.f1_ = gridButton(CGRectMake(31, 3, 44, 44), kOptionFontSmall);
  p.f2_ = gridButton(CGRectMake(138, 3, 44, 44), kOptionFontMiddle);
  p.f3_ = gridButton(CGRectMake(245, 3, 44, 44), kOptionFontLarge);
  // Starts under the small font's button with the same x and width. Only its centre's x changes
  // later, in moveFontIndicator.
  p.fontIndicator_ = std::make_shared<UIView>(CGRectMake(31, 46, 44, 3));
  p.fontIndicator_->setBackgroundColor(UIColor(0.85, 0.25, 0.2, 1.0));
  // The day/night toggle takes a grid cell's width, as the buttons above: its picture and
  // its four-character title side by side.
  p.btnModel_ = gridButton(CGRectMake(330, 3, 107, 44), kOptionModel);
  // The four swatches stand 48 apart and end at 586 + 36 = 622, short of the 640 where the
  // brightness part begins.
  p.btnB1_ = gridButton(CGRectMake(442, 10, 36, 30), kOptionBackground1);
  p.btnB2_ = gridButton(CGRectMake(490, 10, 36, 30), kOptionBackground2);
  p.btnB3_ = gridButton(CGRectMake(538, 10, 36, 30), kOptionBackground3);
  p.btnB4_ = gridButton(CGRectMake(586, 10, 36, 30), kOptionBackground4);
  // The fourth swatch gets its colour here, since awakeFromNib colours just the first three from
  // the settings.
  p.btnB4_->setBackgroundColor(UIColor::whiteColor());
  for (const auto& button : {p.f1_, p.f2_, p.f3_, p.btnModel_, p.btnB1_, p.btnB2_, p.btnB3_,
                             p.btnB4_}) {
    button->addTarget(select, UIControlEventTouchUpInside);
    p.fontContainer_->addSubview(button);
  }
  p.fontContainer_->addSubview(p.fontIndicator_);
  p.modelIndicator_ = std::make_shared<UIImageView>(CGRectMake(640, 0, 0, 0));
  p.fontContainer_->addSubview(p.modelIndicator_);
  // Spans 650 to 820, which leaves 10 on both sides of the strip's last part, 640 to 830.
  p.brightnessSlider_ = std::make_shared<UISlider>(CGRectMake(650, 10, 170, 30));
  p.brightnessSlider_->setMinimumValue(0);
  p.brightnessSlider_->setMaximumValue(1);
  p.brightnessSlider_->addTarget(
      TargetAction(weak, "brightnessChanged:",
                   [weak](const ObjectPtr& sender) {
                     if (auto self = std::static_pointer_cast<ThreadToolBar>(weak.lock())) {
                       self->brightnessChanged(sender);
                     }
                   }),
      UIControlEventValueChanged);
  p.fontContainer_->addSubview(p.brightnessSlider_);
  // Must come last: awakeFromNib uses the strip, the slider and the swatches without checking them
  // for null.
  panel->awakeFromNib();
  return panel;
}

// Needs a panel already owned by a shared_ptr, because shared_from_this throws otherwise; it can't
// be called from a constructor.
void ThreadToolBar::awakeFromNib() {
  auto self = std::static_pointer_cast<ThreadToolBar>(shared_from_this());
  fontContainer_->setContentSize(CGSize{kStripWidth, 50});
  // This pointer shares ownership with the panel but points at its UIScrollViewDelegate base,
  // which is the type the strip expects.
  fontContainer_->setDelegate(
      std::shared_ptr<UIScrollViewDelegate>(self, static_cast<UIScrollViewDelegate*>(this)));
  brightnessSlider_->setValue(UIScreen::mainScreen()->brightness());
  const auto settings = Settings::defaultSetting();
  // Opens at the brightness part by night (offset 510) and at the toggle and backgrounds by day
  // (offset 320). updateIndicator follows because it places the hints by this offset.
  fontContainer_->scrollRectToVisible(settings->night() ? kNightPart : kDayPart, false);
  updateIndicator();
  const std::vector<UIColor>& swatches = settings->threadBKColors();
  const std::shared_ptr<UIButton> coloured[] = {btnB1_, btnB2_, btnB3_};
  for (size_t i = 0; i < 3; ++i) {
    // The first colour of the list has no swatch: button 1 takes swatches[1], button 2
    // swatches[2], button 3 swatches[3]. With a list of three colours the third button stays
    // clear, and a shorter list is never read past its end.
    if (i + 1 < swatches.size()) coloured[i]->setBackgroundColor(swatches[i + 1]);
  }
  for (const auto& button : {btnB1_, btnB2_, btnB3_, btnB4_}) {
    button->layer()->setBorderColor(UIColor(0.8, 1.0));
    button->layer()->setBorderWidth(0.5);
  }
}

// The hints are made on the first call and reused afterwards. Both use one picture; the second is
// turned by half a circle so that it points the other way.
void ThreadToolBar::updateIndicator() {
  if (!scroolIndicator1_) {
    scroolIndicator1_ = std::make_shared<UIImageView>(imageNamed("topic_btn_left.png"));
    fontContainer_->addSubview(scroolIndicator1_);
  }
  if (!scroolIndicator2_) {
    scroolIndicator2_ = std::make_shared<UIImageView>(imageNamed("topic_btn_left.png"));
    scroolIndicator2_->setTransform(CGAffineTransformMakeRotation(M_PI));
    fontContainer_->addSubview(scroolIndicator2_);
  }
  const double x = fontContainer_->contentOffset().x;
  bool showFirst = false;
  bool showSecond = false;
  // Positions are in the strip's own coordinates, so they move with its content. At offset 510 the
  // view shows 510 to 830 and the hint at 520 sits just inside the left edge. At 320 it shows 320
  // to 640, with hints at 328 and 632 near both edges. At 0, or a negative offset from a bounce,
  // one hint at 311 marks the right edge.
  if (x > 500) {
    scroolIndicator2_->setCenter(CGPoint{520, 25});
    showSecond = true;
  } else if (x > 0) {
    scroolIndicator1_->setCenter(CGPoint{632, 25});
    scroolIndicator2_->setCenter(CGPoint{328, 25});
    showFirst = showSecond = true;
  } else {
    scroolIndicator1_->setCenter(CGPoint{311, 25});
    showFirst = true;
  }
  // Both start hidden, so a hint that the new offset doesn't call for disappears at once while the
  // others fade in from nothing.
  scroolIndicator1_->setAlpha(0);
  scroolIndicator2_->setAlpha(0);
  std::shared_ptr<UIImageView> first = showFirst ? scroolIndicator1_ : nullptr;
  std::shared_ptr<UIImageView> second = showSecond ? scroolIndicator2_ : nullptr;
  UIView::animateWithDuration(1.0, [first, second] {
    if (first) first->setAlpha(1);
    if (second) second->setAlpha(1);
  });
}

void ThreadToolBar::updateButtonColor() {
  const auto settings = Settings::defaultSetting();
  const bool night = settings->night();
  setBackgroundColor(settings->backgroundColor2());
  for (const auto& button : {btnWeb_, btnReply_, btnMail_, btnModel_, btnWeibo_, btnAuthor_,
                             btnFavor_}) {
    button->setTitleColor(settings->frontColor(), UIControlStateNormal);
  }
  // Titles name what the next tap does, not the present state: a favourite thread offers to cancel
  // it, and night mode offers day mode. For the favourite and only-author buttons the picture
  // shows the state instead, with the "_s" version while it is on.
  btnFavor_->setTitle(favor_ ? "取消收藏" : "收藏帖子", UIControlStateNormal);
  btnAuthor_->setTitle(owner_ ? "全部文章" : "只看楼主", UIControlStateNormal);
  btnModel_->setTitle(night ? "白天模式" : "夜晚模式", UIControlStateNormal);

  auto image = [night](const char* nightName, const char* dayName) {
    return imageNamed(night ? nightName : dayName);
  };
  btnModel_->setImage(image("menu_btn_day_nt.png", "menu_btn_night.png"), UIControlStateNormal);
  btnReply_->setImage(image("menu_btn_reply_nt.png", "menu_btn_reply.png"), UIControlStateNormal);
  btnAuthor_->setImage(owner_ ? image("menu_btn_view_nt_s.png", "menu_btn_view_s.png")
                              : image("menu_btn_view_nt.png", "menu_btn_view.png"),
                       UIControlStateNormal);
  btnFavor_->setImage(favor_ ? image("menu_btn_favor_nt_s.png", "menu_btn_favor_s.png")
                             : image("menu_btn_favor_nt.png", "menu_btn_favor.png"),
                      UIControlStateNormal);
  btnWeb_->setImage(image("menu_btn_org_nt.png", "menu_btn_org.png"), UIControlStateNormal);
  btnWeibo_->setImage(image("menu_btn_weibo_nt.png", "menu_btn_weibo.png"), UIControlStateNormal);
  btnMail_->setImage(image("menu_btn_more_nt.png", "menu_btn_more.png"), UIControlStateNormal);
  f1_->setImage(image("menu_btn_f1_nt.png", "menu_btn_f1.png"), UIControlStateNormal);
  f2_->setImage(image("menu_btn_f2_nt.png", "menu_btn_f2.png"), UIControlStateNormal);
  f3_->setImage(image("menu_btn_f3_nt.png", "menu_btn_f3.png"), UIControlStateNormal);
  // drawRect takes the line colour from the settings, so the grid has to be drawn again when the
  // theme changes.
  setNeedsDisplay();
}

// Takes the settings' font type, 0 to 2, not the option number. Type 1 puts the marker's centre at
// x = 160 under f2_; another type leaves it where it is.
void ThreadToolBar::moveFontIndicator(long fontType) {
  const std::shared_ptr<UIButton>* target = nullptr;
  if (fontType == 0) target = &f1_;
  if (fontType == 1) target = &f2_;
  if (fontType == 2) target = &f3_;
  if (!target) return;
  fontIndicator_->setCenter(CGPoint{(*target)->center().x, fontIndicator_->center().y});
}

// Option 7 becomes font type 7 - 6 = 1. Options outside 6 to 8 are ignored, so a caller may pass
// on whatever option it received.
void ThreadToolBar::updateFont(long option) {
  if (option < kOptionFontSmall || option > kOptionFontLarge) return;
  UIView::beginAnimations("");
  moveFontIndicator(option - kOptionFontSmall);
  UIView::commitAnimations();
}

void ThreadToolBar::updateStatus(bool favor, bool onlyAuthor) {
  // Both flags are stored before updateButtonColor runs, since it picks titles and pictures by
  // them.
  favor_ = favor;
  owner_ = onlyAuthor;
  moveFontIndicator(Settings::defaultSetting()->fontType());
  updateButtonColor();
}

void ThreadToolBar::optionSelect(const ObjectPtr& sender) {
  auto button = std::dynamic_pointer_cast<UIView>(sender);
  if (!button) return;
  // The block may close the panel; it stays alive until this call ends.
  auto keep = shared_from_this();
  const long tag = button->tag();
  if (optionBlock_) {
    // Calls a copy, so a setBlock made during the call can't destroy the function that is still
    // running.
    OptionBlock block = optionBlock_;
    block(tag);
  }
  // The setting is read after the block has run, so the scroll follows whatever mode the block
  // left: the brightness part for night, the font sizes for day.
  if (tag == kOptionModel) {
    fontContainer_->scrollRectToVisible(
        Settings::defaultSetting()->night() ? kNightPartAfterToggle : kFontPart, true);
  }
}

void ThreadToolBar::brightnessChanged(const ObjectPtr& sender) {
  if (auto slider = std::dynamic_pointer_cast<UISlider>(sender)) {
    UIScreen::mainScreen()->setBrightness(slider->value());
  }
}

UIView* ThreadToolBar::hitTest(CGPoint point, UIEvent* event) {
  // Reports one outside touch in the panel's lifetime, as nothing here resets fireBlock_. The flag
  // is raised before the call, so a hit test made from within the block doesn't report again;
  // while no block is set it stays down and a later touch still counts. A point at y = -1 is
  // outside, and so is one at x = 320, because a rectangle excludes its far edges.
  if (!CGRectContainsPoint(bounds(), point) && optionBlock_ && !fireBlock_) {
    fireBlock_ = true;
    auto keep = shared_from_this();
    OptionBlock block = optionBlock_;
    block(kOptionOutside);
  }
  return UIView::hitTest(point, event);
}

void ThreadToolBar::drawRect(const CGRect&) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  context->setShouldAntialias(false);
  context->setLineWidth(0.5);
  context->setStrokeColor(Settings::defaultSetting()->borderColor());
  // Each row is one line as x1, y1, x2, y2. The separators at 107 and 214 stop at y = 100, because
  // below it the strip scrolls and its parts don't keep to the columns. All lines go into one path
  // and are stroked once.
  const double segments[][4] = {
      {0, 0.2, 0, 150},   {0, 0.2, 320, 0.2}, {0, 50, 320, 50},    {0, 100, 320, 100},
      {107, 0, 107, 100}, {214, 0, 214, 100}, {319, 0, 319, 150},
  };
  context->beginPath();
  for (const auto& s : segments) {
    context->moveToPoint(s[0], s[1]);
    context->addLineToPoint(s[2], s[3]);
  }
  context->strokePath();
}

// A drag can't outdate a hint that is hidden. The null checks cover a strip dragged before
// updateIndicator has made the hints.
void ThreadToolBar::scrollViewWillBeginDragging(UIScrollView&) {
  if (scroolIndicator1_) scroolIndicator1_->setAlpha(0);
  if (scroolIndicator2_) scroolIndicator2_->setAlpha(0);
}

void ThreadToolBar::scrollViewDidEndDragging(UIScrollView&, bool) {
  std::weak_ptr<Object> weak = weak_from_this();
  // A delay of 0 puts the update on a later turn of the run loop, after this callback has
  // returned, and updateIndicator reads the offset then. The name given here belongs to the entry
  // that the destructor cancels.
  RunLoop::main().performAfter(0, this, "updateIndicator", [weak] {
    if (auto self = std::static_pointer_cast<ThreadToolBar>(weak.lock())) self->updateIndicator();
  });
}

// Called at the end of a scroll animated by code, such as the one optionSelect starts after the
// day/night toggle.
void ThreadToolBar::scrollViewDidEndScrollingAnimation(UIScrollView&) { updateIndicator(); }

}  // namespace qimu
