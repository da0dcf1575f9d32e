// The reader's menus: the edit menu over selected text, the tool panel that slides up from
// the bottom bar, the page menu that jumps to a page by number, the share sheet, and
// forwarding a thread by mail, by message and to the microblog.
#include <algorithm>

#include "common/app/utility.h"
#include "common/charsets/kw_charset_convert.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/application_delegate.h"
#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"
#include "platform/net/url.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_view_animation.h"
#include "reader/common_phrase_saver.h"
#include "reader/thread_view_controller.h"
#include "reader/web_search_address.h"

namespace qimu {
namespace {

// The pop-ups slide in and out in this time.
constexpr double kPopUpSlideSeconds = 0.35;
// The page menu rises with the keyboard in this time, and comes down in the other.
constexpr double kPageMenuLiftSeconds = 0.3;
constexpr double kPageMenuDropSeconds = 0.32;
// On phones the page menu stands this far from the left edge.
constexpr double kPhonePageMenuX = 20;
// A copied text this long or longer is not offered to the in-app browser.
constexpr size_t kLinkOfferLimit = 1024;
constexpr char kMailSubject[] = "好贴推荐";

// The edit menu's own commands.
constexpr char kMenuCopy[] = "customMenuCopy:";
constexpr char kMenuFavor[] = "customMenuFavorToPosterList:";
constexpr char kMenuWeibo[] = "customMenuWeiboShare:";
constexpr char kMenuSearch[] = "customMenuBaiDuTextSearch:";

// The set that respondsToAction and canPerformAction let through. A new command has to be added
// here, in performAction and in customWebViewMenuItems together, or it is offered without an
// effect or not offered at all.
bool isCustomMenuAction(std::string_view action) {
  return action == kMenuCopy || action == kMenuFavor || action == kMenuWeibo ||
         action == kMenuSearch;
}

bool menuTextContains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A text that reads like a web address: an address of it with a host, unchanged or, when
// that gives none, escaped in UTF-8.
std::optional<URL> linkInText(const std::string& text) {
  // The scheme may stand anywhere in the text, but the text as a whole still has to parse below. A
  // sentence that merely contains a link therefore passes only if parsing or escaping accepts all
  // of it.
  if (!menuTextContains(text, "http://") && !menuTextContains(text, "https://")) {
    return std::nullopt;
  }
  // At least one dot is asked for, so an address with a bare one-word host and no dot elsewhere is
  // not offered.
  if (!menuTextContains(text, "//") || !menuTextContains(text, ".")) return std::nullopt;
  std::optional<URL> url = URL::parse(text);
  if (!url) {
    if (auto escaped = KWCharsetConvert::encodeStringFromUTF8URLString(std::string_view(text))) {
      url = URL::parse(*escaped);
    }
  }
  if (!url || url->host().empty()) return std::nullopt;
  return url;
}

}  // namespace

// ---- Edit menu ----

std::vector<UIMenuItem> ThreadViewController::customWebViewMenuItems() {
  // Copy is offered unconditionally, since canPerformAction turns the system's own copy off. The
  // other items depend on what the reader supports.
  std::vector<UIMenuItem> items{UIMenuItem("拷贝", kMenuCopy)};
  if (isSuppertPostThread()) items.emplace_back("收藏", kMenuFavor);
  if (isWeiBoShare()) items.emplace_back("微博", kMenuWeibo);
  if (isWordSearch()) items.emplace_back("搜索", kMenuSearch);
  return items;
}

void ThreadViewController::addCustomWebViewMenu() {
  if (!haveCustomWebViewMenu() || !Utility::IOSVersion32Late()) return;
  // The menu controller is shared by the whole application, so the items set here stay until
  // removeCustomWebViewMenu empties them.
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  menu->setMenuItems(customWebViewMenuItems());
  menu->update();
}

void ThreadViewController::removeCustomWebViewMenu() {
  if (!Utility::IOSVersion32Late()) return;
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  menu->setMenuItems({});
  menu->update();
}

bool ThreadViewController::respondsToAction(std::string_view action) const {
  return isCustomMenuAction(action) || KWProgressKeyViewController::respondsToAction(action);
}

// Returns true for the four own commands whatever came of them, an empty selection included.
// Everything else is the base class's to answer.
bool ThreadViewController::performAction(std::string_view action, const ObjectPtr& sender) {
  if (action == kMenuCopy) {
    customMenuCopy(sender);
  } else if (action == kMenuFavor) {
    customMenuFavorToPosterList(sender);
  } else if (action == kMenuWeibo) {
    customMenuWeiboShare(sender);
  } else if (action == kMenuSearch) {
    customMenuBaiDuTextSearch(sender);
  } else {
    return KWProgressKeyViewController::performAction(action, sender);
  }
  return true;
}

bool ThreadViewController::canPerformAction(std::string_view action,
                                            const ObjectPtr& sender) const {
  if (Utility::IOSVersion32Late()) {
    // The menu's own copy takes the place of the system's.
    if (action == "copy:") return false;
    // The own commands are accepted before the base class is asked, because the system shows a
    // menu item only if its action is accepted here.
    if (isCustomMenuAction(action)) return true;
  }
  // These are refused without asking the base class, so a true answer from it could not bring them
  // back.
  if (action == "cut:" || action == "paste:" || action == "select:" || action == "selectAll:" ||
      action == "delete:") {
    return false;
  }
  return KWProgressKeyViewController::canPerformAction(action, sender);
}

void ThreadViewController::customMenuCopy(const ObjectPtr&) {
  std::optional<std::string> selected =
      webView_ ? webView_->getCurrentHtmlSelectedString() : std::nullopt;
  // The filter runs before the empty test, so a selection of which it leaves nothing is reported
  // as no content and the pasteboard keeps what it had.
  const std::string text = selected ? filterControlString(*selected) : std::string();
  if (text.empty()) {
    showStatusBarMessage(Value("无内容"));
    return;
  }
  UIPasteboard::generalPasteboard().setString(text);
  showStatusBarMessage(Value("拷贝到剪切板成功！"));
  // A short text that is a web address may be opened in the in-app browser.
  if (utf16Length(text) >= kLinkOfferLimit) return;
  // The second filter serves only the search for a link. The pasteboard already holds the text
  // without it.
  std::optional<URL> url = linkInText(filterAllWarningString(text));
  if (!url) return;
  // Only the answer 1, the opening button, goes on. The copy itself is done by now and does not
  // depend on the answer.
  if (NLBaseAlert::ModeAlertTitle(std::nullopt, "使用内部浏览器打开该链接？", "取消", "打开") == 1) {
    webWillRequestURL(url->absoluteString());
  }
}

std::shared_ptr<BBSComWordManager> ThreadViewController::bbsCustomWordManager() {
  return CommonPhraseSaver::bbsCustomWordManager();
}

void ThreadViewController::customMenuFavorToPosterList(const ObjectPtr&) {
  std::optional<std::string> selected =
      webView_ ? webView_->getCurrentHtmlSelectedString() : std::nullopt;
  // The store tells apart success, failure and nothing to do. The last two outcomes below end
  // without a message.
  switch (CommonPhraseSaver::saveSelection(selected)) {
    case CommonPhraseSaver::Outcome::Saved:
      showStatusBarMessage(Value(CommonPhraseSaver::kSavedText));
      break;
    case CommonPhraseSaver::Outcome::SaveFailed:
      showStatusBarMessage(Value(CommonPhraseSaver::kSaveFailedText));
      break;
    case CommonPhraseSaver::Outcome::NothingSelected:
    case CommonPhraseSaver::Outcome::NoStore:
      break;
  }
}

void ThreadViewController::customMenuBaiDuTextSearch(const ObjectPtr&) {
  std::optional<std::string> selected =
      webView_ ? webView_->getCurrentHtmlSelectedString() : std::nullopt;
  // A selection that gives no search word ends silently, while a word that gives no address is
  // reported to the user.
  const std::string word = WebSearchAddress::searchWord(selected.value_or(""));
  if (word.empty()) return;
  qlog("customMenuBaiDuTextSearch：" + word);
  std::optional<URL> address = WebSearchAddress::addressForWord(word);
  if (!address) {
    NLBaseAlert::SystemAlert(WebSearchAddress::kCannotSearchText);
    return;
  }
  webWillRequestURL(address->absoluteString());
}

void ThreadViewController::customMenuWeiboShare(const ObjectPtr&) {
  auto item = WBShareItem::create();
  if (webView_) {
    item->setMContent(webView_->getCurrentHtmlSelectedString());
    item->setMImage(webView_->getCurrentHtmlSelectedImage());
  }
  // The item is also kept in the reader, where postShareItemToWeibo finds it when it is called
  // without one.
  mThreadShareItem_ = item;
  postShareItemToWeibo(item);
}

// ---- Tool panel ----

void ThreadViewController::enableUserInteraction(bool enabled) {
  // The bar and the page are switched together, while the panel or menu on top of them goes on
  // taking touches. Whoever closes a pop-up may switch them on again only when the other pop-up is
  // gone too.
  if (whiteToolbar_) whiteToolbar_->setUserInteractionEnabled(enabled);
  if (webView_) webView_->setUserInteractionEnabled(enabled);
}

// Loads the panel, shows the current settings on it, places it off screen, connects its block and
// then slides it in. The block leaves the work to handleToolEx and closes the panel according to
// its answer.
void ThreadViewController::sharePage(const ObjectPtr&) {
  // One panel at a time: while one is shown the bar takes no touches.
  if (!isViewLoaded() || toolPanel_) return;
  std::shared_ptr<ThreadToolBar> panel = Utility::loadNib<ThreadToolBar>("ThreadToolBar");
  if (!panel) {
    qlog("The tool panel's interface file gives no panel");
    return;
  }
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  panel->updateButtonColor();
  // The stored font type is a distance from the small option: type 1 marks option kOptionFontSmall
  // + 1. handleToolEx subtracts the same constant when it stores a choice.
  panel->updateFont(ThreadToolBar::kOptionFontSmall + settings->fontType());
  // The item is tested first, so a reader without a thread shows the favourite button as unset.
  // Either of the filtered views marks the author button.
  panel->updateStatus(mBBSItem_ && Favories::defaultFavories()->isFavor(mBBSItem_),
                      viewType_ == kThreadViewStarterFiltered ||
                          viewType_ == kThreadViewSiteOnlyAuthor);

  const UIViewPtr root = view();
  const double height = root->bounds().size.height;
  const double panelHeight = panel->bounds().size.height;
  const double barHeight = whiteToolbar_ ? whiteToolbar_->bounds().size.height : 0;
  // It starts a view's height below its place at the top, off screen.
  panel->setCenter(CGPointMake(root->bounds().size.width / 2, panelHeight / 2));
  panel->setTransform(CGAffineTransformMakeTranslation(0, height));
  enableUserInteraction(false);
  // Inserted below the bar, the panel slides in behind it instead of over it.
  root->insertSubviewBelow(panel, whiteToolbar_.get());
  toolPanel_ = panel;

  std::weak_ptr<ThreadViewController> weak = selfPtr();
  std::weak_ptr<ThreadToolBar> weakPanel = panel;
  // The panel keeps this block, so the block may hold the panel and the reader only weakly. A
  // strong pointer to the panel would make it keep itself alive.
  panel->setBlock([weak, weakPanel](long option) {
    auto self = weak.lock();
    auto shown = weakPanel.lock();
    if (!self || !shown) return;
    const int answer = self->handleToolEx(*shown, option);
    if (answer == kToolStay) return;
    // Shared by both ways of closing: called at once for kToolRemove and at the end of the slide
    // for kToolSlideOut.
    auto close = [weak, weakPanel] {
      auto panel = weakPanel.lock();
      if (!panel) return;
      panel->setBlock(nullptr);
      panel->removeFromSuperview();
      auto self = weak.lock();
      // If the reader has gone or already holds another panel, its state is left as it is.
      if (!self || self->toolPanel_ != panel) return;
      self->toolPanel_ = nullptr;
      // An open page menu still needs the bar and the page to be switched off; its own closing
      // switches them on.
      if (!self->choosePageMenu_) self->enableUserInteraction(true);
    };
    if (answer == kToolRemove) {
      close();
      return;
    }
    // The height is read again at this point, as the view may have been turned since the panel
    // came in.
    const double down = self->isViewLoaded() ? self->view()->bounds().size.height : 0;
    // Until the slide ends the panel stays in toolPanel_, so sharePage opens no second one in the
    // meantime.
    UIView::animateWithDuration(
        kPopUpSlideSeconds,
        [weakPanel, down] {
          if (auto panel = weakPanel.lock()) {
            panel->setTransform(CGAffineTransformMakeTranslation(0, down));
          }
        },
        [close](bool) { close(); });
  });

  // The panel's place without a translation is the top of the view. In a view 480 high, with a
  // panel of 200 and a bar of 44, it rests at 236 and reaches down to 436, where the bar begins.
  const double rest = height - panelHeight - barHeight;
  UIView::animateWithDuration(kPopUpSlideSeconds, [weakPanel, rest] {
    if (auto panel = weakPanel.lock()) panel->setTransform(CGAffineTransformMakeTranslation(0, rest));
  });
}

// Carries out one option and answers what becomes of the panel. Font, night and background choices
// keep it open so that more can be tried; the others remove it at once or let it slide out, as
// does an unknown option.
int ThreadViewController::handleToolEx(ThreadToolBar& panel, long option) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  switch (option) {
    case ThreadToolBar::kOptionReply:
      if (isSuppertPostThread()) {
        private_gotoReplyViewController(std::nullopt);
      } else {
        showStatusBarMessage(Value("不支持回帖！"));
      }
      return kToolRemove;
    case ThreadToolBar::kOptionAuthor: {
      // From either filtered view the way leads back to all posts; only from all posts does it
      // lead to the starter's.
      const int32_t target =
          viewType_ == kThreadViewAllPosts ? kThreadViewStarterFiltered : kThreadViewAllPosts;
      willChangeViewType(target);
      viewChangedToIndex(target);
      showStatusBarMessage(Value(target == kThreadViewAllPosts ? "全文阅读模式" : "只看楼主模式"));
      return kToolSlideOut;
    }
    case ThreadToolBar::kOptionFavor:
      if (mBBSItem_) {
        std::shared_ptr<Favories> favourites = Favories::defaultFavories();
        // The option is a toggle. In both directions the store is changed first and the reader's
        // own hook is called after it, so the hook finds the new state.
        if (favourites->isFavor(mBBSItem_)) {
          favourites->removeFavor(mBBSItem_);
          removeFavoryThread(mBBSItem_);
        } else {
          favourites->addFavor(mBBSItem_);
          customFavoryThread(mBBSItem_);
        }
      }
      return kToolSlideOut;
    case ThreadToolBar::kOptionWeb:
      if (isHaveGotoLocalWebBrowser()) gotoLocalWebBrowser();
      return kToolRemove;
    case ThreadToolBar::kOptionMail:
      gotoForwardEmail(mBBSItem_ ? mBBSItem_->title : std::nullopt, getOriginalUrl(), false);
      return kToolSlideOut;
    case ThreadToolBar::kOptionWeibo:
      postThreadToWeibo();
      return kToolRemove;
    case ThreadToolBar::kOptionFontSmall:
    case ThreadToolBar::kOptionFontMiddle:
    case ThreadToolBar::kOptionFontLarge:
      panel.updateFont(option);
      // Stored as a distance from the small option, the form that sharePage adds back when it next
      // opens the panel.
      settings->setFontType(option - ThreadToolBar::kOptionFontSmall);
      return kToolStay;
    case ThreadToolBar::kOptionModel:
      settings->setNight(!settings->night());
      panel.updateButtonColor();
      return kToolStay;
    case ThreadToolBar::kOptionBackground1:
    case ThreadToolBar::kOptionBackground2:
    case ThreadToolBar::kOptionBackground3:
    case ThreadToolBar::kOptionBackground4:
      // The swatches from left to right are the day options 1, 2, 3 and 0.
      settings->setThreadBKOption(option == ThreadToolBar::kOptionBackground4
                                      ? 0
                                      : option - ThreadToolBar::kOptionBackground1 + 1);
      // The colour is read after the new option is stored, so the panel shows the choice at once.
      // updateFromTheme follows for the same reason.
      panel.setBackgroundColor(settings->backgroundColor());
      updateFromTheme();
      return kToolStay;
    default:
      return kToolSlideOut;
  }
}

