/*
 * Shows the user's own phrases followed by the fixed ones in one table, and lets the user add,
 * open and delete the own ones. The root view holds the two lists; mDataSource_ is a joined copy
 * of them, so a row number below customCount() is also an index into the user's list. A change is
 * made in the root view's list or in a phrase itself, then written by updateDataSource(), while
 * the copy is brought into line with it. Adding and opening both push the phrase editor, whose
 * closing arrives in willPopNavViewController().
 */
#include "screens/account/custom_com_words_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "screens/account/account_bar_buttons.h"
#include "screens/account/com_word_text.h"
#include "screens/account/edit_com_words_view_controller.h"
#include "screens/account/word_cell.h"

namespace qimu {
namespace {

std::vector<ObjectPtr> buildCustomComWordsInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<KWWordsBaseView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto table = std::make_shared<UITableView>(root->bounds());
  // loadView() finds the table by this tag alone, so both places have to use the same constant.
  table->setTag(CustomComWordsViewController::kTableTag);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(table);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> CustomComWordsViewController::interfaceFileObjects() {
  return buildCustomComWordsInterface();
}

CustomComWordsViewController::~CustomComWordsViewController() {
  // Drops the delayed calls still registered for this object, so that none of them reaches it once
  // it is gone.
  RunLoop::main().cancelPerforms(this);
}

std::shared_ptr<KWWordsBaseView> CustomComWordsViewController::wordsView() {
  return std::dynamic_pointer_cast<KWWordsBaseView>(view());
}

void CustomComWordsViewController::loadView() {
  BaseModalViewController::loadView();
  if (UIView* found = view()->viewWithTag(kTableTag)) {
    // The tag search gives a bare pointer; shared_from_this() turns it into an owning one. A
    // tagged view that is not a table leaves mTableView_ null and ends in the log line below.
    mTableView_ = std::dynamic_pointer_cast<UITableView>(found->shared_from_this());
  }
  if (!mTableView_) {
    qlog("The phrase list's interface file has no table");
    return;
  }
  // Handed over as weak pointers: the screen owns the table, and a strong pointer back would keep
  // both alive for good.
  mTableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(selfPtr()));
  mTableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(selfPtr()));
}

void CustomComWordsViewController::viewDidLoad() {
  BaseModalViewController::viewDidLoad();
  auto settings = Settings::defaultSetting();
  if (mTableView_) mTableView_->setBackgroundColor(settings->backgroundColor2());
  view()->setBackgroundColor(settings->backgroundColor2());
  mDataSource_.clear();
  // Has to come before reloadDataSource(), which only copies what the root view's lists hold at
  // that moment.
  if (auto words = wordsView()) words->loadDataSource();
  reloadDataSource();
  setTitle(std::string(kTitle));
  navigationItem()->setRightBarButtonItem(accountPictureBarItem(
      selfPtr(), "nav_btn_add.png", 36, BarPicture::Image, "addWord:", [](UIViewController& screen) {
        static_cast<CustomComWordsViewController&>(screen).addWord(nullptr);
      }));
}

void CustomComWordsViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  if (UINavigationController* navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, animated);
  }
  setUpImageBackButton(*this);
}

void CustomComWordsViewController::viewDidAppear(bool animated) {
  BaseModalViewController::viewDidAppear(animated);
  // Runs after the back button set-up of viewWillAppear(), so a screen with a dissDelegate() ends
  // up with this titled button, whose action is back().
  if (dissDelegate()) {
    navigationItem()->setLeftBarButtonItem(accountTitledBarItem(
        selfPtr(), kBackTitle, "back:", [](UIViewController& screen) {
          static_cast<CustomComWordsViewController&>(screen).back(nullptr);
        }));
  }
  // Closing the editor refreshes mDataSource_ but not the table; this reload brings an added or
  // edited phrase into the rows.
  if (mTableView_) mTableView_->reloadData();
}

UIInterfaceOrientationMask CustomComWordsViewController::supportedInterfaceOrientations() const {
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll
                           : (UIInterfaceOrientationMaskPortrait |
                              UIInterfaceOrientationMaskPortraitUpsideDown);
}

// Counted afresh from the root view's list at each call, so it follows an addition or deletion at
// once. Without a root view of the right kind it is 0 and no row can be edited.
size_t CustomComWordsViewController::customCount() {
  auto words = wordsView();
  return words ? KWWordsBaseView::wordsOf(words->mCustomWM()).size() : 0;
}

// The order matters: with 2 own and 5 fixed phrases, rows 0 and 1 are the own ones and rows 2 to 6
// the fixed ones, which is what isCanEidtOfCellIndex() relies on.
void CustomComWordsViewController::reloadDataSource() {
  mDataSource_.clear();
  auto words = wordsView();
  if (!words) return;
  mDataSource_ = KWWordsBaseView::wordsOf(words->mCustomWM());
  std::vector<BBSComWordPtr> fixed = KWWordsBaseView::wordsOf(words->mCWM());
  mDataSource_.insert(mDataSource_.end(), fixed.begin(), fixed.end());
}

bool CustomComWordsViewController::updateDataSource() {
  auto words = wordsView();
  // A missing root view counts as a failed write too.
  if (words && words->updateCuostomDataSource()) return true;
  qlog("Phrases: the user's phrases could not be written");
  return false;
}

