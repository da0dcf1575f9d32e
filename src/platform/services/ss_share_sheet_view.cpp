/*
 * Shows the sheet's platforms as a grid of buttons on a panel at the bottom, over a dimmed
 * backdrop, and passes taps back to the sheet. A platform button leads to choose(), the backdrop
 * and the cancel button to cancel(); both close the sheet, which takes this view down. The sheet
 * owns the view and the view refers to it weakly, so a tap that comes after the sheet has gone
 * does nothing.
 */
#include "platform/services/ss_share_sheet_view.h"

#include <algorithm>
#include <cmath>

#include "platform/services/ss_share_sheet.h"
#include "platform/ui/ca_layer.h"
#include "platform/ui/target_action.h"

namespace qimu {

namespace {

std::shared_ptr<UIButton> makeButton(const std::string& title) {
  auto button = UIButton::buttonWithType(UIButtonType::System);
  button->setTitle(title, UIControlStateNormal);
  return button;
}

}  // namespace

std::string SSShareSheetView::titleFor(ShareType platform) {
  switch (platform) {
    case ShareType::SinaWeibo: return "新浪微博";
    case ShareType::TencentWeibo: return "腾讯微博";
    case ShareType::QQSpace: return "QQ空间";
    case ShareType::Mail: return "邮件";
    case ShareType::SMS: return "短信";
    case ShareType::Copy: return "复制";
    case ShareType::WeChatSession: return "微信好友";
    case ShareType::WeChatTimeline: return "微信朋友圈";
    case ShareType::QQ: return "QQ";
    case ShareType::Any: break;
  }
  // Any and codes outside the enum have no title of their own and show the service's name for
  // them, "Any" or "Unknown".
  return ShareSDK::platformName(platform);
}

SSShareSheetView::SSShareSheetView(const CGRect& frame, std::weak_ptr<SSShareSheet> sheet,
                                   const std::vector<ShareType>& platforms)
    : UIView(frame), sheet_(std::move(sheet)) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // The button actions capture this weak copy. A strong one would close a cycle from sheet to view
  // to button to action and back.
  std::weak_ptr<SSShareSheet> weak = sheet_;
  const auto cancel = TargetAction([weak](const ObjectPtr&) {
    if (auto s = weak.lock()) s->cancel();
  });

  backdrop_ = UIButton::buttonWithType(UIButtonType::Custom);
  backdrop_->setBackgroundColor(UIColor(0.0, 0.4));
  backdrop_->addTarget(cancel, UIControlEventTouchUpInside);
  addSubview(backdrop_);

  panel_ = std::make_shared<UIView>();
  panel_->setBackgroundColor(UIColor(247.0 / 255.0, 1.0));
  addSubview(panel_);

  title_ = std::make_shared<UILabel>();
  title_->setText("分享到");
  title_->setFont(UIFont::systemFontOfSize(15));
  title_->setTextColor(UIColor(0.4, 1.0));
  title_->setTextAlignment(NSTextAlignment::Center);
  panel_->addSubview(title_);

  for (ShareType platform : platforms) {
    auto button = makeButton(titleFor(platform));
    button->setBackgroundColor(UIColor::whiteColor());
    button->layer()->setCornerRadius(10);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    button->addTarget(TargetAction([weak, platform](const ObjectPtr&) {
                        if (auto s = weak.lock()) s->choose(platform);
                      }),
                      UIControlEventTouchUpInside);
    panel_->addSubview(button);
    // Kept in the order of the platform list, since layoutSubviews places each button by its
    // index.
    buttons_.emplace_back(platform, std::move(button));
  }

  cancel_ = makeButton("取消");
  cancel_->setBackgroundColor(UIColor::whiteColor());
  cancel_->addTarget(cancel, UIControlEventTouchUpInside);
  panel_->addSubview(cancel_);
  // Comes last because the layout dereferences every subview created above.
  layoutSubviews();
}

// Null for a platform the sheet does not offer; if one is listed twice, the first button is
// returned.
std::shared_ptr<UIButton> SSShareSheetView::buttonFor(ShareType platform) const {
  for (const auto& [type, button] : buttons_) {
    if (type == platform) return button;
  }
  return nullptr;
}

void SSShareSheetView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGRect b = bounds();
  const double width = b.size.width;
  // Rounded up so that a partly filled row gets its full height: kPerRow buttons take one row, one
  // more takes two. The cast keeps the fraction that ceil needs.
  const double rows = std::ceil(static_cast<double>(buttons_.size()) / kPerRow);
  // The 8 is the gap between the last row and the cancel button.
  const double height = kTitleHeight + rows * kRowHeight + 8 + kCancelHeight;
  backdrop_->setFrame(b);
  // Set against the bottom edge; in a view shorter than the panel the top stays at 0.
  panel_->setFrame(CGRectMake(0, std::max(0.0, b.size.height - height), width, height));
  title_->setFrame(CGRectMake(0, 0, width, kTitleHeight));
  const double cell = width / kPerRow;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Fills row by row: index kPerRow - 1 ends the first row, and index kPerRow starts the second
    // at column 0.
    const double column = static_cast<double>(i % kPerRow);
    const double row = static_cast<double>(i / kPerRow);
    // An 8-point margin on each side takes 16 from the cell's width and height. In a cell narrower
    // than 16 the width stops at 0 instead of turning negative.
    buttons_[i].second->setFrame(CGRectMake(column * cell + 8, kTitleHeight + row * kRowHeight + 8,
                                            std::max(0.0, cell - 16), kRowHeight - 16));
  }
  // In the panel's own coordinates, so it sits at the panel's bottom wherever the panel lies.
  cancel_->setFrame(CGRectMake(0, height - kCancelHeight, width, kCancelHeight));
}

}  // namespace qimu