// ---- Page menu ----

namespace {

// Where the page menu stands across the view: 20 points in on phones; on tablets under the
// page button.
double pageMenuX(const ThreadViewController& reader) {
  if (!Utility::isiPad()) return kPhonePageMenuX;
  // Without the button, its parent or a loaded view there is nothing to measure from, and the
  // phone's distance is used on tablets as well.
  std::shared_ptr<UIButton> button = reader.toolbarButton(ThreadViewController::kPageButtonTag);
  const UIViewPtr root = reader.viewIfLoaded();
  if (!button || !button->superview() || !root) return kPhonePageMenuX;
  // The button's centre is converted from the bar to the reader's view first. A centre at 400 puts
  // the menu at 300.
  return button->superview()->convertPointToView(button->center(), root.get()).x - 100;
}

}  // namespace

void ThreadViewController::choosePage(const ObjectPtr&) {
  // A tap while a menu is open, or still sliding out, does nothing. Replacing an open menu is left
  // to showChoosePageMenu.
  if (!choosePageMenu_) showChoosePageMenu(true);
}

void ThreadViewController::showChoosePageMenu(bool animated) {
  // The menu needs the thread's page links.
  if (!nextLinks_ || !isViewLoaded()) return;
  // Without animation the old menu is closed within this call, so choosePageMenu_ is null again
  // before the new menu is loaded.
  if (choosePageMenu_) hideChoosePageMenu(false);
  std::shared_ptr<MenuView> menu = Utility::loadNib<MenuView>("MenuView");
  if (!menu) {
    qlog("The page menu's interface file gives no menu");
    return;
  }
  const double x = pageMenuX(*this);
  if (Utility::isiPad()) menu->setTouchX(static_cast<long>(menu->bounds().size.width / 2 + 20));
  menu->setTotalRow(nextLinks_->totalPage);

  const UIViewPtr root = view();
  const double height = root->bounds().size.height;
  // The menu starts a view's height down with its final x, so the slide is purely vertical.
  menu->setTransform(CGAffineTransformMakeTranslation(x, height));
  enableUserInteraction(false);
  root->insertSubviewBelow(menu, whiteToolbar_.get());
  choosePageMenu_ = menu;

  std::weak_ptr<ThreadViewController> weak = selfPtr();
  // A page above 0 is opened; 0 or less only closes the menu. The reader is held weakly, because
  // it owns the menu and the menu owns this block.
  menu->setMenuBlock([weak](long page) {
    auto self = weak.lock();
    if (!self) return;
    if (page > 0) self->goToPage(page);
    self->hideChoosePageMenu(true);
    // The choice is made, so the end of a later rotation has no menu to bring back.
    self->isPreShowPageMenu_ = false;
  });

  const double barHeight = whiteToolbar_ ? whiteToolbar_->bounds().size.height : 0;
  // The menu rests directly above the bar: in a view 480 high, with a menu of 216 and a bar of 44,
  // at 220.
  const CGAffineTransform rest =
      CGAffineTransformMakeTranslation(x, height - menu->bounds().size.height - barHeight);
  if (animated) {
    std::weak_ptr<MenuView> weakMenu = menu;
    UIView::animateWithDuration(kPopUpSlideSeconds, [weakMenu, rest] {
      if (auto shown = weakMenu.lock()) shown->setTransform(rest);
    });
  } else {
    menu->setTransform(rest);
  }
}

