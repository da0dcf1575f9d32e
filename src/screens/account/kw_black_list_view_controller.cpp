/*
 * Drives an editable table of names held in the controller's own vector. The add button and a tap
 * on a row both wrap a name in a BBSComWord and push the one-line editor. This controller is the
 * editor's navigation delegate, so the result comes back through willPopNavViewController: an add
 * is appended, a change goes to the row remembered in editorRow_. A swipe erases its row directly.
 * In all three cases the vector is altered first, because the table update and the posted list are
 * both built from it.
 */
#include "screens/account/kw_black_list_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/store/bbs_com_word.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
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

// Root and table both stretch, so the table keeps filling the screen after a rotation. The tag is
// how loadView finds the table again.
std::vector<ObjectPtr> buildBlackListInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto table = std::make_shared<UITableView>(root->bounds());
  table->setTag(KWBlackListViewController::kTableTag);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(table);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> KWBlackListViewController::interfaceFileObjects() {
  return buildBlackListInterface();
}

KWBlackListViewController::~KWBlackListViewController() {
  // Cancels performs still queued for this object, which would otherwise reach it after its
  // destruction.
  RunLoop::main().cancelPerforms(this);
}

void KWBlackListViewController::loadView() {
  // The base has to run first: view() is searched for the table right below.
  BaseModalViewController::loadView();
  if (UIView* found = view()->viewWithTag(kTableTag)) {
    // viewWithTag gives a raw pointer, and shared_from_this turns it into shared ownership. The
    // cast yields null when the tagged view is not a table, which is then handled like a missing
    // one.
    mTableView_ = std::dynamic_pointer_cast<UITableView>(found->shared_from_this());
  }
  if (!mTableView_) {
    qlog("The black list's interface file has no table");
    return;
  }
  // Both links are weak because the controller owns the table; strong ones would form a cycle that
  // keeps the two alive.
  mTableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(selfPtr()));
  mTableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(selfPtr()));
}

void KWBlackListViewController::viewDidLoad() {
  BaseModalViewController::viewDidLoad();
  auto settings = Settings::defaultSetting();
  if (mTableView_) mTableView_->setBackgroundColor(settings->backgroundColor2());
  view()->setBackgroundColor(settings->backgroundColor2());
  // The picture is chosen once, from the night setting at load time. The cast in the action relies
  // on the button being made with selfPtr(), so the screen handed back is this class.
  navigationItem()->setRightBarButtonItem(accountPictureBarItem(
      selfPtr(), settings->night() ? "nav_btn_add_nt.png" : "nav_btn_add.png", 32,
      BarPicture::BackgroundImage, "addWord:", [](UIViewController& screen) {
        static_cast<KWBlackListViewController&>(screen).addWord(nullptr);
      }));
  setTitle(mTitle_);
}

void KWBlackListViewController::kw_viewDidLoad() {
  BaseModalViewController::kw_viewDidLoad();
  // setMDataSource and setMTitle only store their values, so table and title are brought up to
  // date here.
  if (mTableView_) mTableView_->reloadData();
  setTitle(mTitle_);
}

void KWBlackListViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  if (UINavigationController* navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, animated);
  }
  setUpImageBackButton(*this);
}

void KWBlackListViewController::viewDidAppear(bool animated) {
  BaseModalViewController::viewDidAppear(animated);
  if (dissDelegate()) {
    // A screen with a dissDelegate gets a titled button in place of the image one. It is set here,
    // after viewWillAppear has set up the image back button, so that it is the later of the two.
    navigationItem()->setLeftBarButtonItem(accountTitledBarItem(
        selfPtr(), kBackTitle, "back:", [](UIViewController& screen) {
          static_cast<KWBlackListViewController&>(screen).back(nullptr);
        }));
  }
  if (mTableView_) mTableView_->reloadData();
}

UIInterfaceOrientationMask KWBlackListViewController::supportedInterfaceOrientations() const {
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll
                           : (UIInterfaceOrientationMaskPortrait |
                              UIInterfaceOrientationMaskPortraitUpsideDown);
}

// Sends the complete list rather than the single change, so callers must alter mDataSource_
// beforehand. Deleting the first of "a", "b" posts just "b"; deleting the last remaining name
// posts an empty list.
void KWBlackListViewController::postChanged() {
  Array names;
  names.reserve(mDataSource_.size());
  for (const std::string& name : mDataSource_) names.push_back(Value(name));
  NotificationCenter::defaultCenter().post(kBlackListChangedNotification, Value(std::move(names)));
}

void KWBlackListViewController::addWord(const ObjectPtr&) {
  // Starts from a blank word. Nothing enters mDataSource_ until the editor pops with status YES,
  // so backing out leaves no empty row.
  gotoEditeViewController(std::make_shared<BBSComWord>(), true);
}

