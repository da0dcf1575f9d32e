#pragma once
// UserAccountViewController: one member of the forum. For the logged-in user ("  我的信息"):
// a segment bar over three pages - the member's thread lists (favourites, own topics, own
// replies, recent reading), the message lists and the tool page (log out, remove account).
// For another member ("  TA的帖子"): only that member's topics and replies, and a button that
// puts the member on the black list or takes them off it. The avatar loads in the
// background. Built from its interface file "UserAccountViewController"; the opener sets the
// member before the view loads (AuthorPageShowing). Main thread.
#include <memory>
#include <string>

#include "engine/model/bbs_author.h"
#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/yr_photo.h"
#include "screens/lists/segment_view.h"

namespace qimu {

class UserAccountViewController : public BaseModalViewController,
                                  public YRPhotoDelegate,
                                  public AuthorPageShowing {
 public:
  static constexpr char kInterfaceFile[] = "UserAccountViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kOwnCaption[] = "  我的信息";
  static constexpr char kOtherCaption[] = "  TA的帖子";
  static constexpr char kAddFilterTitle[] = "加入黑名单";
  static constexpr char kRemoveFilterTitle[] = "取消";
  static constexpr char kAddedText[] = "成功加入黑名单,将过滤此人相关言论！";
  static constexpr char kRemovedText[] = "已经从黑名单中删除！";
  static constexpr double kHeaderHeight = 120;
  enum : long {
    kTopHolderTag = 51901,
    kImageTag,
    kNameTag,
    kCaptionTag,
    kFilterLabelTag,
    kFilterButtonTag,
    kCloseButtonTag,
    kSegmentTag,
    kThreadButtonTag,
    kMessageButtonTag,
    kActionButtonTag,
    kContainerTag,
  };

  UserAccountViewController() : UserAccountViewController(kInterfaceFile) {}
  explicit UserAccountViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  ~UserAccountViewController() override;
  std::string className() const override { return "UserAccountViewController"; }

  const std::shared_ptr<BBSAuthor>& author() const { return author_; }
  void setAuthor(std::shared_ptr<BBSAuthor> author) override { author_ = std::move(author); }
  int selectIndex() const { return selectIndex_; }

  // ---- Pages ----
  void thread(const ObjectPtr&) { showViewController(0); }
  void message(const ObjectPtr&) { showViewController(1); }
  void action(const ObjectPtr&) { showViewController(2); }
  void showViewController(int index);
  UIViewControllerPtr getThreadListViewController();
  UIViewControllerPtr getMsgViewController();
  UIViewControllerPtr getUserToolViewController();
  void focus(int index);
  const UIViewControllerPtr& threadViewController() const { return threadViewController_; }
  const UIViewControllerPtr& msgViewController() const { return msgViewController_; }
  const UIViewControllerPtr& toolViewController() const { return toolViewController_; }
  const UIViewControllerPtr& currentViewController() const { return currentViewController_; }

  // ---- Black list and leaving ----
  void filterAction(const ObjectPtr& sender);
  void upFilterTitle();
  void close(const ObjectPtr& sender);

  // ---- Avatar ----
  const std::shared_ptr<YRPhoto>& facePhoto() const { return facePhoto_; }
  void photoDidFinishLoading(YRPhoto& photo) override;
  void photoDidFailToLoad(YRPhoto&) override {}

  void updateBackground();

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Views ----
  const std::shared_ptr<SegmentView>& segView() const { return segView_; }
  const std::shared_ptr<UIButton>& b1() const { return b1_; }
  const std::shared_ptr<UIButton>& b2() const { return b2_; }
  const std::shared_ptr<UIButton>& b3() const { return b3_; }
  const UIViewPtr& container() const { return container_; }
  const UIViewPtr& topHolder() const { return topHolder_; }
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<UILabel>& titleLable() const { return titleLable_; }
  const std::shared_ptr<UILabel>& taLabel() const { return taLabel_; }
  const std::shared_ptr<UILabel>& filterLabel() const { return filterLabel_; }
  const std::shared_ptr<UIButton>& filterButton() const { return filterButton_; }
  const std::shared_ptr<UIButton>& closeButton() const { return closeButton_; }

 private:
  UIViewControllerPtr pageFor(int index);
  std::shared_ptr<UINavigationController> navigationControllerPtr();

  std::shared_ptr<BBSAuthor> author_;
  int selectIndex_ = 0;
  UIViewControllerPtr threadViewController_;
  UIViewControllerPtr msgViewController_;
  UIViewControllerPtr toolViewController_;
  UIViewControllerPtr currentViewController_;
  std::shared_ptr<YRPhoto> facePhoto_;

  std::shared_ptr<SegmentView> segView_;
  std::shared_ptr<UIButton> b1_, b2_, b3_;
  UIViewPtr container_;
  UIViewPtr topHolder_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> titleLable_;
  std::shared_ptr<UILabel> taLabel_;
  std::shared_ptr<UILabel> filterLabel_;
  std::shared_ptr<UIButton> filterButton_;
  std::shared_ptr<UIButton> closeButton_;
};

}  // namespace qimu