void ThreadViewController::hideChoosePageMenu(bool animated) {
  if (!choosePageMenu_) return;
  std::shared_ptr<MenuView> menu = choosePageMenu_;
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  // The menu is held strongly here so that it lasts until its slide ends. After a rotation a new
  // menu may already be up by then; the old one is still taken off the screen, but choosePageMenu_
  // and the touches stay as the new one set them.
  auto close = [weak, menu] {
    menu->setMenuBlock(nullptr);
    menu->removeFromSuperview();
    auto self = weak.lock();
    // A menu opened since then is not this one's to close.
    if (!self || self->choosePageMenu_ != menu) return;
    self->choosePageMenu_ = nullptr;
    // An open tool panel keeps the bar and the page switched off; its own closing switches them
    // on.
    if (!self->toolPanel_) self->enableUserInteraction(true);
  };
  if (!animated) {
    close();
    return;
  }
  // The x is worked out afresh, because on tablets it follows the page button, which may have
  // moved since the menu came in.
  const double x = pageMenuX(*this);
  const double down = view()->frame().size.height;
  std::weak_ptr<MenuView> weakMenu = menu;
  // choosePageMenu_ stays set during the slide and is cleared by the completion.
  UIView::animateWithDuration(
      kPopUpSlideSeconds,
      [weakMenu, x, down] {
        if (auto shown = weakMenu.lock()) shown->setTransform(CGAffineTransformMakeTranslation(x, down));
      },
      [close](bool) { close(); });
}

