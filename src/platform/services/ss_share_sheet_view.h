#pragma once
// The share sheet on screen: over the whole window, a dimmed backdrop and, at the bottom, a
// panel titled "分享到" with a button for each platform the sheet offers (four to a row) and
// a cancel button. A platform's button picks it; the cancel button or a tap on the backdrop
// closes the sheet without a pick. Main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/share_sdk.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class SSShareSheet;

class SSShareSheetView : public UIView {
 public:
  static constexpr double kTitleHeight = 44;
  static constexpr double kRowHeight = 80;
  static constexpr double kCancelHeight = 50;
  static constexpr int kPerRow = 4;

  SSShareSheetView(const CGRect& frame, std::weak_ptr<SSShareSheet> sheet,
                   const std::vector<ShareType>& platforms);
  std::string className() const override { return "SSShareSheetView"; }

  // The name a platform shows under on the sheet.
  static std::string titleFor(ShareType platform);

  // The button of a platform the sheet offers; null for the others.
  std::shared_ptr<UIButton> buttonFor(ShareType platform) const;
  const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }
  const std::shared_ptr<UIView>& panel() const { return panel_; }

  void layoutSubviews() override;

 private:
  std::weak_ptr<SSShareSheet> sheet_;
  std::shared_ptr<UIButton> backdrop_;
  std::shared_ptr<UIView> panel_;
  std::shared_ptr<UILabel> title_;
  std::vector<std::pair<ShareType, std::shared_ptr<UIButton>>> buttons_;
  std::shared_ptr<UIButton> cancel_;
};

}  // namespace qimu
