// The editor's screen: its interface file, set-up, rows and text operations.
#include "screens/editors/reply_text_view_controller.h"

#include "common/app/uiviewcontroller_tracker.h"
#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/navigtion_title_button.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_screen.h"
#include "screens/editors/reply_owner_cell.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_topic_cell.h"

namespace qimu {

namespace {

constexpr double kEditorBarHeight = 44;

}  // namespace

// The editor's interface file: the bar (back button, title, send button) along the top and the
// table below it.
UIViewPtr ReplyTextViewController::buildInterfaceFileView() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double width = bounds.size.width;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto bar = std::make_shared<NavigationView>(CGRectMake(0, 0, width, kEditorBarHeight));
  // The tags are the link to wireInterfaceFile, which finds each part by its tag. A part without
  // its tag would stay unwired.
  bar->setTag(ReplyTextViewController::kNavViewTag);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(6, 6, 32, 32));
  back->setTag(ReplyTextViewController::kBackButtonTag);
  back->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin);
  // Equal gaps of 60 keep the title centred between the buttons: at a width of 320 it covers 60 to
  // 260.
  auto title = std::make_shared<UILabel>(CGRectMake(60, 0, width - 120, kEditorBarHeight));
  title->setTag(ReplyTextViewController::kTitleLabelTag);
  title->setText(std::string("回复"));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setFont(UIFont::boldSystemFontOfSize(18));
  title->setBackgroundColor(UIColor::clearColor());
  title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto send = UIButton::buttonWithType(UIButtonType::Custom);
  // At a width of 320 the button starts at 282 and ends at 314, the same 6 point margin that the
  // back button has on the left.
  send->setFrame(CGRectMake(width - 38, 6, 32, 32));
  send->setTag(ReplyTextViewController::kSendButtonTag);
  send->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  bar->addSubview(back);
  bar->addSubview(title);
  bar->addSubview(send);

  auto table = std::make_shared<UITableView>(
      CGRectMake(0, kEditorBarHeight, width, bounds.size.height - kEditorBarHeight));
  table->setTag(ReplyTextViewController::kTableViewTag);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // The bar is added after the table and therefore lies above it.
  root->addSubview(table);
  root->addSubview(bar);
  return root;
}

ReplyTextViewController::~ReplyTextViewController() {
  // Delayed calls registered for this object are dropped first, so none of them is left to run for
  // a destroyed editor.
  RunLoop::main().cancelPerforms(this);
  if (mReplyRequest_) {
    // The delegate is cleared before the cancel, so that a callback from cancelling has no
    // half-destroyed editor to reach.
    mReplyRequest_->setDelegate({});
    if (mReplyRequest_->isExecuting()) mReplyRequest_->cancel();
  }
  if (mWordsView_) mWordsView_->setDelegate({});
  if (mSView_) mSView_->setDelegate({});
}

// ---- Set-up ----

void ReplyTextViewController::loadView() {
  KWProgressKeyViewController::loadView();
  // The lookup by tag needs the finished view, so it follows the base loadView.
  wireInterfaceFile();
}

void ReplyTextViewController::wireInterfaceFile() {
  const UIViewPtr& root = view();
  navView_ = viewWithTag<NavigationView>(root, kNavViewTag);
  mTableView_ = viewWithTag<UITableView>(root, kTableViewTag);
  mLabel_ = viewWithTag<UILabel>(root, kTitleLabelTag);
  btnBack_ = viewWithTag<UIButton>(root, kBackButtonTag);
  btnSend_ = viewWithTag<UIButton>(root, kSendButtonTag);
  if (!mTableView_) {
    // A screen made without the interface file still has its table.
    mTableView_ = std::make_shared<UITableView>(root->bounds());
    mTableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleHeight);
    root->addSubview(mTableView_);
  }
  // shared_from_this requires that a shared_ptr already owns the controller. The table and the
  // buttons get weak pointers because the controller owns them in turn.
  auto self = std::static_pointer_cast<ReplyTextViewController>(shared_from_this());
  std::weak_ptr<ReplyTextViewController> weak = self;
  mTableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(self));
  mTableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(self));
  // Either button may be absent, as in a screen without the interface file's bar, so each is wired
  // on its own.
  if (btnBack_) {
    btnBack_->addTarget(TargetAction(weak, "backAction:",
                                     [weak](const ObjectPtr& button) {
                                       if (auto editor = weak.lock()) editor->backAction(button);
                                     }),
                        UIControlEventTouchUpInside);
  }
  if (btnSend_) {
    btnSend_->addTarget(TargetAction(weak, "sendAction:",
                                     [weak](const ObjectPtr& button) {
                                       if (auto editor = weak.lock()) editor->sendAction(button);
                                     }),
                        UIControlEventTouchUpInside);
  }
}

