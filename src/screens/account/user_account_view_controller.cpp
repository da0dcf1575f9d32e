/*
 * Builds the member screen in code and runs it: a header, a segment bar and an area that holds one
 * child page at a time. loadView finds the views by tag and wires the buttons, then viewDidLoad
 * adapts the layout to the logged-in member or another one and shows page 0. The segment buttons
 * go through showViewController, which swaps the child controller and takes pages from a cache
 * filled on first use. The author has to be set before the view loads, because the header texts,
 * the layout and the pages are all derived from it there.
 */
#include "screens/account/user_account_view_controller.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/account/user_centre_page.h"
#include "screens/account/user_tool_view_controller.h"

namespace qimu {
namespace {

// Used both for the bar's own height and for the page area's offset, so the two stay flush.
constexpr double kSegmentHeight = 40;

// loadView looks these views up by tag, so a tag changed or dropped here leaves the matching
// member null there. The vertical split for a 320 by 568 screen is: header 0 to 120, segment bar
// 120 to 160, page area 160 to 568, which is 408 high.
std::vector<ObjectPtr> buildUserAccountInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  const double h = bounds.size.height;
  const double header = UserAccountViewController::kHeaderHeight;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto top = std::make_shared<UIView>(CGRectMake(0, 0, w, header));
  top->setTag(UserAccountViewController::kTopHolderTag);
  top->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto close = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(6, 24, 32, 32));
  close->setTag(UserAccountViewController::kCloseButtonTag);
  close->setBackgroundImage(imageNamed("nav_btn_back.png"), UIControlStateNormal);
  top->addSubview(close);
  auto face = std::make_shared<UIImageView>(CGRectMake(48, 34, 60, 60));
  face->setTag(UserAccountViewController::kImageTag);
  top->addSubview(face);
  auto name = std::make_shared<UILabel>(CGRectMake(120, 36, w - 130, 24));
  name->setTag(UserAccountViewController::kNameTag);
  name->setFont(UIFont::boldSystemFontOfSize(17));
  name->setTextColor(UIColor::whiteColor());
  top->addSubview(name);
  auto caption = std::make_shared<UILabel>(CGRectMake(120, 70, 90, 24));
  caption->setTag(UserAccountViewController::kCaptionTag);
  caption->setFont(UIFont::systemFontOfSize(14));
  caption->setTextColor(UIColor::whiteColor());
  caption->setBackgroundColor(UIColor::colorWithWhite(0, 0.25));
  top->addSubview(caption);
  auto filter = std::make_shared<UILabel>(CGRectMake(w - 100, 70, 90, 24));
  filter->setTag(UserAccountViewController::kFilterLabelTag);
  filter->setFont(UIFont::systemFontOfSize(14));
  filter->setTextAlignment(NSTextAlignment::Center);
  filter->setTextColor(UIColor::whiteColor());
  filter->setBackgroundColor(UIColor::colorWithWhite(0, 0.25));
  top->addSubview(filter);
  // The label only draws the text; this button has the same frame and no look of its own, and is
  // added after the label so that it lies on top and gets the taps.
  auto filterButton = std::make_shared<UIButton>(UIButtonType::Custom, filter->frame());
  filterButton->setTag(UserAccountViewController::kFilterButtonTag);
  top->addSubview(filterButton);
  root->addSubview(top);

