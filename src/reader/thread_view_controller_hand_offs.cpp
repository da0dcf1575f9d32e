// Where the reader's commands lead: the picture browser, the in-app browser (with the
// session's cookies for the site's own pages only), the store sheet of the maker's other
// application, a member's page and another thread of the site.
#include <algorithm>

#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "common/charsets/kw_charset_convert.h"
#include "common/text/icu_regex.h"
#include "engine/model/bbs_author.h"
#include "engine/parse/bbs_content_parser.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "reader/inside_web_view_controller.h"
#include "reader/reader_configuration.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/session_cookie_scope.h"
#include "reader/thread_command_links.h"
#include "reader/thread_view_controller.h"
#include "reader/yr_photo.h"
#include "reader/yr_photo_browser.h"

namespace qimu {
namespace {

// An address made of a text as it stands, else escaped in UTF-8, else in GB 18030.
std::optional<URL> makeURL(const std::string& text) {
  // The text is tried untouched first, so that an address which already parses keeps its own
  // escapes and is not escaped a second time.
  if (std::optional<URL> url = URL::parse(text)) return url;
  if (auto utf8 = KWCharsetConvert::encodeStringFromUTF8URLString(text)) {
    if (std::optional<URL> url = URL::parse(*utf8)) return url;
  }
  // This form is reached only when the UTF-8 escaping gave nothing or gave something that does not
  // parse, so a text that both can encode goes out in UTF-8.
  if (auto gb = KWCharsetConvert::encodeStringFromGB2312URLString(text)) {
    if (std::optional<URL> url = URL::parse(*gb)) return url;
  }
  return std::nullopt;
}

// A link to the application store's product page ("https" or "itmss", an "id" of 8 to 10
// digits).
bool isStoreLink(const std::string& text) {
  const std::string host = AppUtils::storeHost();
  // A match at position 0 means the store's host has to follow the scheme directly. A link that
  // only carries the store's address further on, in a parameter for instance, is refused.
  if (text.rfind("https://" + host, 0) != 0 && text.rfind("itmss://" + host, 0) != 0) {
    return false;
  }
  // Both patterns are compiled once, by the first call that gets here. One that fails to compile
  // stays empty and counts as no match. The first takes "id123456789", the second "id=123456789".
  static const std::optional<IcuRegex> kId = IcuRegex::compile(R"(id\d{8,10})");
  static const std::optional<IcuRegex> kIdParameter = IcuRegex::compile(R"(id=\d{8,10})");
  return (kId && kId->isFound(text)) || (kIdParameter && kIdParameter->isFound(text));
}

// Returns null when the address parses neither as it stands nor with its invalid characters
// escaped, so each caller has to test the photo before using it.
std::shared_ptr<YRPhoto> photoFor(const std::string& address) {
  std::optional<URL> url = URL::parse(address);
  if (!url) url = URL::parseEscapingInvalid(address);
  if (!url) return nullptr;
  return YRPhoto::photoWithURL(*url);
}

}  // namespace

// ---- Pictures ----

bool ThreadViewController::isEmotionPhoto(const std::string& address) {
  // Without a parser of its own the reader makes one from the class name for this one question and
  // does not keep it. If that fails too, the answer is false and the picture counts as an ordinary
  // one.
  std::shared_ptr<BBSContentParser> parser = contentParser_;
  if (!parser) parser = ClassRegistry::shared().createAs<BBSContentParser>(parserClass());
  return parser && parser->isEmotionPhoto(address);
}

// Asks the page's script for its pictures and cuts the answer at the commas. No usable picture
// gives nullopt, not an empty list, which presentPhotoBrowserWithCurrentImage takes as the sign to
// show the touched picture alone.
std::optional<std::vector<std::shared_ptr<YRPhoto>>> ThreadViewController::generatePothos() {
  const std::string answer = evaluate("getImageArray();");
  // An answer of one or two units cannot even hold "http", so it is dropped before any cutting.
  if (utf16Length(answer) < 3) return std::nullopt;
  const std::optional<std::string> referer = mBBSItem_ ? mBBSItem_->urlString : std::nullopt;
  std::vector<std::shared_ptr<YRPhoto>> photos;
  size_t start = 0;
  // For "a,b", of size 3, the pieces start at 0 and 2, then start becomes 4 and the loop ends.
  // With a comma at the end, start equals the size once and gives an empty piece, which the "http"
  // test drops.
  while (start <= answer.size()) {
    size_t end = answer.find(',', start);
    if (end == std::string::npos) end = answer.size();
    const std::string piece = answer.substr(start, end - start);
    start = end + 1;
    if (piece.rfind("http", 0) != 0 || isEmotionPhoto(piece)) continue;
    // A picture used twice on the page keeps its first place only. The comparison is on the
    // photo's own address text, as in the search for the opening page below.
    const bool known = std::any_of(photos.begin(), photos.end(), [&](const auto& photo) {
      return photo->getPhotoURL() == piece;
    });
    if (known) continue;
    std::shared_ptr<YRPhoto> photo = photoFor(piece);
    if (!photo) continue;
    photo->setReferURL(referer);
    photos.push_back(std::move(photo));
  }
  if (photos.empty()) return std::nullopt;
  return photos;
}

// Opens the browser on the touched picture among all those of the page, or on that picture alone
// when the page gives no list. The call ends without a screen only when there is no list and the
// address makes no photo either.
void ThreadViewController::presentPhotoBrowserWithCurrentImage(const std::string& address) {
  std::optional<std::vector<std::shared_ptr<YRPhoto>>> list = generatePothos();
  std::vector<std::shared_ptr<YRPhoto>> photos;
  unsigned long index = 0;
  if (!list) {
    std::shared_ptr<YRPhoto> photo = photoFor(address);
    if (!photo) {
      qlog("The picture address cannot be shown: " + address);
      return;
    }
    photo->setReferURL(mBBSItem_ ? mBBSItem_->urlString : std::nullopt);
    photos.push_back(std::move(photo));
  } else {
    photos = std::move(*list);
    auto found = std::find_if(photos.begin(), photos.end(),
                              [&](const auto& photo) { return photo->getPhotoURL() == address; });
    // With photos a, b, c and the address of c, the index is 2. An address that is not in the
    // list, such as an emotion picture left out by generatePothos, is put in front, and the index
    // stays 0 so that the browser still opens on it.
    if (found != photos.end()) {
      index = static_cast<unsigned long>(found - photos.begin());
    } else if (std::shared_ptr<YRPhoto> photo = photoFor(address)) {
      photos.insert(photos.begin(), std::move(photo));
    }
  }
  // The list is moved into the browser here, so the opening index has to be worked out before
  // this.
  std::shared_ptr<YRPhotoBrowser> browser = YRPhotoBrowser::create(std::move(photos));
  browser->setNeedTitle(photoViewShowTitle());
  browser->setInitialPageIndex(index);
  presentViewController(browser, true);
}

void ThreadViewController::delayPresentPhotoBrowserWithCurrentImage() {
  if (!shouldPushImageURL_) return;
  // The address is copied before the reset, which destroys the stored one. Clearing it before
  // presenting makes a second call do nothing.
  const std::string address = *shouldPushImageURL_;
  shouldPushImageURL_.reset();
  presentPhotoBrowserWithCurrentImage(address);
}

// ---- The in-app browser ----

void ThreadViewController::webWillRequestURL(const std::string& url) {
  // Before system 6 a store link is handed to the system and goes no further, even when the system
  // cannot open it. From system 6 on it takes the same way as other links.
  if (isStoreLink(url) && !Utility::IOSVersion60Late()) {
    std::optional<URL> address = makeURL(url);
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
    if (address && application->canOpenURL(*address)) application->openURL(*address);
    return;
  }
  webWillRequestURL(url, false);
}

// The shorter forms end in the four-argument one. This one adds no referer and allows the desktop
// user agent.
void ThreadViewController::webWillRequestURL(const std::string& url, bool forceUseCooke) {
  webWillRequestURL(url, std::nullopt, forceUseCooke, true);
}

void ThreadViewController::webWillRequestURL(const std::string& url,
                                             const std::optional<std::string>& ref,
                                             bool /*forceUseCooke*/, bool userAgentPC) {
  std::optional<URL> address = makeURL(url);
  if (!address) {
    qlog("No address can be made of the link " + url);
    return;
  }
  // The session's cookies go to the thread's own host and the hosts under the site's domain,
  // never to another site.
  std::optional<std::vector<HttpCookie>> cookies;
  const std::optional<std::string> original = getOriginalUrl();
  // Without a thread address that parses, the host handed to the scope test is empty.
  const std::optional<URL> page = original ? URL::parse(*original) : std::nullopt;
  if (SessionCookieScope::covers(address->host(), page ? page->host() : "",
                                 reader_config::siteDomain())) {
    // The reader's own cookies come first. The shared storage is asked only when there is no
    // answer at all; an empty list is an answer and stays empty.
    cookies = requestUseCustomCookies();
    if (!cookies) cookies = HttpCookieStorage::sharedStorage().cookiesForURL(*address);
  }
  // The desktop user agent is used only when both the caller and the reader's own setting ask for
  // it.
  const bool pcUserAgent = userAgentPC && insideWebViewUserPCUserAgent();
  std::shared_ptr<InsideWebViewController> browser =
      makeInsideWebBrowser(url, ref, std::move(cookies), pcUserAgent);
  if (!browser) return;
  // The delegate is held weakly, so an open browser does not keep the reader alive.
  browser->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(selfPtr()));
  presentInnerWebViewController(browser, true);
}