void ThreadViewController::knWillShowFramKeyboard() {
  // An offset above 1 means the menu is already lifted, so a repeated keyboard event does not lift
  // it a second time.
  if (!choosePageMenu_ || pageMenuOffset_ > 1) return;
  const CGRect keyboard = mKeyboardBounds();
  // In landscape the keyboard's width is taken as its extent over the page, in portrait its
  // height.
  const double extent = isLandscapeMode() ? keyboard.size.width : keyboard.size.height;
  const double barHeight = whiteToolbar_ ? whiteToolbar_->bounds().size.height : 0;
  // The menu already stands above the bar, so the bar's height is taken off. A keyboard of 216 and
  // a bar of 44 give a lift of 172, which brings the menu's lower edge to the keyboard's upper
  // one.
  pageMenuOffset_ = extent - barHeight;
  std::weak_ptr<MenuView> weakMenu = choosePageMenu_;
  const double lift = pageMenuOffset_;
  UIView::animateWithDuration(kPageMenuLiftSeconds, [weakMenu, lift] {
    if (auto menu = weakMenu.lock()) {
      // The centre is moved, not the transform, so the resting translation set by
      // showChoosePageMenu stays intact and the same distance can be added back later.
      CGPoint center = menu->center();
      center.y -= lift;
      menu->setCenter(center);
    }
  });
}

