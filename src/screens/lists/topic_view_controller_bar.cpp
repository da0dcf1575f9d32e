// The topic list engine's navigation bar (title, weather, write and favourite buttons), its
// title menu and its pinned section, its start and its theme.
#include "common/collections/ordered_dictionary.h"
#include "engine/app/application_delegate.h"
#include "engine/app/settings.h"
#include "engine/app/weather_bar_btn_services.h"
#include "kit/base_modal_view_controller.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_split_view_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/lists/pic_item_cell.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

namespace {

constexpr char kWriteButtonImage[] = "nav_btn_write.png";
constexpr char kWeatherScreen[] = "KWWeatherViewController";

// The night flag picks the _nt pair and the favourite flag picks within that pair, so night with a
// list that is not a favourite gives topic_btn_unfavor_nt.png.
std::string favourButtonImage(bool night, bool favourite) {
  if (night) return favourite ? "topic_btn_favor_nt.png" : "topic_btn_unfavor_nt.png";
  return favourite ? "topic_btn_favor.png" : "topic_btn_unfavor.png";
}

}  // namespace

// ---- Start ----

void TopicViewController::viewDidLoad() {
  loadingPage_ = 1;
  // The list is set up before it is counted, because the selected index, the title and the switch
  // button below are set only when it has an entry.
  initTopicList();
  if (mTopicListDict_.count() > 0) {
    mTopicSelectedIndex_ = 0;
    setTitle(mTopicListDict_.keyAtIndex(0));
    // The button's action holds the screen weakly. The screen owns the button, so a strong pointer
    // inside the action could form a cycle and keep the screen alive.
    std::weak_ptr<TopicViewController> weak = topicSelf();
    mNavTopicSwitchBtn_ = NavigtionTitleButton::navigationTitleButtonWithString(
        title().value_or(""), Settings::defaultSetting()->frontColor(), showTopicSwitch_,
        TargetAction(std::weak_ptr<Object>(topicSelf()), "switchTopicAction:",
                     [weak](const ObjectPtr& sender) {
                       if (auto screen = weak.lock()) screen->switchTopicAction(sender);
                     }));
  }
  // The base class loads after the first topic is selected, so anything it asks of this screen
  // through overridden methods already sees that topic.
  PullRefreshTableViewController::viewDidLoad();
  viewDidLoad_Loading();
}

// The key of the selected topic wins: index 2 gives the third key. With no topics, a negative
// index or an index without a key, the screen's own title is the answer, and that may be absent.
OptString TopicViewController::navTitleViewText() {
  if (mTopicListDict_.count() > 0 && mTopicSelectedIndex_ >= 0) {
    if (auto key = mTopicListDict_.keyAtIndex(static_cast<size_t>(mTopicSelectedIndex_))) return key;
  }
  return title();
}

// When tabs sit inside a navigation controller, the visible bar shows the tab bar controller's
// item and not the child's, so that item is preferred. Without tabs, or when they have no item,
// the screen's own one is used.
std::shared_ptr<UINavigationItem> TopicViewController::currentNavigationItem() {
  if (UITabBarController* tabs = tabBarController()) {
    if (const auto& item = tabs->navigationItem()) return item;
  }
  return navigationItem();
}

// ---- Each appearance ----

void TopicViewController::viewWillAppear(bool animated) {
  // The item may be shared by the screens of a tab bar, so another screen can have left its title
  // and buttons on it. The branches below therefore either fill or clear the title view, the left
  // slot and the right slot at each appearance.
  PullRefreshTableViewController::viewWillAppear(animated);
  std::shared_ptr<UINavigationItem> item = currentNavigationItem();
  std::weak_ptr<TopicViewController> weak = topicSelf();
  const std::string text = navTitleViewText().value_or("");
  // The topic menu button comes first, then a button that flips the pinned section. With neither,
  // the null title view lets the plain title text show.
  if (mNavTopicSwitchBtn_) {
    item->setTitleView(mNavTopicSwitchBtn_);
    mNavTopicSwitchBtn_->updateTitle(text);
  } else if (hasTitleSwitchView()) {
    item->setTitleView(NavigtionTitleButton::navigationTitleButtonWithString(
        text, Settings::defaultSetting()->frontColor(), showTopItem_,
        TargetAction(std::weak_ptr<Object>(topicSelf()), "revertTitleSection:",
                     [weak](const ObjectPtr& sender) {
                       if (auto screen = weak.lock()) screen->revertTitleSection(sender);
                     })));
  } else {
    item->setTitleView(nullptr);
  }
  item->setTitle(navTitleViewText());

  if (hasWeather()) {
    std::shared_ptr<UIBarButtonItem> weather = getWeatherItem();
    // The weather item is cached between appearances, so its button is refreshed here; otherwise
    // it could go on showing what it had last time.
    if (auto button = WeatherBarBtnServices::buttonOf(weather)) button->update();
    item->setLeftBarButtonItem(weather);
  } else if (needAddImagBackButton()) {
    setUpImageBackButton(*this);
  } else {
    item->setLeftBarButtonItem(nullptr);
  }

  // Writing takes precedence when both hooks hold, so the favourite button appears only on lists
  // without posting. The write button is built anew at each appearance, while the favourite button
  // is kept.
  if (hasPostThread()) {
    writeButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    writeButton_->setFrame(CGRectMake(0, 0, kBarButtonSide, kBarButtonSide));
    writeButton_->setImage(imageNamed(kWriteButtonImage), UIControlStateNormal);
    writeButton_->addTarget(TargetAction(std::weak_ptr<Object>(topicSelf()), "postThread:",
                                         [weak](const ObjectPtr& sender) {
                                           if (auto screen = weak.lock()) screen->postThread(sender);
                                         }),
                            UIControlEventTouchUpInside);
    item->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(writeButton_));
  } else if (haveFavorBtn()) {
    addRightFavorItem();
  } else {
    item->setRightBarButtonItem(nullptr);
  }
  updateListView();
  initNavtivAd();
}

