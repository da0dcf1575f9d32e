/*
 * Shows the board's hot threads and builds the addresses for searching that board through a web
 * search engine. viewDidLoad sets up the login centre and the list address before the base class
 * starts, and the search scopes fall back to built-in ones when the base class loads none. One
 * flag, carouselShown_, decides whether the picture row is wanted; revertSection flips it, and the
 * title button made at each appearance starts from it.
 */
#include "site_screens/search/root_view_controller.h"

#include "engine/app/settings.h"
#include "kit/navigtion_title_button.h"
#include "platform/foundation/log.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_navigation_item.h"
#include "site/login/bbs_login_center.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

RootViewController::~RootViewController() = default;

std::string RootViewController::frontPageURL() { return "http://" + site::boardHost() + "/"; }

// The "%@" stays in the result as the place for the search words. searchFormat("7", "") yields
// "lm=7" with an empty q5, while searchFormat("0", "1") yields "lm=0" and "q5=1"; q6 holds the
// board's host in both.
std::string RootViewController::searchFormat(const std::string& lm, const std::string& q5) {
  return "http://" + site::searchHost() +
         "/s?tn=baiduadv&ie=utf-8&q1=%@&q2=&q3=&q4=&rn=50&lm=" + lm + "&ct=0&ft=&q5=" + q5 +
         "&q6=" + site::boardHost();
}

std::vector<SPScopePtr> RootViewController::defaultScopes() {
  // lm: days the hits go back (0 any time); q5: where the words stand (1 in the title).
  return {SPScope::initWIthFormatURLString(searchFormat("0", ""), "全部"),
          SPScope::initWIthFormatURLString(searchFormat("0", "1"), "标题"),
          SPScope::initWIthFormatURLString(searchFormat("7", ""), "一周"),
          SPScope::initWIthFormatURLString(searchFormat("30", ""), "一月")};
}

void RootViewController::loadCacheScopes() {
  SearchTopicViewController::loadCacheScopes();
  // The defaults apply only when the base class has left the list empty, so this check has to come
  // after its load.
  if (scopes().empty()) setScopes(defaultScopes());
}

bool RootViewController::hasWeather() { return Settings::defaultSetting()->hasWeather(); }

// The flag may stay on while there are no pictures; the row is then still not asked for.
bool RootViewController::needTopPicCell() { return carouselShown_ && !bbsPicItems().empty(); }

void RootViewController::customConfigSearchRequest(HttpRequest&, Dictionary& requestHead) {
  requestHead.set("Referer", Value(frontPageURL()));
  requestHead.set("Accept-Encoding", Value("sdch"));
  requestHead.set("Accept", Value("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
}

void RootViewController::revertSection(const ObjectPtr&) {
  if (isLoading() || bbsPicItems().empty()) {
    qlog("nothing....");
    return;
  }
  // The flag flips before the reload, so that needTopPicCell already gives the new answer when the
  // table asks for its rows again. The picture cell's background is refreshed only on the way to
  // being shown.
  carouselShown_ = !carouselShown_;
  if (carouselShown_) updatePicCellBackgroud();
  if (const auto& table = tableView()) {
    table->scrollRectToVisible(view()->bounds(), true);
    table->reloadData();
  }
  // The title view may be something other than this button, or absent; the cast then gives null
  // and only the arrow update is skipped.
  if (auto button = std::dynamic_pointer_cast<NavigtionTitleButton>(currentNavigationItem()->titleView())) {
    button->setMenuDown(carouselShown_);
  }
}

void RootViewController::viewDidLoad() {
  // The login session exists before the first list asks for its cookies (and before the
  // login screens ask for the account).
  BBSLoginCenter::loginCenter();
  // Set ahead of the base class's viewDidLoad, so the address is in place by the time that code
  // runs.
  setTopicURL(frontPageURL());
  SearchTopicViewController::viewDidLoad();
}

void RootViewController::viewWillAppear(bool animated) {
  SearchTopicViewController::viewWillAppear(animated);
  // A new button is made at each appearance, taking the current text colour and the current
  // carousel state. Its action keeps only a weak pointer, so the button does not keep the screen
  // alive.
  std::weak_ptr<Object> weak = weak_from_this();
  currentNavigationItem()->setTitleView(NavigtionTitleButton::navigationTitleButtonWithString(
      kTitle, Settings::defaultSetting()->frontColor(), carouselShown_,
      TargetAction(weak, "revertSection:", [weak](const ObjectPtr& sender) {
        if (auto screen = std::static_pointer_cast<RootViewController>(weak.lock())) {
          screen->revertSection(sender);
        }
      })));
}

}  // namespace qimu