void ThreadViewController::knWillChangeFramKeyboard() {
  // The menu stays where the keyboard first put it.
}

void ThreadViewController::knWillHideFramKeyboard() {
  // The menu was not lifted, so there is nothing to bring down.
  if (!(pageMenuOffset_ > 0)) {
    pageMenuOffset_ = 0;
    return;
  }
  std::weak_ptr<MenuView> weakMenu = choosePageMenu_;
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  // The distance is copied, since pageMenuOffset_ is set to 0 when the animation ends. That
  // happens even if the menu has been closed meanwhile, so the next menu can be lifted again.
  const double drop = pageMenuOffset_;
  UIView::animateWithDuration(
      kPageMenuDropSeconds,
      [weakMenu, drop] {
        if (auto menu = weakMenu.lock()) {
          CGPoint center = menu->center();
          center.y += drop;
          menu->setCenter(center);
        }
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->pageMenuOffset_ = 0;
      });
}

void ThreadViewController::willAnimateRotationToInterfaceOrientation(
    UIInterfaceOrientation orientation, double duration) {
  KWProgressKeyViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
  if (!choosePageMenu_) return;
  // The menu's place belongs to the old size of the view, so it is hidden for the turn. The flag
  // tells didRotateFromInterfaceOrientation to show a fresh one.
  isPreShowPageMenu_ = true;
  hideChoosePageMenu(true);
}