// The editor works on a fresh word, not on the list entry. The new text is later stored at
// editorRow_, which this method does not set, so the caller has to have it pointing at the name's
// row before the editor closes.
void KWBlackListViewController::selectedObject(const std::string& name) {
  auto word = std::make_shared<BBSComWord>();
  word->des = Value(name);
  word->content = Value(name);
  gotoEditeViewController(word, false);
}

void KWBlackListViewController::gotoEditeViewController(const BBSComWordPtr& word, bool add) {
  auto editor = std::make_shared<EditComWordsViewController>(
      EditComWordsViewController::kInterfaceFile);
  editor->setIsAdd(add);
  // Without this link the edited text would never come back: willPopNavViewController is the one
  // place that reads it.
  editor->setNavDelegate(std::weak_ptr<NavigationPopedViewControllerDelegate>(selfPtr()));
  editor->setMItem(word);
  editor->setMTitle(std::string(add ? kAddTitle : kChangeTitle));
  if (UINavigationController* navigation = navigationController()) {
    navigation->pushViewController(editor, true);
  } else {
    qlog("The black-list editor needs a navigation controller");
  }
}

// Three ways out. With a dissDelegate and this screen alone on its navigation stack, the
// navigation controller itself is dismissed; with a dissDelegate otherwise, the screen dismisses
// itself. Without one it was pushed, and is popped.
void KWBlackListViewController::back(const ObjectPtr&) {
  UINavigationController* navigation = navigationController();
  if (dissDelegate()) {
    if (navigation && navigation->viewControllers().size() == 1) {
      navigation->dismissViewControllerAnimated(true, [] {});
    } else {
      kwDismissModalViewControllerAnimated(true);
    }
  } else if (navigation) {
    navigation->popViewControllerAnimated(true);
  }
}

void KWBlackListViewController::willPopNavViewController(UIViewController& controller,
                                                         bool popStatus) {
  // Status NO means the editor was left without saving, so the list stays as it is and nothing is
  // posted.
  if (!popStatus) return;
  auto editor = dynamic_cast<EditComWordsViewController*>(&controller);
  if (!editor || !editor->mItem()) return;
  const std::string name = comWordText(editor->mItem()->content).value_or("");
  // An add goes to the end, even if the same name is already listed. A change needs editorRow_
  // within the list: with three names, rows 0 to 2 are replaced, while 3 or -1 is logged and
  // neither posts nor redraws.
  if (editor->isAdd()) {
    mDataSource_.push_back(name);
  } else if (editorRow_ >= 0 && static_cast<size_t>(editorRow_) < mDataSource_.size()) {
    mDataSource_[static_cast<size_t>(editorRow_)] = name;
  } else {
    qlog("The black-list name being changed is no longer listed");
    return;
  }
  postChanged();
  if (mTableView_) mTableView_->reloadData();
}

long KWBlackListViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  return static_cast<long>(mDataSource_.size());
}

UITableViewCellPtr KWBlackListViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WordCell>(
      tableView.dequeueReusableCellWithIdentifier(WordCell::kReuseIdentifier));
  if (!cell) {
    cell = WordCell::fromInterfaceFile();
  } else if (cell->mTextLabel()) {
    // A reused cell still carries its former name; clearing it keeps that from showing if the row
    // turns out to be past the end of the list.
    cell->mTextLabel()->setText(std::nullopt);
  }
  // Background and text colour are applied on every call, so reused cells follow a changed setting
  // too.
  cell->updateBackground();
  if (cell->mTextLabel()) {
    cell->mTextLabel()->setTextColor(Settings::defaultSetting()->frontColor());
    const auto row = static_cast<size_t>(indexPath.row());
    if (row < mDataSource_.size()) cell->mTextLabel()->setText(mDataSource_[row]);
  }
  cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void KWBlackListViewController::tableViewCommitEditingStyle(UITableView& tableView,
                                                            UITableViewCellEditingStyle style,
                                                            const NSIndexPath& indexPath) {
  if (style != UITableViewCellEditingStyle::Delete) return;
  const auto row = static_cast<size_t>(indexPath.row());
  if (row >= mDataSource_.size()) return;
  // The name must go before the table row: on deletion the table asks for the row count again and
  // expects it to have dropped by one. With three names and row 1 swiped, it has to find two.
  mDataSource_.erase(mDataSource_.begin() + static_cast<std::ptrdiff_t>(row));
  tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::None);
  postChanged();
}

void KWBlackListViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                                 const NSIndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < mDataSource_.size()) {
    // The name is copied because the queued block runs later, when the list may have changed. The
    // weak pointer lets the screen go away in the meantime.
    const std::string name = mDataSource_[row];
    std::weak_ptr<KWBlackListViewController> weak = selfPtr();
    dispatchMain([weak, name] {
      if (auto self = weak.lock()) self->selectedObject(name);
    });
    // Set after queuing but still ahead of the block, which waits for the main loop. The editor
    // therefore opens with the row already recorded.
    editorRow_ = static_cast<int>(indexPath.row());
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace qimu
