/*
 * Builds and fills a row of the union ranking on top of the board row. The builder lays out the
 * base's views, moves them and hands three views of its own to the cell. updateUI() fills those
 * from the item's union record and starts the badge's load, while updateBackground() colours the
 * level. The cell holds one load handle, 0 meaning none, and cancels that load before starting
 * another and on destruction.
 */
#include "site_screens/lists/kiv_union_item_cell.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/image_downloader.h"
#include "platform/ui/interface_files.h"
#include "site/model/kiv_union_bbs_topic.h"

namespace qimu {

namespace {

std::vector<ObjectPtr> buildUnionItemCell() {
  auto cell = std::make_shared<kivUnionItemCell>();
  // The base's layout comes first, so the frames set below replace its own.
  layOutTopicCell(*cell);
  // Across the 320 points, the button ends at x 46, the badge covers 48 to 92, the texts start at
  // 100 and the rank covers 258 to 310.
  cell->setFrame(CGRectMake(0, 0, 320, 70));
  if (cell->indicatorView()) cell->indicatorView()->setFrame(CGRectMake(8, 20, 30, 30));
  if (cell->button()) cell->button()->setFrame(CGRectMake(0, 0, 46, 70));
  auto icon = std::make_shared<UIImageView>(CGRectMake(48, 13, 44, 44));
  icon->setClipsToBounds(true);
  cell->contentView()->addSubview(icon);
  if (cell->titleLabel()) cell->titleLabel()->setFrame(CGRectMake(100, 10, 150, 24));
  // The zero size leaves the room under the title to the level label, which starts at y 38.
  if (cell->topicDes()) cell->topicDes()->setFrame(CGRectMake(100, 36, 0, 0));
  auto level = std::make_shared<UILabel>(CGRectMake(100, 38, 120, 20));
  level->setBackgroundColor(UIColor::clearColor());
  level->setFont(UIFont::systemFontOfSize(13));
  cell->contentView()->addSubview(level);
  auto rank = std::make_shared<UILabel>(CGRectMake(258, 20, 52, 30));
  rank->setFont(UIFont::boldSystemFontOfSize(15));
  rank->setTextAlignment(NSTextAlignment::Center);
  cell->contentView()->addSubview(rank);
  cell->setUnionOutlets(rank, level, icon);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> kivUnionItemCell::interfaceFileObjects() {
  return buildUnionItemCell();
}

kivUnionItemCell::~kivUnionItemCell() { cancelIconLoad(); }

void kivUnionItemCell::setUnionOutlets(std::shared_ptr<UILabel> rank,
                                       std::shared_ptr<UILabel> level,
                                       std::shared_ptr<UIImageView> icon) {
  rankLabel_ = std::move(rank);
  levelLabel_ = std::move(level);
  iconView_ = std::move(icon);
}

void kivUnionItemCell::cancelIconLoad() {
  // The load's callback does not clear the handle, so this may also pass on the id of a load that
  // has finished. The reset to 0 makes a repeated call do nothing.
  if (iconLoad_ != 0) ImageDownloader::sharedDownloader().cancel(iconLoad_);
  iconLoad_ = 0;
}

UIColor kivUnionItemCell::rankColor(const OptString& rank) {
  // A missing rank counts as 0 and takes the ordinary text colour; "2" gives brown and "4" does
  // not.
  const int value = rank ? Value(*rank).intValue() : 0;
  if (value >= 1 && value <= 3) return UIColor::colorWithRed(0.6, 0.4, 0.2, 1);
  return Settings::defaultSetting()->frontColor();
}

void kivUnionItemCell::updateUI() {
  TopicCell::updateUI();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // The record is null for an item of another class. Rank, level and badge are then emptied, so a
  // reused row keeps nothing of its earlier union.
  auto record = std::dynamic_pointer_cast<kivUnionBBSTopic>(item());
  if (rankLabel_) {
    rankLabel_->setBackgroundColor(settings->night() ? settings->borderColor()
                                                     : UIColor::colorWithWhite(0.9, 1));
    rankLabel_->setText(record ? record->Rank : std::nullopt);
    rankLabel_->setTextColor(rankColor(record ? record->Rank : std::nullopt));
  }
  if (levelLabel_) {
    // A levelDes of "12" is shown as "12级".
    levelLabel_->setText(record && record->levelDes ? *record->levelDes + "级" : std::string());
  }
  if (!iconView_) return;
  // Cancelling and clearing come before the early return and the new load, so the previous union's
  // badge does not stay when this one has no address or its load fails.
  cancelIconLoad();
  iconView_->setImage(std::nullopt);
  std::optional<URL> icon = record ? record->iconURL() : std::nullopt;
  if (!icon) return;
  // The callback holds the view weakly, so a pending load does not keep it alive.
  std::weak_ptr<UIImageView> view = iconView_;
  iconLoad_ = ImageDownloader::sharedDownloader().loadImage(
      *icon, [view](const std::optional<UIImage>& image, const std::optional<Error>&) {
        if (auto shown = view.lock(); shown && image) shown->setImage(image);
      });
}

void kivUnionItemCell::updateBackground() {
  TopicCell::updateBackground();
  // The rank label gets its colours in updateUI() instead, because its text colour depends on the
  // item's rank.
  if (levelLabel_) levelLabel_->setTextColor(Settings::defaultSetting()->frontGrayColor());
}

}  // namespace qimu