void ThreadViewController::didRotateFromInterfaceOrientation(
    UIInterfaceOrientation fromOrientation) {
  KWProgressKeyViewController::didRotateFromInterfaceOrientation(fromOrientation);
  // The old menu may still be sliding out here; showChoosePageMenu then closes it at once. The
  // flag stays set until the new menu's block reports a choice.
  if (isPreShowPageMenu_) showChoosePageMenu(true);
}

void ThreadViewController::didLinkSelected(long index) {
  // The index counts from 0 and pages from 1, so index 0 opens page 1. A negative index is
  // ignored.
  if (index >= 0) goToPage(index + 1);
}

// ---- Share sheet ----

std::vector<std::string> ThreadViewController::shareSheetTitles() {
  // These titles are also the keys by which handleShareSheetItem knows an item, so a reworded
  // title has to keep the word searched for there. Positions cannot serve, because they shift with
  // the optional items.
  std::vector<std::string> titles{"加入书签", "电子邮件转发"};
  if (isSuppertPostThread()) titles.emplace_back("回复本帖");
  if (isHaveGotoSetting()) titles.emplace_back("快速设置");
  if (isHaveGotoLocalWebBrowser()) titles.emplace_back("原始页面浏览");
  return titles;
}

void ThreadViewController::shareSheetClickedButtonAtIndex(UIActionSheet& sheet,
                                                          long buttonIndex) {
  // A sheet with another tag, such as the picture sheet, is ignored here, and so is the cancel
  // button.
  if (sheet.tag() != shareSheetTag() || buttonIndex == sheet.cancelButtonIndex()) return;
  if (std::optional<std::string> title = sheet.buttonTitleAtIndex(buttonIndex)) {
    handleShareSheetItem(sheet, *title);
  }
}