void ReplyTextViewController::viewDidLoad() {
  // The draft is loaded before the rows are requested by reloadData at the end of this method.
  loadCacheData();
  KWProgressKeyViewController::viewDidLoad();
  const Settings& settings = *Settings::defaultSetting();
  view()->setBackgroundColor(settings.backgroundColor());
  mTableView_->setBackgroundColor(settings.backgroundColor2());
  if (mLabel_) mLabel_->setTextColor(settings.frontColor());
  if (btnBack_) {
    btnBack_->setImage(imageNamed(settings.night() ? "nav_btn_back_nt.png" : "nav_btn_back.png"),
                       UIControlStateNormal);
  }
  if (btnSend_) btnSend_->setImage(imageNamed("nav_btn_sent_nt.png"), UIControlStateNormal);
  // This must be set before reloadData, as the row count, the row kinds and the heights all depend
  // on it.
  showUser_ = true;
  static const char* const kCategories[] = {"回帖", "发帖", "报告"};
  const int type = trackerType();
  // The type is an index into the table above: the new-topic composer returns 1 and is tracked as
  // "发帖". A type outside 0 to 2 is not tracked at all.
  if (type >= 0 && type <= 2) trackCategory(*this, std::string(kCategories[type]));
  mTableView_->reloadData();
}

void ReplyTextViewController::handleCustomTopViewAtViewDidLoad() {
  if (navView_) resetView(navView_, 20, 0);
  if (mTableView_) resetView(mTableView_, 20, -20);
}

bool ReplyTextViewController::lightStatusBar() const { return Settings::defaultSetting()->night(); }

std::optional<UIColor> ReplyTextViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

CGRect ReplyTextViewController::MBFrame() {
  // viewIfLoaded avoids loading the view merely to answer a question about its frame; before
  // loading, the answer is an empty rectangle.
  UIViewPtr root = viewIfLoaded();
  if (!root) return CGRectZero;
  CGRect frame = root->bounds();
  const bool tabletLandscape = Utility::isiPad() && isLandscapeMode();
  // A height of 480 gives 480 * 3 / 4 = 360. On an iPad in landscape a height of 768 gives 768 * 3
  // / 5 = 460.8.
  frame.size.height = frame.size.height * (tabletLandscape ? 3.0 / 5.0 : 3.0 / 4.0);
  if (dissDelegate()) frame.origin.y += 44;
  return frame;
}

void ReplyTextViewController::viewDidAppear(bool animated) {
  KWProgressKeyViewController::viewDidAppear(animated);
  // Subclasses choose which row gets the keyboard by overriding this hook, as the new-topic
  // composer does for its title.
  showDefaultKeyBoard();
}

void ReplyTextViewController::showDefaultKeyBoard() { showKeyBoard(); }

// ---- Rows ----

long ReplyTextViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  // Title, poster and text make three rows; with the upper two hidden just the text row remains.
  // The cell, height and lookup methods rely on the same layout and must change together with this
  // count.
  return showUser_ ? 3 : 1;
}

UITableViewCellPtr ReplyTextViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  // With the upper rows hidden the text moves to row 0, so the row number must not be used to
  // choose the cell.
  if (!showUser_) return configurePostTextCell(tableView);
  switch (indexPath.row()) {
    case 0:
      return configureTitleCell(tableView);
    case 1:
      return configurePosterCell(tableView);
    default:
      return configurePostTextCell(tableView);
  }
}

