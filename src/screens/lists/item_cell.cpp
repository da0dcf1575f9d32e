/*
 * Builds the thread row in code and paints it from a BBSItem. The interface-file functions create
 * the cell and its labels and pass them to setOutlets; after that, setItem is the way in, and it
 * ends in updateUI, which paints the theme first and the texts second. Nothing about read or
 * marked state is stored in the cell: both are looked up again on each paint, from the reading
 * history and from the application delegate. Outlets may be missing, so they are tested before
 * use.
 */
#include "screens/lists/item_cell.h"

#include <cstdio>

#include "common/app/utility.h"
#include "engine/app/application_delegate.h"
#include "engine/app/settings.h"
#include "engine/store/history.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

constexpr double kItemCellWidth = 320;
constexpr double kItemCellHeight = 70;

// Title over two lines, writer, date and replies on the line below.
template <class Cell>
std::vector<ObjectPtr> buildItemCell() {
  // Made as the template's own class, so one layout serves both ItemCell and BigItemCell while
  // className and later casts see the right type.
  auto cell = std::make_shared<Cell>();
  cell->setFrame(CGRectMake(0, 0, kItemCellWidth, kItemCellHeight));
  auto label = [&](CGRect frame, double size, NSTextAlignment alignment) {
    auto view = std::make_shared<UILabel>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setFont(UIFont::systemFontOfSize(size));
    view->setTextAlignment(alignment);
    cell->contentView()->addSubview(view);
    return view;
  };
  // The columns of the lower line meet without overlapping: writer 10 to 120, date 120 to 240,
  // replies 240 to 310. The replies are right-aligned, so they end at the title's right edge, 10 +
  // 300 = 310. A changed width here has to be taken from its neighbour.
  auto title = label(CGRectMake(10, 4, 300, 40), ItemCell::kTitleFontSize, NSTextAlignment::Left);
  title->setNumberOfLines(2);
  auto writer = label(CGRectMake(10, 47, 110, 18), 12, NSTextAlignment::Left);
  auto date = label(CGRectMake(120, 47, 120, 18), 12, NSTextAlignment::Left);
  auto reply = label(CGRectMake(240, 47, 70, 18), 12, NSTextAlignment::Right);
  // A strip 3 points wide at the left edge, clear of the labels, which start at 10. It starts
  // hidden.
  auto indicator = std::make_shared<UIView>(CGRectMake(0, 0, 3, kItemCellHeight));
  indicator->setHidden(true);
  cell->contentView()->addSubview(indicator);
  cell->setOutlets(title, date, writer, reply, indicator);
  return {cell};
}

std::string replyCountText(uint64_t count) {
  // Large enough for the longest count: 20 digits for a 64-bit number, 6 bytes of UTF-8 for the
  // two characters and the final zero make 27.
  char text[48];
  std::snprintf(text, sizeof text, "%llu回复", static_cast<unsigned long long>(count));
  return text;
}

}  // namespace

std::vector<ObjectPtr> ItemCell::interfaceFileObjects() {
  return buildItemCell<ItemCell>();
}
std::vector<ObjectPtr> BigItemCell::interfaceFileObjects() {
  return buildItemCell<BigItemCell>();
}

bool isMarkedThread(const BBSItemPtr& item) {
  if (!item) return false;
  auto app = ApplicationDelegate::shareAppDelegate();
  if (!app) return false;
  // The delegate's object may be of another class; the cast then gives null and no thread counts
  // as marked.
  auto marked = std::dynamic_pointer_cast<BBSItem>(app->bbsObject());
  if (!marked) return false;
  // The address is tested for presence before the comparison, because two absent optionals compare
  // equal and any item without an address would otherwise look marked.
  return marked == item || (marked->urlString && marked->urlString == item->urlString);
}