// The first word found decides, so a title should hold only one of the words tested here.
void ThreadViewController::handleShareSheetItem(UIActionSheet&, const std::string& title) {
  if (menuTextContains(title, "书签")) {
    // This item only adds. Taking a thread out of the favourites is done by the tool panel's
    // toggle.
    if (mBBSItem_) Favories::defaultFavories()->addFavor(mBBSItem_);
  } else if (menuTextContains(title, "邮件")) {
    // The mail carries the item's own address, while the tool panel's mail option sends
    // getOriginalUrl().
    gotoForwardEmail(mBBSItem_ ? mBBSItem_->title : std::nullopt,
                     mBBSItem_ ? mBBSItem_->urlString : std::nullopt, false);
  } else if (menuTextContains(title, "回复")) {
    if (isSuppertPostThread()) private_gotoReplyViewController(std::nullopt);
  } else if (menuTextContains(title, "设置")) {
    if (isHaveGotoSetting()) gotoSettingViewController(nullptr);
  } else if (menuTextContains(title, "浏览")) {
    if (isHaveGotoLocalWebBrowser()) gotoLocalWebBrowser();
  }
}

// ---- Mail and message ----

void ThreadViewController::gotoForwardEmail(const OptString& title, const OptString& body,
                                            bool isHTML) {
  // The system's composer must not be presented on a device that cannot send mail, so this is
  // asked before one is made.
  if (!MFMailComposeViewController::canSendMail()) {
    NLBaseAlert::SystemAlert("你不能发送邮件,请检查你的配置");
    return;
  }
  auto composer = KWMFMailComposeViewController::create();
  // The inner pointer shares ownership with selfPtr() but points at the delegate part of this
  // object. The weak pointer made from it therefore expires with the reader, and the composer does
  // not keep the reader alive.
  composer->setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate>(
      std::shared_ptr<MFMailComposeViewControllerDelegate>(selfPtr(), this)));
  composer->setSubject(kMailSubject);
  // A missing title or body leaves its line empty. With title T and address A the text is T, A and
  // the signature, each after a line break.
  composer->setMessageBody(title.value_or("") + "\r\n" + body.value_or("") + "\r\n" +
                               kMailSignature,
                           isHTML);
  presentModalViewController(composer, true);
}

