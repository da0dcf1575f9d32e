/*
 * Shows both phrase lists as one table and passes a tapped phrase to the delegate. The base class
 * loads the lists; dataSources() joins them, and the row count, the cells and the taps all index
 * that joined list, so they agree on what a row means. The interface builder attaches the table
 * and then calls awakeFromNib, which wires it up.
 */
#include "screens/account/kw_words_view.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "screens/account/com_word_text.h"
#include "screens/account/word_cell.h"

namespace qimu {
namespace {

std::vector<ObjectPtr> buildWordsViewInterface() {
  auto panel = std::make_shared<KWWordsView>(CGRectMake(0, 0, 320, 216));
  panel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto table = std::make_shared<UITableView>(panel->bounds());
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  panel->addSubview(table);
  // The table has to be attached before awakeFromNib, which wires only a table it finds. The panel
  // must also already be held by a shared_ptr, since shared_from_this is used there.
  panel->setMTableView(table);
  panel->awakeFromNib();
  return {panel};
}

}  // namespace

std::vector<ObjectPtr> KWWordsView::interfaceFileObjects() {
  return buildWordsViewInterface();
}

KWWordsView::~KWWordsView() {
  delegate_.reset();
}

std::shared_ptr<KWWordsView> KWWordsView::fromInterfaceFile() {
  auto panel = Utility::loadNib<KWWordsView>(kInterfaceFile);
  if (!panel) qlog("The interface file KWWordsView holds no phrase panel");
  return panel;
}

void KWWordsView::awakeFromNib() {
  if (mTableView_) {
    mTableView_->setBackgroundColor(UIColor::clearColor());
    auto self = std::static_pointer_cast<KWWordsView>(shared_from_this());
    mTableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(self));
    mTableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(self));
  }
  loadDataSource();
}

// The order defines the row numbers: with two user phrases and three fixed ones, rows 0 and 1 are
// the user's and 2 to 4 the fixed. This override always returns a value, and the table methods
// dereference it without a test.
std::optional<std::vector<BBSComWordPtr>> KWWordsView::dataSources() {
  std::vector<BBSComWordPtr> words = wordsOf(mCustomWM());
  std::vector<BBSComWordPtr> fixed = wordsOf(mCWM());
  words.insert(words.end(), fixed.begin(), fixed.end());
  return words;
}

void KWWordsView::update() {
  // Only redraws from the lists in memory. To pick up a changed file, reloadDataSource has to be
  // called first.
  if (mTableView_) mTableView_->reloadData();
}

void KWWordsView::selectedObject(const BBSComWordPtr& word) {
  // The delegate is held weakly; once it is gone the tap has no effect.
  if (auto target = delegate()) target->KWWordsViewInputObject(*this, word);
}

void KWWordsView::layoutSubviews() {
  KWWordsBaseView::layoutSubviews();
  // Costs little once both lists are present, and gives a list that failed to load another try at
  // each layout.
  loadDataSource();
  setBackgroundColor(Settings::defaultSetting()->backgroundColor());
}

long KWWordsView::tableViewNumberOfRowsInSection(UITableView&, long) {
  return static_cast<long>(dataSources()->size());
}

UITableViewCellPtr KWWordsView::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                               const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WordCell>(
      tableView.dequeueReusableCellWithIdentifier(WordCell::kReuseIdentifier));
  if (!cell) {
    cell = WordCell::fromInterfaceFile();
    cell->setBackgroundColor(UIColor::clearColor());
  } else if (cell->mTextLabel()) {
    // Removes the former phrase, since the text is set below only for a row in range with a
    // non-null entry.
    cell->mTextLabel()->setText(std::nullopt);
  }
  const std::vector<BBSComWordPtr> words = *dataSources();
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < words.size() && words[row] && cell->mTextLabel()) {
    cell->mTextLabel()->setText(comWordText(words[row]->des));
  }
  cell->updateBackground();
  return cell;
}

void KWWordsView::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                   const NSIndexPath& indexPath) {
  const std::vector<BBSComWordPtr> words = *dataSources();
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < words.size()) {
    // The block holds the phrase itself rather than its row, so a list reloaded before it runs
    // cannot change which phrase is delivered. The panel is held weakly and may be gone by then.
    BBSComWordPtr word = words[row];
    std::weak_ptr<KWWordsView> weak = std::static_pointer_cast<KWWordsView>(shared_from_this());
    dispatchMain([weak, word] {
      if (auto self = weak.lock()) self->selectedObject(word);
    });
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace qimu