std::optional<double> ReplyTextViewController::tableViewHeightForRowAtIndexPath(
    UITableView&, const NSIndexPath& indexPath) {
  // Rows 0 and 1 are short while they are shown. The text row gets the tall height, whether it
  // stands at row 2 or at row 0.
  if (showUser_ && indexPath.row() < 2) return kShortRowHeight;
  return kTextRowHeight;
}

namespace {

// A reused cell of that identifier, else one from the interface file of that name without a
// selection highlight.
template <class Cell>
std::shared_ptr<Cell> editorCell(UITableView& tableView, const std::string& name, bool* created) {
  *created = false;
  // A dequeued cell of another type fails the cast and is treated as no cell, so a new one is
  // loaded.
  if (auto reused = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(name))) {
    return reused;
  }
  auto cell = Utility::loadNib<Cell>(name);
  if (!cell) {
    qlog("The editor's row \"" + name + "\" has no interface file");
    return nullptr;
  }
  // The caller learns through created that the cell is new and may need its first content. On a
  // failed load created stays false and the result is null.
  cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
  *created = true;
  return cell;
}

}  // namespace

UITableViewCellPtr ReplyTextViewController::configureTitleCell(UITableView& tableView) {
  bool created = false;
  auto cell = editorCell<ReplyTopicCell>(tableView, "ReplyTopicCell", &created);
  if (!cell) return nullptr;
  // The label is not editable here, so writing it on every configuration loses nothing, unlike the
  // text row.
  if (cell->topicLabel()) cell->topicLabel()->setText(defaultReplyTitle());
  cell->updateBackground();
  return cell;
}

UITableViewCellPtr ReplyTextViewController::configurePosterCell(UITableView& tableView) {
  bool created = false;
  auto cell = editorCell<ReplyOwnerCell>(tableView, "ReplyOwnerCell", &created);
  if (!cell) return nullptr;
  if (cell->ownerLabel()) cell->ownerLabel()->setText(Settings::defaultSetting()->username());
  cell->updateBackground();
  return cell;
}

UITableViewCellPtr ReplyTextViewController::configurePostTextCell(UITableView& tableView) {
  bool created = false;
  auto cell = editorCell<ReplyTextCell>(tableView, "ReplyTextCell", &created);
  if (!cell) return nullptr;
  if (cell->mTextView()) {
    // The initial content goes into a new cell alone. A reused one already holds the user's text,
    // which this line would otherwise replace.
    if (created) cell->mTextView()->setText(initContent_);
    cell->mTextView()->setKeyboardAppearance(
        static_cast<UIKeyboardAppearance>(Settings::defaultSetting()->keyboardAppearance()));
  }
  return cell;
}

void ReplyTextViewController::toggeUser(const ObjectPtr& sender) {
  // The flag flips before the table is told, because the table then asks for the new row count: 1
  // becomes 3 on insert and 3 becomes 1 on delete, matching the two index paths.
  showUser_ = !showUser_;
  const std::vector<NSIndexPath> rows = {NSIndexPath::indexPathForRow(0, 0),
                                         NSIndexPath::indexPathForRow(1, 0)};
  if (showUser_) {
    mTableView_->insertRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
  } else {
    mTableView_->deleteRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
  }
  // Another kind of sender, or none, still toggles the rows; just the menu arrow state is skipped.
  if (auto button = std::dynamic_pointer_cast<NavigtionTitleButton>(sender)) {
    button->setMenuDown(showUser_);
  }
}

UITableViewCellPtr ReplyTextViewController::replayTitleTextCellFromTableView() {
  // While the upper rows are hidden row 0 is the text row, so returning it as the title would be
  // wrong. The result is untyped: postTitle casts it to ReplyTopicCell, and the new-topic composer
  // casts it to PostTitleCell.
  if (!showUser_ || !mTableView_) return nullptr;
  return mTableView_->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
}

std::shared_ptr<ReplyTextCell> ReplyTextViewController::replayTextCellFromTableView() {
  if (!mTableView_) return nullptr;
  // The text row's index follows showUser_: 2 with the upper rows, 0 without them.
  return std::dynamic_pointer_cast<ReplyTextCell>(
      mTableView_->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(showUser_ ? 2 : 0, 0)));
}

