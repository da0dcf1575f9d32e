/*
 * Lists one union's threads from a remote page, steered by a single channel key, "0" or "1".
 * viewDidLoad fills the ordered table of keys and titles before the base class loads; the channel
 * titles come from that table, and a chosen position is turned back into a key before the list
 * restarts. Each request address is built from that key, the union's index and the page being
 * loaded. The bar's right button depends on the login state and leads to the sheet for favourites
 * and membership.
 */
#include "site_screens/lists/union_category_view_controller_iphone.h"

#include <cstdio>

#include "engine/app/favourite_boards.h"
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_item.h"
#include "site/hosts/site_hosts.h"
#include "site/hosts/site_union_host.h"
#include "site/login/bbs_login_center.h"

namespace qimu {

// Goes through weak_from_this, so the result is null, not an exception, when no shared_ptr owns
// the screen. Callers keep only weak pointers made from it.
std::shared_ptr<UnionCategoryViewController_iPhone> UnionCategoryViewController_iPhone::unionSelf() {
  return std::dynamic_pointer_cast<UnionCategoryViewController_iPhone>(weak_from_this().lock());
}

void UnionCategoryViewController_iPhone::viewDidLoad() {
  // The table and the first key must exist before the base class's viewDidLoad, since
  // getSectionArray and requestURLFormat read them. The check keeps the chosen channel if the view
  // is loaded a second time.
  if (!sectionKey_) {
    sectionKey_ = std::make_shared<OrderedDictionary>();
    sectionKey_->setObject(Value(kNewestTitle), "0");
    sectionKey_->setObject(Value(kDigestTitle), "1");
    currentKey_ = "0";
  }
  CategoryViewController::viewDidLoad();
  // The button's action holds the screen weakly, because the screen owns the button and a strong
  // capture would form a cycle.
  std::weak_ptr<UnionCategoryViewController_iPhone> weak = unionSelf();
  unionTitleButton_ = NavigtionTitleButton::navigationTitleButtonWithString(
      topic() ? topic()->name.value_or("") : std::string(), Settings::defaultSetting()->frontColor(),
      sectionShow(),
      TargetAction(std::weak_ptr<Object>(unionSelf()), "revertSection:", [weak](const ObjectPtr& sender) {
        if (auto screen = weak.lock()) screen->revertSection(sender);
      }));
  navigationItem()->setTitleView(unionTitleButton_);
}

void UnionCategoryViewController_iPhone::viewWillAppear(bool animated) {
  CategoryViewController::viewWillAppear(animated);
  // The list's appearance clears the title view; the union's name button stays.
  if (unionTitleButton_) navigationItem()->setTitleView(unionTitleButton_);
}

// Titles come out in the order of the table's keys, so a title's position is also the index that
// didSelecteChannel looks up. Before viewDidLoad the result is empty.
Array UnionCategoryViewController_iPhone::getSectionArray() {
  Array titles;
  if (!sectionKey_) return titles;
  for (const std::string& key : sectionKey_->allKeys()) titles.push_back(sectionKey_->objectForKey(key));
  return titles;
}

void UnionCategoryViewController_iPhone::didSelecteChannel(ChannelView&, long index) {
  if (!sectionKey_) return;
  std::optional<std::string> key = sectionKey_->keyAtIndex(static_cast<size_t>(index));
  if (index < 0 || !key) return;
  // The key has to change before the restart, so that the next address carries the new type. Index
  // 1, for example, gives key "1" and an address ending in "&type=1".
  currentKey_ = *key;
  restartChannel();
}

std::optional<URL> UnionCategoryViewController_iPhone::requestURLFormat(const std::string&) {
  if (!topic() || !topic()->index) return std::nullopt;
  // Sixteen bytes hold any 32-bit page number: the longest, "-2147483648", takes 11 characters and
  // the terminator.
  char page[16];
  std::snprintf(page, sizeof page, "%d", loadingPage());
  // For union 12, page 2 and the digest channel the path becomes
  // "/union/union-subject?unionIds[]=12&pageNum=2&type=1". The key from the section table is sent
  // unchanged as the type.
  const std::string address = "http://" + site::unionHost() + "/union/union-subject?unionIds[]=" +
                              *topic()->index + "&pageNum=" + page + "&type=" + currentKey_;
  std::optional<std::string> escaped = addPercentEscapes(address, kCFStringEncodingGB_18030_2000);
  if (!escaped) return std::nullopt;
  return URL::parse(*escaped);
}

std::shared_ptr<HttpRequest> UnionCategoryViewController_iPhone::requestFrom(const URL& url) {
  if (!area() || !area()->index || !topic()) return nullptr;
  auto request = HttpRequest::requestWithURL(url);
  request->addRequestHeader("Accept", "text/html, */*");
  request->addRequestHeader("Accept-Language", "zh-CN,zh;q=0.8");
  request->addRequestHeader("Referer", "http://" + site::boardHost() + "/union/" +
                                           topic()->index.value_or(""));
  // By common convention this header marks the request as one made by a page's script.
  request->addRequestHeader("X-Requested-With", "XMLHttpRequest");
  return request;
}

// False as well when there is no current user or no union, so the sheet then offers joining.
bool UnionCategoryViewController_iPhone::isAddedUnion() {
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  return user && topic() && user->isAddedUnionId(topic()->index);
}

void UnionCategoryViewController_iPhone::addRightFavorItem() {
  if (!BBSLoginCenter::loginCenter()->isLogined()) {
    CategoryViewController::addRightFavorItem();
    return;
  }
  // The button is made once and reused; its image is set on every call below, so a switch between
  // day and night shows the next time this runs.
  if (!actionButton_) {
    std::weak_ptr<UnionCategoryViewController_iPhone> weak = unionSelf();
    actionButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    actionButton_->setFrame(CGRectMake(0, 0, kActionButtonSide, kActionButtonSide));
    actionButton_->addTarget(
        TargetAction(std::weak_ptr<Object>(unionSelf()), "selectOption",
                     [weak](const ObjectPtr& sender) {
                       if (auto screen = weak.lock()) screen->selectOption(sender);
                     }),
        UIControlEventTouchUpInside);
  }
  actionButton_->setImage(
      imageNamed(Settings::defaultSetting()->night() ? "nav_btn_add_nt.png" : "nav_btn_add.png"),
      UIControlStateNormal);
  navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(actionButton_));
}

void UnionCategoryViewController_iPhone::selectOption(const ObjectPtr&) {
  const BBSTopicPtr& union_ = topic();
  if (!union_) return;
  // Read once before the sheet opens, so the title shown and the action taken agree: a member sees
  // "退出联盟", and !joined then passes false to leave.
  const bool joined = isAddedUnion();
  const long answer = NLBaseAlert::ActionSheetWithTitle(
      std::string(kSheetTitle), std::string("取消"), std::nullopt, view(),
      std::string(union_->favor ? "取消收藏" : "收藏"),
      std::string(joined ? "退出联盟" : "加入联盟"));
  // Answers follow the order of the two option titles: 0 is the favourite, 1 the membership. Any
  // other answer changes nothing.
  if (answer == 0) {
    toggleFavouriteBoard(union_, area() ? area() : unionArea());
  } else if (answer == 1) {
    if (kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser()) {
      user->JoinUnionOption(!joined, union_, nullptr);
    }
  }
}

}  // namespace qimu