  auto segment = std::make_shared<SegmentView>(CGRectMake(0, header, w, kSegmentHeight));
  segment->setTag(UserAccountViewController::kSegmentTag);
  segment->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  const char* titles[] = {"帖子", "消息", "设置"};
  // Titles and tags are paired by position, and loadView wires these tags to pages 0, 1 and 2 in
  // the same order. Reordering one array alone would put a title over the wrong page.
  const long tags[] = {UserAccountViewController::kThreadButtonTag,
                       UserAccountViewController::kMessageButtonTag,
                       UserAccountViewController::kActionButtonTag};
  for (int i = 0; i < 3; ++i) {
    auto button =
        std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(w / 3 * i, 0, w / 3, kSegmentHeight));
    button->setTag(tags[i]);
    button->setTitle(std::string(titles[i]), UIControlStateNormal);
    button->setTitleColor(UIColor::colorWithWhite(0.5, 1), UIControlStateNormal);
    segment->addSubview(button);
  }
  root->addSubview(segment);

  auto container = std::make_shared<UIView>(
      CGRectMake(0, header + kSegmentHeight, w, h - header - kSegmentHeight));
  container->setTag(UserAccountViewController::kContainerTag);
  container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  root->addSubview(container);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> UserAccountViewController::interfaceFileObjects() {
  return buildUserAccountInterface();
}

// The photo reports back to this controller, so a load still running is cancelled when the screen
// goes. The pointer is null when the member had no usable avatar address.
UserAccountViewController::~UserAccountViewController() {
  if (facePhoto_) facePhoto_->cancelCurrentImageLoad();
}

// The base hands out a raw pointer, while the pages take a shared one. Going through
// shared_from_this joins the existing ownership instead of starting a second count that would
// delete the controller twice. Gives null when the screen is not inside a navigation controller.
std::shared_ptr<UINavigationController> UserAccountViewController::navigationControllerPtr() {
  UINavigationController* navigation = navigationController();
  if (!navigation) return nullptr;
  return std::static_pointer_cast<UINavigationController>(navigation->shared_from_this());
}

// ---- Views ----

void UserAccountViewController::loadView() {
  // The base has to load first, since the lookups below search the view it sets up.
  BaseModalViewController::loadView();
  const UIViewPtr& root = view();
  topHolder_ = viewWithTag<UIView>(root, kTopHolderTag);
  imageView_ = viewWithTag<UIImageView>(root, kImageTag);
  titleLable_ = viewWithTag<UILabel>(root, kNameTag);
  taLabel_ = viewWithTag<UILabel>(root, kCaptionTag);
  filterLabel_ = viewWithTag<UILabel>(root, kFilterLabelTag);
  filterButton_ = viewWithTag<UIButton>(root, kFilterButtonTag);
  closeButton_ = viewWithTag<UIButton>(root, kCloseButtonTag);
  segView_ = viewWithTag<SegmentView>(root, kSegmentTag);
  b1_ = viewWithTag<UIButton>(root, kThreadButtonTag);
  b2_ = viewWithTag<UIButton>(root, kMessageButtonTag);
  b3_ = viewWithTag<UIButton>(root, kActionButtonTag);
  container_ = viewWithTag<UIView>(root, kContainerTag);
  // Only logged: the screen still opens with its header, and showViewController stops before
  // making a page when there is no area to put it in.
  if (!container_) qlog("The user centre's interface file has no page area");
  // The buttons belong to this controller, so a handler holding a strong pointer back would form a
  // cycle and keep both alive. Each handler locks the weak pointer when tapped and does nothing
  // once the controller is gone.
  std::weak_ptr<Object> weak = weak_from_this();
  auto wire = [&weak](const std::shared_ptr<UIButton>& button, const char* name,
                      void (UserAccountViewController::*method)(const ObjectPtr&)) {
    if (!button) return;
    button->addTarget(TargetAction(weak, name,
                                   [weak, method](const ObjectPtr& sender) {
                                     if (auto self = std::static_pointer_cast<
                                             UserAccountViewController>(weak.lock())) {
                                       ((*self).*method)(sender);
                                     }
                                   }),
                      UIControlEventTouchUpInside);
  };
  wire(b1_, "thread:", &UserAccountViewController::thread);
  wire(b2_, "message:", &UserAccountViewController::message);
  wire(b3_, "action:", &UserAccountViewController::action);
  wire(filterButton_, "filterAction:", &UserAccountViewController::filterAction);
  wire(closeButton_, "close:", &UserAccountViewController::close);
}

