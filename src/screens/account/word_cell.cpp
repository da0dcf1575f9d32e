/*
 * Provides two table rows that take their text colours from the settings. The first keeps a single
 * replaceable label, sized again on each layout pass; the second stacks two labels at fixed
 * frames. Neither constructor applies the settings' colours, so updateBackground has to run before
 * a row shows them, and again after the settings change.
 */
#include "screens/account/word_cell.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"

namespace qimu {
namespace {

constexpr double kWordCellHeight = 44;
constexpr double kWordCellMargin = 12;

std::vector<ObjectPtr> buildWordCellInterface() {
  auto cell = std::make_shared<WordCell>();
  cell->setFrame(CGRectMake(0, 0, 320, kWordCellHeight));
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> WordCell::interfaceFileObjects() {
  return buildWordCellInterface();
}

WordCell::WordCell() : KWTableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {
  auto label = std::make_shared<UILabel>(
      CGRectMake(kWordCellMargin, 0, 320 - 3 * kWordCellMargin, kWordCellHeight));
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(16));
  setMTextLabel(std::move(label));
}

std::shared_ptr<WordCell> WordCell::fromInterfaceFile() {
  // The fallback is still a usable row, because the constructor itself makes the label; it only
  // lacks the 320 x 44 frame that buildWordCellInterface sets.
  if (auto cell = Utility::loadNib<WordCell>(kInterfaceFile)) return cell;
  qlog("The interface file WordCell holds no cell");
  return std::make_shared<WordCell>();
}

void WordCell::setMTextLabel(std::shared_ptr<UILabel> label) {
  // The old label leaves the row first, otherwise both texts would show on top of each other. A
  // null label is accepted and leaves the row without text, which is why the other methods test
  // mTextLabel_.
  if (mTextLabel_) mTextLabel_->removeFromSuperview();
  mTextLabel_ = std::move(label);
  if (mTextLabel_) contentView()->addSubview(mTextLabel_);
}

void WordCell::updateBackground() {
  KWTableViewCell::updateBackground();
  setNeedsDisplay();
  if (mTextLabel_) mTextLabel_->setTextColor(Settings::defaultSetting()->frontColor());
}

void WordCell::layoutSubviews() {
  KWTableViewCell::layoutSubviews();
  if (!mTextLabel_) return;
  const CGRect bounds = contentView()->bounds();
  // The margin is taken off both sides: a content width of 320 gives a label from 12 to 308, 296
  // wide. The max keeps the width from going negative in a row narrower than 24.
  mTextLabel_->setFrame(CGRectMake(kWordCellMargin, 0,
                                   std::max(0.0, bounds.size.width - 2 * kWordCellMargin),
                                   bounds.size.height));
}

WordsSetCell::WordsSetCell() : UITableViewCell(UITableViewCellStyle::Default, "WordsSetCell") {
  name_ = std::make_shared<UILabel>(CGRectMake(kWordCellMargin, 4, 296, 20));
  contentLabel_ = std::make_shared<UILabel>(CGRectMake(kWordCellMargin, 24, 296, 16));
  contentLabel_->setFont(UIFont::systemFontOfSize(13));
  contentView()->addSubview(name_);
  contentView()->addSubview(contentLabel_);
}

void WordsSetCell::updateBackground() {
  auto settings = Settings::defaultSetting();
  setBackgroundColor(settings->backgroundColor());
  name_->setTextColor(settings->frontColor());
  contentLabel_->setTextColor(settings->frontGrayColor());
}

}  // namespace qimu