std::shared_ptr<InsideWebViewController> ThreadViewController::makeInsideWebBrowser(
    const std::string& url, const std::optional<std::string>& ref,
    std::optional<std::vector<HttpCookie>> cookies, bool pcUserAgent) {
  auto browser =
      ClassRegistry::shared().createAs<InsideWebViewController>("InsideWebViewController");
  if (!browser) {
    qlog("The in-app browser cannot be made");
    return nullptr;
  }
  browser->setUrl(url);
  browser->setUrlRef(ref);
  // Cookies that were withheld leave the browser's value unset, which is not the same as handing
  // it an empty list.
  if (cookies) browser->setMDefaultCookies(std::move(*cookies));
  browser->setMPCUserAgent(pcUserAgent);
  browser->setAutoUserAgent(pcUserAgent);
  return browser;
}

void ThreadViewController::presentInnerWebViewController(UIViewControllerPtr controller,
                                                         bool animated) {
  if (!controller) return;
  if (Utility::isiPad() && Utility::IOSVersion32Late()) {
    controller->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  }
  presentViewController(std::move(controller), animated);
}

void ThreadViewController::gotoLocalWebBrowser() {
  const std::optional<std::string> original = getOriginalUrl();
  // The thread's address has to parse as it stands here, without the escaping that makeURL would
  // try. It then takes the one-argument way, store test included.
  if (original && URL::parse(*original)) {
    webWillRequestURL(*original);
  } else {
    NLBaseAlert::SystemAlert("链接无效！");
  }
}