bool CustomComWordsViewController::isCanEidtOfCellIndex(long index) {
  return index >= 0 && static_cast<size_t>(index) < customCount();
}

// The editor gets the phrase object itself, not a copy, so saving there changes the phrase the
// lists already hold. Flag, delegate and phrase are set before the push because the editor reads
// them while it appears.
void CustomComWordsViewController::gotoEditeViewController(const BBSComWordPtr& word, bool add) {
  auto editor = std::make_shared<EditComWordsViewController>(
      EditComWordsViewController::kInterfaceFile);
  editor->setIsAdd(add);
  editor->setNavDelegate(std::weak_ptr<NavigationPopedViewControllerDelegate>(selfPtr()));
  editor->setMItem(word);
  if (UINavigationController* navigation = navigationController()) {
    navigation->pushViewController(editor, true);
  } else {
    qlog("The phrase editor needs a navigation controller");
  }
}

void CustomComWordsViewController::addWord(const ObjectPtr&) {
  // The new phrase belongs to no list yet; it joins the user's list only when the editor closes
  // with a true popStatus.
  gotoEditeViewController(std::make_shared<BBSComWord>(), true);
}

void CustomComWordsViewController::selectedObject(const BBSComWordPtr& word) {
  gotoEditeViewController(word, false);
}

void CustomComWordsViewController::back(const ObjectPtr&) {
  // A screen with a dissDelegate() is dismissed as a modal one; otherwise it is popped from its
  // navigation controller.
  if (dissDelegate()) {
    ZCDismissModalViewControllerAnimated(true);
  } else if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

void CustomComWordsViewController::willPopNavViewController(UIViewController& controller,
                                                            bool popStatus) {
  if (!popStatus) return;
  auto editor = dynamic_cast<EditComWordsViewController*>(&controller);
  auto words = wordsView();
  if (!editor || !words) return;
  // Only a new phrase has to be put into the list; an opened one was changed in place by the
  // editor. The addition comes before the write so that the file includes it.
  if (editor->isAdd() && words->mCustomWM()) words->mCustomWM()->addWord(editor->mItem());
  updateDataSource();
  reloadDataSource();
}

long CustomComWordsViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  return static_cast<long>(mDataSource_.size());
}

UITableViewCellPtr CustomComWordsViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WordCell>(
      tableView.dequeueReusableCellWithIdentifier(WordCell::kReuseIdentifier));
  if (!cell) {
    cell = WordCell::fromInterfaceFile();
  } else if (cell->mTextLabel()) {
    // A reused cell still carries its former row's text, which would stay visible if this row has
    // no phrase.
    cell->mTextLabel()->setText(std::nullopt);
  }
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < mDataSource_.size() && mDataSource_[row] && cell->mTextLabel()) {
    cell->mTextLabel()->setText(comWordText(mDataSource_[row]->des));
  }
  cell->setAccessoryType(isCanEidtOfCellIndex(indexPath.row())
                             ? UITableViewCellAccessoryType::DisclosureIndicator
                             : UITableViewCellAccessoryType::None);
  cell->updateBackground();
  return cell;
}

bool CustomComWordsViewController::tableViewCanEditRowAtIndexPath(UITableView&,
                                                                  const NSIndexPath& indexPath) {
  return isCanEidtOfCellIndex(indexPath.row());
}

UITableViewCellEditingStyle CustomComWordsViewController::tableViewEditingStyleForRowAtIndexPath(
    UITableView&, const NSIndexPath& indexPath) {
  return isCanEidtOfCellIndex(indexPath.row()) ? UITableViewCellEditingStyle::Delete
                                               : UITableViewCellEditingStyle::None;
}

// The user's list goes first, and if it refuses the row nothing else changes. mDataSource_ must
// shrink before deleteRowsAtIndexPaths(), because the table then asks for the row count and
// expects it to match: with 3 own and 4 fixed phrases, deleting row 1 takes the count from 7 to 6.
void CustomComWordsViewController::tableViewCommitEditingStyle(UITableView& tableView,
                                                               UITableViewCellEditingStyle style,
                                                               const NSIndexPath& indexPath) {
  if (style != UITableViewCellEditingStyle::Delete || !isCanEidtOfCellIndex(indexPath.row())) {
    return;
  }
  auto words = wordsView();
  if (!words || !words->mCustomWM()) return;
  const auto row = static_cast<uint64_t>(indexPath.row());
  if (!words->mCustomWM()->deleteWordAtIndex(row)) return;
  mDataSource_.erase(mDataSource_.begin() + static_cast<std::ptrdiff_t>(row));
  updateDataSource();
  tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::None);
}

void CustomComWordsViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) {
  if (isCanEidtOfCellIndex(indexPath.row())) {
    BBSComWordPtr word = mDataSource_[static_cast<size_t>(indexPath.row())];
    // The editor is opened from the main queue rather than inside the table's callback. The weak
    // pointer keeps the queued call from prolonging the screen's life, and the captured phrase
    // stays valid even if mDataSource_ is rebuilt meanwhile.
    std::weak_ptr<CustomComWordsViewController> weak = selfPtr();
    dispatchMain([weak, word] {
      if (auto self = weak.lock()) self->selectedObject(word);
    });
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace qimu