ItemCell::ItemCell(std::string reuseIdentifier)
    : KWTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void ItemCell::setOutlets(std::shared_ptr<UILabel> title, std::shared_ptr<UILabel> date,
                          std::shared_ptr<UILabel> writer, std::shared_ptr<UILabel> reply,
                          UIViewPtr indicator) {
  titleLabel_ = std::move(title);
  dateLabel_ = std::move(date);
  writterLabel_ = std::move(writer);
  replyLabel_ = std::move(reply);
  indicatorView_ = std::move(indicator);
}

void ItemCell::setItem(BBSItemPtr item) {
  // Compares pointers, not contents. Setting the same object again skips the hooks but still
  // repaints, so fields changed in place become visible. In itemWillChanged item() is still the
  // old thread, in itemDidChanged it is the new one.
  if (item != item_) {
    itemWillChanged();
    item_ = std::move(item);
    itemDidChanged();
  }
  updateUI();
}

void ItemCell::updateUI() {
  updateBackground();
  // A reused cell shows nothing of the row it drew before: every label is set, empty when the
  // item has nothing for it.
  if (!item_) {
    for (UILabel* label : {titleLabel_.get(), writterLabel_.get(), dateLabel_.get(), replyLabel_.get()}) {
      if (label) label->setText(std::nullopt);
    }
    return;
  }
  if (titleLabel_) {
    titleLabel_->setText(item_->title ? std::optional<std::string>(Utility::filterString(*item_->title))
                                      : std::nullopt);
  }
  if (writterLabel_) writterLabel_->setText(item_->author);
  // The date label: the first of the description, the post date and the update date.
  OptString shown;
  // The first value present wins, even if it is an empty string. With no description, a post date
  // and an update date, the post date is shown.
  for (const OptString* candidate :
       {&item_->otherDes, &item_->postDateString, &item_->updateDateString}) {
    if (*candidate) {
      shown = *candidate;
      break;
    }
  }
  if (dateLabel_) dateLabel_->setText(shown);
  if (!replyLabel_) return;
  if (item_->mReplyNumber() != kBBSItemUnknownReplyNumber) {
    replyLabel_->setText(replyCountText(item_->mReplyNumber()));
    return;
  }
  // No count: a date the date label does not show already.
  const OptString shownNow = dateLabel_ ? dateLabel_->text() : std::nullopt;
  for (const OptString* candidate : {&item_->postDateString, &item_->updateDateString}) {
    if (*candidate && *candidate != shownNow) {
      replyLabel_->setText(*candidate);
      return;
    }
  }
  replyLabel_->setText(std::nullopt);
}

void ItemCell::updateBackground() {
  KWTableViewCell::updateBackground();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (titleLabel_) {
    // The weight is worked out from the history on each paint, so a reused cell does not keep the
    // weight of its earlier row.
    titleLabel_->setFont(isVisited() ? UIFont::systemFontOfSize(kTitleFontSize)
                                     : UIFont::boldSystemFontOfSize(kTitleFontSize));
    titleLabel_->setTextColor(isMarkedThread(item_) ? UIColor::colorWithRed(0, 0, 1, 1)
                                                    : settings->frontColor());
  }
  if (writterLabel_) writterLabel_->setTextColor(settings->frontGrayColor());
  if (dateLabel_) dateLabel_->setTextColor(settings->frontGrayColor());
  if (replyLabel_) replyLabel_->setTextColor(settings->frontGrayColor());
}

bool ItemCell::isVisited() { return isVisited(item_); }

bool ItemCell::isVisited(const BBSItemPtr& item) const {
  if (!item || !item->urlString) return false;
  for (const BBSItemPtr& read : History::defaultHistory()->list()) {
    // Matches by address, so a freshly parsed item counts as read although the history holds a
    // different object for the same thread.
    if (read && read->urlString == item->urlString) return true;
  }
  return false;
}

void ItemCell::setReaded() {
  // Changes the font alone and records nothing. The next updateBackground decides again from the
  // history, so the look lasts only if the thread has been entered there.
  if (titleLabel_) titleLabel_->setFont(Settings::defaultSetting()->readedTextFont());
}

bool ItemCell::isNight() const { return Settings::defaultSetting()->night(); }

}  // namespace qimu