std::optional<std::string> ReplyTextViewController::defaultReplyTitle() const {
  // The item's title wins whenever it is present, even as an empty string; postTitle_ is used when
  // there is no item or it has no title.
  if (bbsItem_ && bbsItem_->title) return bbsItem_->title;
  return postTitle_;
}

std::optional<std::string> ReplyTextViewController::postTitle() {
  // The label on screen is preferred. The default title serves when the row is hidden, missing or
  // of another type.
  if (auto row = std::dynamic_pointer_cast<ReplyTopicCell>(replayTitleTextCellFromTableView())) {
    if (row->topicLabel()) return row->topicLabel()->text();
  }
  return defaultReplyTitle();
}

// ---- Text ----

std::shared_ptr<UITextView> ReplyTextViewController::textView() {
  std::shared_ptr<ReplyTextCell> cell = replayTextCellFromTableView();
  return cell ? cell->mTextView() : nullptr;
}

void ReplyTextViewController::setReplyText(const std::string& text) {
  // Without a text row the new text is dropped, not kept for later.
  if (auto field = textView()) field->setText(text);
}

std::optional<std::string> ReplyTextViewController::postMessage() {
  std::shared_ptr<ReplyTextCell> cell = replayTextCellFromTableView();
  // No row gives nothing, while an empty row gives an empty string.
  // NewThreadViewController::sendAction treats both as missing content.
  if (!cell) return std::nullopt;
  return cell->replyText();
}

void ReplyTextViewController::addTextToReplayTextField(const std::optional<std::string>& text) {
  std::shared_ptr<UITextView> field = textView();
  if (!field || !text) return;
  std::string value = field->text();
  // Existing text is closed with a line break first: "a" plus "b" becomes "a\r\nb\r\n", and an
  // empty field receives just "b\r\n".
  if (!value.empty()) value += "\r\n";
  field->setText(value + *text + "\r\n");
}

void ReplyTextViewController::addCustomTextReplayToTextField(
    const std::optional<std::string>& text) {
  std::shared_ptr<UITextView> field = textView();
  if (!field || !text) return;
  // The word joins directly onto the existing text, with a break after it: "a" plus "b" becomes
  // "ab\n".
  field->setText(field->text() + *text + "\n");
}

void ReplyTextViewController::removeTextFromReplayTextField(unsigned long length, bool option) {
  std::shared_ptr<UITextView> field = textView();
  if (!field || !option) return;
  const std::string& value = field->text();
  // The length counts UTF-16 units, not bytes of the UTF-8 string. "ab" followed by an emoji that
  // needs a surrogate pair has 4 units, so removing 2 leaves "ab".
  const size_t units = utf16Length(value);
  // The test guards the unsigned subtraction: removing 9 from 4 units keeps 0 and empties the
  // field instead of wrapping to a huge number.
  const size_t keep = units > length ? units - length : 0;
  field->setText(utf16Substring(value, 0, keep));
}

void ReplyTextViewController::disableTextInput() {
  if (auto field = textView()) field->setUserInteractionEnabled(false);
}

void ReplyTextViewController::enableTextInput() {
  if (auto field = textView()) field->setUserInteractionEnabled(true);
}

bool ReplyTextViewController::textCellFirstResponder() {
  // The row is looked up afresh on each call, so the answer follows the table's current layout,
  // and a missing row counts as not having the keyboard.
  std::shared_ptr<ReplyTextCell> cell = replayTextCellFromTableView();
  return cell && cell->rowIsFirstResponder();
}

void ReplyTextViewController::SmiliesViewInputText(SmiliesView&, const std::string& text) {
  addTextToReplayTextField(text);
}

void ReplyTextViewController::SmiliesViewRemoveLength(SmiliesView&, unsigned long length,
                                                      bool option) {
  removeTextFromReplayTextField(length, option);
}

void ReplyTextViewController::KWWordsViewInputObject(KWWordsView&, const BBSComWordPtr& word) {
  if (!word) return;
  // A word whose content is not a string is ignored. The words view thus uses the direct append,
  // while the smilies view uses the one that first adds a line break.
  if (const std::string* content = word->content.string()) addCustomTextReplayToTextField(*content);
}

}  // namespace qimu