void TopicViewController::kw_viewWillAppear(bool animated) {
  PullRefreshTableViewController::kw_viewWillAppear(animated);
  reloadNativeAd();
}

// ---- Buttons ----

void TopicViewController::addRightFavorItem() {
  // The button is built once, with its action, and reused. Later calls only choose its image again
  // and wrap it in a new bar item.
  if (!favorButton_) {
    std::weak_ptr<TopicViewController> weak = topicSelf();
    favorButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    favorButton_->setFrame(CGRectMake(0, 0, kBarButtonSide, kBarButtonSide));
    favorButton_->addTarget(TargetAction(std::weak_ptr<Object>(topicSelf()), "favorChanged:",
                                         [weak](const ObjectPtr& sender) {
                                           if (auto screen = weak.lock()) screen->favorChanged(sender);
                                         }),
                            UIControlEventTouchUpInside);
  }
  // A new button has no image yet, and a kept one may show an old theme or favourite state, so the
  // image is set before the button goes into the bar.
  updateFavorButtonState();
  navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(favorButton_));
}

void TopicViewController::updateFavorButtonState() {
  // Until addRightFavorItem has made the button there is nothing to repaint, so an early call is
  // harmless.
  if (!favorButton_) return;
  favorButton_->setImage(imageNamed(favourButtonImage(Settings::defaultSetting()->night(), isFavor())),
                         UIControlStateNormal);
}

void TopicViewController::postThread(const ObjectPtr&) {
  if (auto app = ApplicationDelegate::shareAppDelegate()) app->postNewThread(postThreadObject());
}

std::shared_ptr<UIBarButtonItem> TopicViewController::getWeatherItem() {
  // Made at the first request and kept, so later appearances put the same item back in the bar.
  if (!mWeatherTitleItem_) {
    std::weak_ptr<TopicViewController> weak = topicSelf();
    mWeatherTitleItem_ = WeatherBarBtnServices::makeButton(
        TargetAction(std::weak_ptr<Object>(topicSelf()), "gotoWeatherController:",
                     [weak](const ObjectPtr& sender) {
                       if (auto screen = weak.lock()) screen->gotoWeatherController(sender);
                     }));
  }
  return mWeatherTitleItem_;
}

void TopicViewController::gotoWeatherController(const ObjectPtr&) {
  // The screen is looked up by name, with the same string for the class and the interface file.
  // When nothing comes back the tap has no effect.
  UIViewControllerPtr weather = viewControllerNamed(kWeatherScreen, kWeatherScreen);
  if (!weather) return;
  if (auto modal = std::dynamic_pointer_cast<BaseModalViewController>(weather)) {
    // The weather screen reports its closing to this object, and DidDissModalViewController then
    // takes it off the display.
    modal->setDissDelegate(std::dynamic_pointer_cast<BaseModalViewControllerDelegate>(topicSelf()));
  }
  if (UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
    weather->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  }
  // The outermost container at hand presents: the split view if the tabs sit in one, else the
  // tabs, else this screen. The casts give both arms of the conditional one pointer type, as the
  // two controller classes have no common one of their own.
  UIViewController* presenter = this;
  if (UITabBarController* tabs = tabBarController()) {
    presenter = tabs->splitViewController() ? static_cast<UIViewController*>(tabs->splitViewController())
                                            : static_cast<UIViewController*>(tabs);
  }
  presenter->presentViewController(weather, true);
}

void TopicViewController::DidDissModalViewController(UIViewController& controller) {
  // Modal screens of other classes are ignored here.
  if (controller.className() != kWeatherScreen) return;
  // The dismissal goes to the real presenter, which may be the split view or the tabs instead of
  // this screen.
  UIViewController* presenter = controller.presentingViewController();
  if (presenter) presenter->dismissViewControllerAnimated(true);
}