void UserAccountViewController::viewDidLoad() {
  BaseModalViewController::viewDidLoad();
  if (author_ && author_->author_face) {
    // An address that does not parse leaves facePhoto_ null, and the image view simply stays
    // without an avatar.
    if (std::optional<URL> url = URL::parse(*author_->author_face)) {
      facePhoto_ = YRPhoto::photoWithURL(*url);
      facePhoto_->obtainImageInBackgroundAndNotify(
          std::static_pointer_cast<UserAccountViewController>(shared_from_this()));
    }
  }
  for (const auto& label : {taLabel_, filterLabel_}) {
    if (!label) continue;
    label->layer()->setCornerRadius(8);
    label->layer()->setMasksToBounds(true);
  }
  if (imageView_) {
    imageView_->layer()->setBorderColor(UIColor::whiteColor());
    imageView_->layer()->setBorderWidth(2);
  }
  // A missing author takes the same path as another member: no segment bar, and only the thread
  // page can be reached.
  if (author_ && author_->author_login) {
    if (taLabel_) taLabel_->setText(std::string(kOwnCaption));
  } else {
    if (taLabel_) taLabel_->setText(std::string(kOtherCaption));
    // The bar leaves the screen but segView_ keeps it alive, so later colour and focus calls still
    // have a valid object. The page area moves up from 160 to 120 to close the gap and gains the
    // bar's 40 points of height.
    if (segView_) segView_->removeFromSuperview();
    if (container_) {
      const CGRect bounds = view()->bounds();
      container_->setFrame(
          CGRectMake(0, kHeaderHeight, bounds.size.width, bounds.size.height - kHeaderHeight));
    }
  }
  if (titleLable_) titleLable_->setText(author_ ? author_->author_name : std::nullopt);
  // Comes last because the page is sized from the container's bounds, which the branch above may
  // just have changed.
  showViewController(0);
}

// Colours and the black list title are read again on each appearance, so changes made to the
// settings while another screen was in front show up on return. The navigation bar is hidden
// because the header has its own back button.
void UserAccountViewController::viewWillAppear(bool animated) {
  updateBackground();
  if (UINavigationController* navigation = navigationController()) {
    navigation->setNavigationBarHidden(true, false);
  }
  BaseModalViewController::viewWillAppear(animated);
  upFilterTitle();
}

void UserAccountViewController::viewWillDisappear(bool animated) {
  // Undoes the hiding done in viewWillAppear, so the next screen in the stack gets its navigation
  // bar back.
  if (UINavigationController* navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, false);
  }
  BaseModalViewController::viewWillDisappear(animated);
}

void UserAccountViewController::updateBackground() {
  auto settings = Settings::defaultSetting();
  if (segView_) segView_->setBackgroundColor(settings->backgroundColor2());
  if (topHolder_) {
    topHolder_->setBackgroundColor(settings->night()
                                       ? UIColor::colorWithRed(20 / 255.0, 20 / 255.0, 20 / 255.0, 1)
                                       : UIColor::colorWithRed(9 / 255.0, 143 / 255.0, 211 / 255.0, 1));
    topHolder_->setOpaque(true);
  }
  focus(selectIndex_);
}

// ---- Pages ----

UIViewControllerPtr UserAccountViewController::getThreadListViewController() {
  // The second name is the interface file: both list pages share the one of TopicViewController
  // and differ only in their class.
  return viewControllerNamed("UserThreadTopicViewController", "TopicViewController");
}

UIViewControllerPtr UserAccountViewController::getMsgViewController() {
  return viewControllerNamed("UserMsgViewController", "TopicViewController");
}

UIViewControllerPtr UserAccountViewController::getUserToolViewController() {
  return viewControllerNamed("UserToolViewController", UserToolViewController::kInterfaceFile);
}

