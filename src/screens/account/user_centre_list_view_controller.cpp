/*
 * Implements the member's thread and message lists and the cells for their rows. The shared base
 * keeps the selected channel index and asks its subclass for the titles, the request and the
 * parser class of that channel; the subclasses pass these questions on to the author. Choosing a
 * channel stores the index, clears the rows and starts a delayed load. The message list also shows
 * a tapped message in an alert and listens for the delete notification.
 */
#include "screens/account/user_centre_list_view_controller.h"

#include "engine/app/settings.h"
#include "engine/model/bbs_msg_item.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"

namespace qimu {
namespace {

// The list starts loading this long after a channel was chosen.
constexpr double kUserListReloadDelay = 0.1;

// The message over two lines, the other party and the date on the line below.
std::vector<ObjectPtr> buildMsgItemCell() {
  auto cell = std::make_shared<MsgItemCell>();
  cell->setFrame(CGRectMake(0, 0, 320, TopicViewController::kRowHeight));
  // Adds each label to the cell's content view before returning it, so the calls below only place
  // and style them. The two lower labels meet at x = 160 (10 to 160 and 160 to 310) and do not
  // overlap.
  auto label = [&cell](CGRect frame, double size, NSTextAlignment alignment) {
    auto view = std::make_shared<UILabel>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setFont(UIFont::systemFontOfSize(size));
    view->setTextAlignment(alignment);
    cell->contentView()->addSubview(view);
    return view;
  };
  auto title = label(CGRectMake(10, 4, 300, 40), ItemCell::kTitleFontSize, NSTextAlignment::Left);
  title->setNumberOfLines(2);
  auto writer = label(CGRectMake(10, 47, 150, 18), 12, NSTextAlignment::Left);
  auto date = label(CGRectMake(160, 47, 150, 18), 12, NSTextAlignment::Right);
  auto indicator = std::make_shared<UIView>(CGRectMake(0, 0, 3, TopicViewController::kRowHeight));
  indicator->setHidden(true);
  cell->contentView()->addSubview(indicator);
  cell->setOutlets(title, date, writer, nullptr, indicator);
  return {cell};
}

std::vector<ObjectPtr> buildUserCenterCell() {
  auto cell = std::make_shared<UserCenterCell>();
  // The cell is built in code, so awakeFromNib is called by hand; without it the badge would keep
  // square corners.
  cell->awakeFromNib();
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> MsgItemCell::interfaceFileObjects() {
  return buildMsgItemCell();
}
std::vector<ObjectPtr> UserCenterCell::interfaceFileObjects() {
  return buildUserCenterCell();
}

// ---- The shared list ----

void UserCentreListViewController::refreshUserData() {
  // The request is set and the old rows are cleared at once, so the previous channel's items do
  // not stay under the new channel while the load waits. The delayed call holds a weak pointer,
  // because the screen may be closed within that tenth of a second.
  setTopicURL(channelRequest(selectIndex_));
  items().reset();
  if (tableView()) tableView()->reloadData();
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(kUserListReloadDelay, this, "startLoading", [weak] {
    if (auto self = std::static_pointer_cast<UserCentreListViewController>(weak.lock())) {
      self->startLoading();
    }
  });
}

Array UserCentreListViewController::getSectionArray() {
  Array titles;
  // No author or no channels gives an empty array, not an error.
  if (auto channels = channelTitles()) {
    for (const std::string& title : *channels) titles.push_back(Value(title));
  }
  return titles;
}

std::string UserCentreListViewController::parserClass() {
  // Follows the same index as the request, so a page is parsed by the class meant for its channel;
  // the topic list's own parser serves when the author names none.
  return channelParserClass(selectIndex_).value_or(TopicViewController::parserClass());
}

UINavigationController* UserCentreListViewController::getNavigationController() {
  // nav_ is a weak reference, so the list does not keep the navigation controller alive. The
  // result is null once that is gone, and callers should not store the raw pointer.
  return nav_.lock().get();
}

void UserCentreListViewController::didSelecteChannel(ChannelView&, long index) {
  // The index has to be stored first, since refreshUserData builds the request from it.
  selectIndex_ = static_cast<int>(index);
  refreshUserData();
}

void UserCentreListViewController::viewDidLoad() {
  // Set before the base set-up runs, so that it already finds the selected channel's request.
  setTopicURL(channelRequest(selectIndex_));
  TopicViewController::viewDidLoad();
}

// ---- The member's threads ----

std::optional<std::vector<std::string>> UserThreadTopicViewController::channelTitles() const {
  // All the author queries of both lists give nullopt without an author, which the shared base
  // turns into no titles and the default parser.
  return author() ? author()->getThreadChannel() : std::nullopt;
}

OptString UserThreadTopicViewController::channelRequest(int index) const {
  return author() ? author()->getThreadRequest(index) : std::nullopt;
}

OptString UserThreadTopicViewController::channelParserClass(int index) const {
  return author() ? author()->getThreadParserClass(index) : std::nullopt;
}

// ---- The member's messages ----

UserMsgViewController::~UserMsgViewController() {
  // The observer's callback holds a raw this, so it must not outlive the object. Removing it here
  // covers the case where removeObservers was not called.
  NotificationCenter::defaultCenter().removeObserver(this, kDeleteMessageNotification);
}

std::optional<std::vector<std::string>> UserMsgViewController::channelTitles() const {
  return author() ? author()->getMessageChannel() : std::nullopt;
}

OptString UserMsgViewController::channelRequest(int index) const {
  return author() ? author()->getMessageRequest(index) : std::nullopt;
}

OptString UserMsgViewController::channelParserClass(int index) const {
  return author() ? author()->getMessageParserClass(index) : std::nullopt;
}

// Shows the text in an alert, empty if the row is no BBSItem or has no content, and returns true
// in every case.
bool UserMsgViewController::willPresendThreadWithItem(const ObjectPtr& item) {
  auto message = std::dynamic_pointer_cast<BBSItem>(item);
  NLBaseAlert::SystemAlert(message ? message->content.value_or("") : std::string());
  return true;
}

void UserMsgViewController::addObservers() {
  UserCentreListViewController::addObservers();
  NotificationCenter::defaultCenter().addObserver(
      this, kDeleteMessageNotification, nullptr,
      [this](const Notification& notification) { deleteMessageNotification(notification); });
}

void UserMsgViewController::removeObservers() {
  UserCentreListViewController::removeObservers();
  NotificationCenter::defaultCenter().removeObserver(this, kDeleteMessageNotification);
}

// ---- Rows ----

MsgItemCell::MsgItemCell() : ItemCell("MsgItemCell") {}

void MsgItemCell::updateUI() {
  updateBackground();
  // The cast is null for an item that is not a message; such a row still shows its content and
  // date but leaves the writer blank.
  auto message = std::dynamic_pointer_cast<BBSMsgItem>(item());
  if (!item()) {
    // Cells are reused, so the texts of the previous row have to be cleared when there is no item.
    if (titleLabel()) titleLabel()->setText(std::nullopt);
    if (writterLabel()) writterLabel()->setText(std::nullopt);
    if (dateLabel()) dateLabel()->setText(std::nullopt);
    return;
  }
  if (titleLabel()) titleLabel()->setText(item()->content);
  if (writterLabel()) writterLabel()->setText(message ? message->otherAuthor : std::nullopt);
  if (dateLabel()) dateLabel()->setText(item()->postDateString);
}

UserCenterCell::UserCenterCell() : UITableViewCell(UITableViewCellStyle::Default, "UserCenterCell") {
  // Both labels are made here, so awakeFromNib and updateBackground can use them without null
  // checks.
  title_ = std::make_shared<UILabel>(CGRectMake(12, 10, 200, 24));
  message_ = std::make_shared<UILabel>(CGRectMake(250, 12, 40, 20));
  message_->setTextAlignment(NSTextAlignment::Center);
  contentView()->addSubview(title_);
  contentView()->addSubview(message_);
}

void UserCenterCell::awakeFromNib() {
  // Half of the label's height of 20, which makes its ends fully round.
  message_->layer()->setCornerRadius(10);
  message_->layer()->setMasksToBounds(true);
}

void UserCenterCell::updateBackground() {
  auto settings = Settings::defaultSetting();
  setBackgroundColor(settings->backgroundColor());
  title_->setTextColor(settings->frontColor());
}

}  // namespace qimu
