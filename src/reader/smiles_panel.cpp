/*
 * Rebuilds the panel's buttons from smilesArray_ in a single pass that places each icon at its own
 * size. The row being filled is remembered, because its buttons can only be centred once its
 * tallest icon is known.
 */
#include "reader/smiles_panel.h"

#include <algorithm>

#include "platform/ui/ui_button.h"

namespace qimu {

void SmilesPanel::layoutButtonWithAction(const TargetAction& action) {
  // A copy, since removing a view changes the list being walked.
  const std::vector<UIViewPtr> old = subviews();
  for (const UIViewPtr& view : old) view->removeFromSuperview();

  const double width = bounds().size.width;
  double x = kLeftMargin;
  double y = kTopMargin;
  double rowHeight = 0;
  std::vector<std::shared_ptr<UIButton>> row;
  for (size_t i = 0; i < smilesArray_.size(); ++i) {
    std::optional<UIImage> icon = smilesArray_[i]->getSmileImage();
    // A skipped icon leaves no hole in the row, but the tags still count it.
    if (!icon) continue;
    const CGSize size = icon->size();
    // With a width of 320 and icons 60 wide, x runs 18, 90, 162, 234; at 306 the sum is 378, so
    // the fifth icon opens a new row.
    if (x + size.width + kGap >= width) {
      // The row is full: centre it on its tallest icon and start the next one.
      for (const auto& button : row) {
        button->setCenter(CGPoint{button->center().x, y + rowHeight / 2});
      }
      row.clear();
      x = kLeftMargin;
      y = y + rowHeight + kGap;
      rowHeight = 0;
    }
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setTag(static_cast<long>(i));
    button->setImage(*icon, UIControlStateNormal);
    button->setBackgroundColor(UIColor::clearColor());
    button->setFrame(CGRectMake(x, y, size.width, size.height));
    button->addTarget(action, UIControlEventTouchUpInside);
    rowHeight = std::max(rowHeight, size.height);
    addSubview(button);
    row.push_back(button);
    x = x + size.width + kGap;
  }
}

}  // namespace qimu