void ThreadViewController::mailComposeController(MFMailComposeViewController& controller,
                                                 MFMailComposeResult result,
                                                 const std::optional<Error>&) {
  // Closing the composer is the delegate's task, whatever the result. Only sent and failed get a
  // message; a cancelled or saved mail ends silently.
  controller.dismissViewControllerAnimated(true);
  if (result == MFMailComposeResult::Sent) {
    showStatusBarMessage(Value("发送完成!"));
  } else if (result == MFMailComposeResult::Failed) {
    showStatusBarMessage(Value("发送失败，请检查你的配置"));
  }
}

void ThreadViewController::gotoForwardIMessage(const OptString& text) {
  // The message composer came with system 4.0.
  if (!Utility::IOSVersion40Late()) {
    NLBaseAlert::SystemAlert("短信发送需要IOS4.0以后版本");
    return;
  }
  // The system's version alone does not say that the device can send texts, so this is asked
  // separately and before the composer is made.
  if (!MFMessageComposeViewController::canSendText()) {
    NLBaseAlert::SystemAlert("这个设备不支持短信");
    return;
  }
  auto composer = MFMessageComposeViewController::create();
  composer->setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate>(
      std::shared_ptr<MFMessageComposeViewControllerDelegate>(selfPtr(), this)));
  composer->setBody(text.value_or("") + kMailSignature);
  presentModalViewController(composer, true);
}

void ThreadViewController::messageComposeViewController(MFMessageComposeViewController& controller,
                                                        MessageComposeResult result) {
  // As with mail, the composer is closed here for every result, and a cancelled message is not
  // reported.
  controller.dismissViewControllerAnimated(true);
  if (result == MessageComposeResult::Sent) {
    showStatusBarMessage(Value("发送完成!"));
  } else if (result == MessageComposeResult::Failed) {
    showStatusBarMessage(Value("发送失败，请检查你的配置"));
  }
}

// ---- Microblog ----

void ThreadViewController::postThreadToWeibo() {
  auto item = WBShareItem::create();
  // A thread without an item or a title gives an empty first line; the address still follows on
  // the second.
  const std::string title = mBBSItem_ ? mBBSItem_->title.value_or("") : std::string();
  item->setMContent(title + "\n" + getOriginalUrl().value_or(""));
  mThreadShareItem_ = item;
  postShareItemToWeibo(item);
}

void ThreadViewController::postShareItemToWeibo(const std::shared_ptr<WBShareItem>& item) {
  // The item handed in wins over the kept one, which is the last that postThreadToWeibo or
  // customMenuWeiboShare made. With neither, nothing is shared.
  std::shared_ptr<WBShareItem> shared = item ? item : mThreadShareItem_;
  if (!shared) return;
  std::shared_ptr<ApplicationDelegate> delegate = ApplicationDelegate::shareAppDelegate();
  if (!delegate) {
    qlog("postShareItemToWeibo: no application delegate to share with");
    return;
  }
  // The sheet points at the bottom bar, arrow down.
  delegate->shareSDKWithView(whiteToolbar_, CGRectZero, 2, shared->mContent(), getOriginalUrl(),
                             shared->mImage());
}

}  // namespace qimu