// ---- Title menu ----

void TopicViewController::switchTopicAction(const ObjectPtr&) {
  // The title button works as a toggle: a tap while the menu is open closes it and resets its
  // state.
  if (popSwitchView_ && popSwitchView_->isShown()) {
    dismissPopView(true);
    return;
  }
  // The menu reports a row number that is later used as a position in the dictionary, so the
  // titles must stay in dictionary order.
  std::vector<std::string> titles = mTopicListDict_.allKeys();
  std::weak_ptr<TopicViewController> weak = topicSelf();
  popSwitchView_ = std::make_shared<PopoverMenuView>(titles, mTopicSelectedIndex_, [weak](long index) {
    if (auto screen = weak.lock()) screen->popoverViewDidSelectItemAtIndex(index);
  });
  showTopicSwitch_ = true;
  if (mNavTopicSwitchBtn_) mNavTopicSwitchBtn_->setMenuDown(false);
  UIViewPtr root = view();
  // The anchor is an empty rectangle at the middle of the top edge: a view 320 wide gives x = 160,
  // y = 0.
  const CGRect anchor = CGRectMake(root->bounds().size.width / 2, 0, 0, 0);
  popSwitchView_->showFromRect(anchor, root, true);
  // This comes after the menu is stored, because updateBackground colours the menu's selected row.
  updateBackground();
}

void TopicViewController::popoverViewDidSelectItemAtIndex(long index) {
  // An index outside the topics changes nothing and leaves the menu open.
  if (index < 0 || static_cast<size_t>(index) >= mTopicListDict_.count()) return;
  mTopicSelectedIndex_ = index;
  // A value that is not a string leaves the former address in place.
  if (const std::string* link = mTopicListDict_.objectAtIndex(static_cast<size_t>(index)).string()) {
    topicURL_ = *link;
  }
  // The former topic's paging data must go before the new section loads; moreMessage() reads
  // linkInfo_ and could otherwise offer the old topic's next page.
  linkInfo_ = nullptr;
  subTopicDict_ = nullptr;
  cleanContents();
  loadSection();
  if (mNavTopicSwitchBtn_) mNavTopicSwitchBtn_->updateTitle(navTitleViewText().value_or(""));
  if (tableView()) tableView()->reloadData();
  scheduleStartLoading(0.01);
  dismissPopView(true);
}

void TopicViewController::dismissPopView(bool animated) {
  // This also works with no menu open. The flag and the button's arrow are reset in either case,
  // so they agree with the empty pointer.
  if (popSwitchView_) popSwitchView_->dismiss(animated);
  popSwitchView_ = nullptr;
  showTopicSwitch_ = false;
  if (mNavTopicSwitchBtn_) mNavTopicSwitchBtn_->setMenuDown(true);
}

// ---- Pinned section ----

void TopicViewController::revertTitleSection(const ObjectPtr&) { switchTopTile(); }

void TopicViewController::switchTopTile() {
  // The flip needs pinned items, ordinary items and no load in progress; otherwise the tap is
  // ignored.
  if (!topItems_ || topItems_->empty() || !items_ || items_->empty() || isLoading()) return;
  showTopItem_ = !showTopItem_;
  std::shared_ptr<UITableView> table = tableView();
  if (!table) return;
  // The flip can change the number of sections between one and two, so the whole table is reloaded
  // and not just some rows.
  table->reloadData();
  // Scrolling to a row that does not exist is an error on the platform, so the first row is
  // checked after the reload.
  if (table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0) {
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0),
                                  UITableViewScrollPosition::Top, true);
  }
}

void TopicViewController::headerTap(const ObjectPtr&) { expandTop_ = !expandTop_; }

// ---- Theme ----

void TopicViewController::updateBackground() {
  PullRefreshTableViewController::updateBackground();
  if (needTopPicCell()) updatePicCellBackgroud();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  if (mNavTopicSwitchBtn_) mNavTopicSwitchBtn_->updateTitleColor(settings->frontColor());
  if (popSwitchView_) {
    const long selected = popSwitchView_->selectedIndex();
    // The selection can be negative or lie past the last row, so it is checked before it indexes
    // the rows.
    if (selected >= 0 && static_cast<size_t>(selected) < popSwitchView_->rows().size()) {
      popSwitchView_->rows()[static_cast<size_t>(selected)]->setBackgroundColor(
          settings->titleSelectedColor());
    }
  }
}

void TopicViewController::updatePicCellBackgroud() {
  if (!tableView()) return;
  // The platform gives no cell for a row that is off screen, and the cast drops other kinds of
  // cell, so only a visible picture cell is repainted.
  UITableViewCellPtr cell = tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
  if (auto pictures = std::dynamic_pointer_cast<PicItemCell>(cell)) pictures->updateBackground();
}

}  // namespace qimu