// ---- The store sheet ----

void ThreadViewController::gotoDownloadVlet() {
  const std::string identifier = reader_config::moreAppsStoreIdentifier();
  if (SKStoreProductViewController::isAvailable()) {
    std::shared_ptr<SKStoreProductViewController> sheet = SKStoreProductViewController::create();
    sheet->setDelegate(std::weak_ptr<SKStoreProductViewControllerDelegate>(selfPtr()));
    showMBActive();
    std::weak_ptr<ThreadViewController> weak = selfPtr();
    // The completion holds the sheet strongly, because this method returns before the product has
    // loaded. The reader is held weakly: if it has gone by then, nothing is presented.
    sheet->loadProductWithParameters(
        Dictionary{{SKStoreProductParameterITunesItemIdentifier, Value(identifier)}},
        [weak, sheet](bool result, const std::optional<Error>& error) {
          auto self = weak.lock();
          if (!self) return;
          self->hideMBActive();
          if (result) {
            self->presentViewController(sheet, true);
          } else {
            qlog("The store sheet did not load: " +
                 (error ? error->localizedDescription() : std::string("no product")));
          }
        });
    return;
  }
  // Where the store sheet does not exist, the system is asked to open the product's web page
  // instead.
  std::optional<URL> page = URL::parse("https://" + AppUtils::storeHost() + "/app/id" + identifier);
  std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
  if (page && application->canOpenURL(*page)) application->openURL(*page);
}

void ThreadViewController::productViewControllerDidFinish(SKStoreProductViewController&) {
  dismissViewControllerAnimated(true);
}

// ---- A member's page ----

void ThreadViewController::showAuthor(const std::string& url) {
  std::optional<std::string> id = ThreadCommandLinks::authorIdOfLink(url);
  if (!id) return;
  // The post of the member: the first post, else the first reply of the page (all of them,
  // whatever the view shows).
  std::shared_ptr<BBSPost> post;
  if (poster_ && poster_->rpUserID == id) {
    post = poster_;
  } else {
    for (const std::shared_ptr<BBSPost>& reply : postList_) {
      if (reply && reply->rpUserID == id) {
        post = reply;
        break;
      }
    }
  }
  std::shared_ptr<BBSAuthor> author = ClassRegistry::shared().createAs<BBSAuthor>(authorClass());
  if (!author) {
    qlog("The member class " + authorClass() + " is not known");
    return;
  }
  // The id comes from the link and is always set. Name, account and picture are filled only when a
  // post by this member is on the page.
  author->author_id = id;
  if (post) {
    author->author_name = post->rpUserName;
    author->author_account = post->rpUserAccount;
    author->author_face = post->rpUserVCardImageUrl;
  }
  UIViewControllerPtr page =
      ClassRegistry::shared().createAs<UIViewController>("UserAccountViewController");
  if (!page) {
    qlog("The screen class UserAccountViewController is not known");
    return;
  }
  // The screen is made by name as a plain controller, so whether it takes a member is found out by
  // the cast. One that does not is still shown, after a log entry.
  if (auto showing = std::dynamic_pointer_cast<AuthorPageShowing>(page)) {
    showing->setAuthor(author);
  } else {
    qlog("The member page " + page->className() + " takes no member");
  }
  // When the page cannot be pushed, it is presented as a form sheet.
  if (!pushOtherViewController(page)) {
    page->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    presentViewController(page, true);
  }
}

// ---- Another thread ----

void ThreadViewController::presentInnerThread(const std::string& url) {
  auto item = BBSItem::create();
  item->urlString = url;
  // The new reader is made by this reader's own class name, so a subclass opens a reader of its
  // own kind.
  std::shared_ptr<ThreadViewController> reader =
      ClassRegistry::shared().createAs<ThreadViewController>(className());
  if (!reader) {
    qlog("The reader class " + className() + " is not known");
    return;
  }
  reader->setMBBSItem(item);
  if (UINavigationController* navigation = navigationController()) {
    navigation->pushViewController(reader, true);
  } else {
    qlog("The thread " + url + " cannot be opened outside a navigation stack");
  }
}

}  // namespace qimu
