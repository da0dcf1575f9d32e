#pragma once
// The member's lists in the user centre: topic lists whose channels, addresses and parser come
// from the member (BBSAuthor). UserThreadTopicViewController shows the member's thread lists
// (favourites, topics, replies, reading; or another member's topics and replies);
// UserMsgViewController the message lists, whose rows are MsgItemCell and whose tapped
// message shows in an alert. Both are made from the interface file "TopicViewController".
// A channel without an address loads nothing and shows an empty list. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "screens/account/user_centre_page.h"
#include "screens/lists/item_cell.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

// What the two lists share: the member, the channel and the navigation controller; the
// channel's hooks are the subclass's.
class UserCentreListViewController : public TopicViewController, public UserCentrePage {
 public:
  using TopicViewController::TopicViewController;

  const std::shared_ptr<BBSAuthor>& author() const { return author_; }
  void setAuthor(std::shared_ptr<BBSAuthor> author) override { author_ = std::move(author); }
  int selectIndex() const { return selectIndex_; }
  void setSelectIndex(int index) { selectIndex_ = index; }
  void setNav(const std::shared_ptr<UINavigationController>& nav) override { nav_ = nav; }

  // The channel titles, the list address and the parser class of a channel.
  virtual std::optional<std::vector<std::string>> channelTitles() const = 0;
  virtual OptString channelRequest(int index) const = 0;
  virtual OptString channelParserClass(int index) const = 0;

  // Sets the address of the current channel, empties the list and loads it 0.1 s later.
  void refreshUserData();

  Array getSectionArray() override;
  std::string parserClass() override;
  UINavigationController* getNavigationController() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  void viewDidLoad() override;

 private:
  std::shared_ptr<BBSAuthor> author_;
  int selectIndex_ = 0;
  std::weak_ptr<UINavigationController> nav_;
};

class UserThreadTopicViewController : public UserCentreListViewController {
 public:
  using UserCentreListViewController::UserCentreListViewController;
  std::string className() const override { return "UserThreadTopicViewController"; }
  std::optional<std::vector<std::string>> channelTitles() const override;
  OptString channelRequest(int index) const override;
  OptString channelParserClass(int index) const override;
};

class UserMsgViewController : public UserCentreListViewController {
 public:
  static constexpr char kDeleteMessageNotification[] = "_BBSUSER_CENTER_DELETE_MSG_";

  using UserCentreListViewController::UserCentreListViewController;
  ~UserMsgViewController() override;
  std::string className() const override { return "UserMsgViewController"; }
  std::optional<std::vector<std::string>> channelTitles() const override;
  OptString channelRequest(int index) const override;
  OptString channelParserClass(int index) const override;

  std::string itemCellClass() override { return "MsgItemCell"; }
  // A tapped message shows its text in an alert; no thread opens.
  bool willPresendThreadWithItem(const ObjectPtr& item) override;
  // Nothing posts the notification; the list does nothing with it.
  void deleteMessageNotification(const Notification&) {}
  void addObservers() override;
  void removeObservers() override;
};

// A message row: the message's text and the other party.
class MsgItemCell : public ItemCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  MsgItemCell();
  std::string className() const override { return "MsgItemCell"; }
  void updateUI() override;
};

// A row with a title and a rounded message label (no screen shows it).
class UserCenterCell : public UITableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  UserCenterCell();
  std::string className() const override { return "UserCenterCell"; }
  const std::shared_ptr<UILabel>& title() const { return title_; }
  const std::shared_ptr<UILabel>& message() const { return message_; }
  void awakeFromNib();
  void updateBackground();

 private:
  std::shared_ptr<UILabel> title_;
  std::shared_ptr<UILabel> message_;
};

}  // namespace qimu