// Returns the cached page for the index, making it on first use, so a page keeps its state while
// others are shown. Anything but 0 or 1 means the tool page, so the caller checks the range first.
// Author and navigation controller are handed over only at creation: a later setAuthor does not
// reach pages already made. If creation yields null the slot stays empty and the next call tries
// again.
UIViewControllerPtr UserAccountViewController::pageFor(int index) {
  UIViewControllerPtr* slot = index == 0   ? &threadViewController_
                              : index == 1 ? &msgViewController_
                                           : &toolViewController_;
  if (!*slot) {
    *slot = index == 0   ? getThreadListViewController()
            : index == 1 ? getMsgViewController()
                         : getUserToolViewController();
    if (auto page = std::dynamic_pointer_cast<UserCentrePage>(*slot)) {
      page->setAuthor(author_);
      page->setNav(navigationControllerPtr());
    }
  }
  return *slot;
}

// Takes the old page out completely before the new one goes in, so at most one child is attached.
// An index outside 0 to 2 is still stored in selectIndex_, but leaves the area empty. Choosing the
// current page again detaches and reattaches the same cached object.
void UserAccountViewController::showViewController(int index) {
  selectIndex_ = index;
  focus(index);
  if (currentViewController_) {
    // viewIfLoaded avoids building a view just to remove it.
    if (UIViewPtr shown = currentViewController_->viewIfLoaded()) shown->removeFromSuperview();
    currentViewController_->removeFromParentViewController();
    currentViewController_.reset();
  }
  if (index < 0 || index > 2 || !container_) return;
  UIViewControllerPtr page = pageFor(index);
  if (!page) return;
  addChildViewController(page);
  // The first call to view() loads the page, by which time pageFor has already given it the
  // author. The parent link is made before the view is added and didMoveToParentViewController
  // follows after, the order UIKit containment expects.
  page->view()->setFrame(container_->bounds());
  container_->addSubview(page->view());
  page->didMoveToParentViewController(this);
  currentViewController_ = page;
}

// Passes the bar the horizontal centre of the chosen button. With a width of 320 the middle button
// starts at about 106.7 and is about 106.7 wide, which gives 160. A bad index or a missing button
// leaves the bar as it was.
void UserAccountViewController::focus(int index) {
  if (!segView_) return;
  const std::shared_ptr<UIButton>* buttons[] = {&b1_, &b2_, &b3_};
  if (index < 0 || index > 2 || !*buttons[index]) return;
  const CGRect frame = (*buttons[index])->frame();
  segView_->focusOn(frame.origin.x + frame.size.width / 2);
}

// ---- Black list and leaving ----

void UserAccountViewController::upFilterTitle() {
  if (!filterLabel_) return;
  // Without an author the title offers adding, though filterAction then ignores the tap.
  const bool listed = author_ && Settings::defaultSetting()->isFilterPoster(author_->author_name);
  filterLabel_->setText(std::string(listed ? kRemoveFilterTitle : kAddFilterTitle));
}

// Toggles by the member's name, with the current settings entry deciding the direction. Both
// branches end in the same save, and the title is then read back from the settings rather than
// assumed.
void UserAccountViewController::filterAction(const ObjectPtr&) {
  if (!author_ || !author_->author_name) return;
  auto settings = Settings::defaultSetting();
  if (!settings->isFilterPoster(author_->author_name)) {
    settings->addFilterPoster(author_->author_name);
    showStatusBarMessage(Value(kAddedText));
  } else {
    settings->removeFilterPoster(author_->author_name);
    showStatusBarMessage(Value(kRemovedText));
  }
  settings->saveFilterPosters();
  upFilterTitle();
}

void UserAccountViewController::close(const ObjectPtr&) {
  // Inside a navigation stack the screen is popped; without one it is taken to have been presented
  // modally and is dismissed.
  if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  } else {
    dismissViewControllerAnimated(true);
  }
}

// ---- Avatar ----

void UserAccountViewController::photoDidFinishLoading(YRPhoto& photo) {
  // Compares identity so that only the photo this screen asked for can set the avatar.
  if (&photo != facePhoto_.get() || !imageView_) return;
  imageView_->setImage(photo.image());
}

}  // namespace qimu
