/*
 * Lays out the board rows and fills them from a board and the current theme. The interface-file
 * builders create a cell and hand its subviews over through setOutlets; setItem then runs
 * updateUI, which goes through updateBackground to the mark, so one call refreshes colours, mark
 * and texts. Every outlet is checked before use, so a cell without a layout can be updated too.
 */
#include "screens/lists/topic_cell.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_view_animation.h"

namespace qimu {

namespace {

constexpr double kTopicCellWidth = 320;
constexpr double kTopicCellHeight = 44;

}  // namespace

void layOutTopicCell(TopicCell& cell) {
  cell.setFrame(CGRectMake(0, 0, kTopicCellWidth, kTopicCellHeight));
  auto mark = std::make_shared<UIImageView>(CGRectMake(10, 7, 30, 30));
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 0, 50, kTopicCellHeight));
  auto title = std::make_shared<UILabel>(CGRectMake(48, 4, 260, 22));
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::boldSystemFontOfSize(16));
  auto description = std::make_shared<UILabel>(CGRectMake(48, 25, 260, 16));
  description->setBackgroundColor(UIColor::clearColor());
  description->setFont(UIFont::systemFontOfSize(12));
  cell.contentView()->addSubview(mark);
  cell.contentView()->addSubview(title);
  cell.contentView()->addSubview(description);
  // Added last so that it lies above the mark and takes its touches. Its 50 x 44 area is larger
  // than the 30 x 30 picture, which makes the mark easier to hit.
  cell.contentView()->addSubview(button);
  cell.setOutlets(title, description, mark, button);
}

namespace {

// Cell must derive from TopicCell and be default constructible; its own constructor supplies the
// reuse identifier.
template <class Cell>
std::vector<ObjectPtr> buildTopicCellFile() {
  auto cell = std::make_shared<Cell>();
  layOutTopicCell(*cell);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> TopicCell::interfaceFileObjects() {
  return buildTopicCellFile<TopicCell>();
}
std::vector<ObjectPtr> BankCell::interfaceFileObjects() {
  return buildTopicCellFile<BankCell>();
}

TopicCell::TopicCell(std::string reuseIdentifier)
    : KWTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void TopicCell::setOutlets(std::shared_ptr<UILabel> title, std::shared_ptr<UILabel> description,
                           std::shared_ptr<UIImageView> indicator,
                           std::shared_ptr<UIButton> button) {
  titleLabel_ = std::move(title);
  topicDes_ = std::move(description);
  indicatorView_ = std::move(indicator);
  button_ = std::move(button);
}

void TopicCell::setItem(BBSTopicPtr item) {
  if (item != item_) item_ = std::move(item);
  // Runs for an unchanged board as well, because its name, description or favourite flag may have
  // changed in place.
  updateUI();
}

void TopicCell::updateUI() {
  updateBackground();
  // Without a board both texts are cleared, so a reused row keeps nothing of its last one.
  if (titleLabel_) titleLabel_->setText(item_ ? item_->name : std::nullopt);
  if (topicDes_) topicDes_->setText(item_ ? item_->desc : std::nullopt);
}

void TopicCell::updateBackground() {
  KWTableViewCell::updateBackground();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (titleLabel_) titleLabel_->setTextColor(settings->frontColor());
  if (topicDes_) topicDes_->setTextColor(settings->frontGrayColor());
  // The mark has separate day and night pictures, so a theme change must choose it again; no flip,
  // as the flag itself did not change.
  updatIndicator(false);
}

std::string TopicCell::markImageName(bool favourite, bool night) {
  if (night) return favourite ? "topic_btn_favor_nt.png" : "topic_btn_unfavor_nt.png";
  return favourite ? "topic_btn_favor.png" : "topic_btn_unfavor.png";
}

void TopicCell::updatIndicator(bool animated) {
  if (!indicatorView_) return;
  // A row without a board shows the unfavoured mark.
  const std::string name = markImageName(item_ && item_->favor, isNight());
  std::shared_ptr<UIImageView> view = indicatorView_;
  if (!animated) {
    view->setImage(imageNamed(name));
    return;
  }
  UIView::transitionWithView(
      view, kFlipDuration,
      UIViewAnimationOptionTransitionFlipFromRight | UIViewAnimationOptionCurveEaseInOut,
      [view, name] { view->setImage(imageNamed(name)); });
}

bool TopicCell::isNight() const { return Settings::defaultSetting()->night(); }

CGPoint BankCell::startPoint() const { return CGPointMake(42, bounds().size.height); }

// On a row 320 wide the separator ends at x = 300.
CGPoint BankCell::endPoint() const {
  const CGSize size = bounds().size;
  return CGPointMake(size.width - 20, size.height);
}

}  // namespace qimu
