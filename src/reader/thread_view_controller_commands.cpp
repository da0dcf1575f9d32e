// The reader's command links: what the page may load and what its links and windows ask of
// the reader, the alert that offers other links to the in-app browser, the picture sheet's
// answers, and the road from a reply or report link to its editor with the login check.
#include "common/app/utility.h"
#include "common/charsets/kw_charset_convert.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "engine/net/download_image.h"
#include "engine/parse/bbs_content_parser.h"
#include "kit/kw_navigation_controller.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/response_cache.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "reader/reader_hand_off_screens.h"
#include "reader/thread_command_links.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

// The delay of the reply, report and message links (the tap's highlight shows first).
constexpr double kLinkCommandDelay = 0.3;

// A screen of another part, created by its class name; null (with a log line) when no such
// class is known.
UIViewControllerPtr screenNamed(const std::string& className) {
  UIViewControllerPtr screen = ClassRegistry::shared().createAs<UIViewController>(className);
  if (!screen) qlog("The screen class " + className + " is not known");
  return screen;
}

}  // namespace

// ---- What the page may load ----

bool ThreadViewController::webView(UIWebView& webView, const NSMutableURLRequest& request,
                                   UIWebViewNavigationType type) {
  const URL& url = request.URLValue();
  // An empty address is refused before the tap is cancelled, so such a request does not end the
  // wait of a single tap.
  if (url.isEmpty()) return false;
  // Any navigation ends the wait of a single tap: the tap was on a link.
  cancelSingleTap();
  // This is a reference into the request. The delayed commands below capture it by value, which
  // copies the string, so they can still read it after the request is gone.
  const std::string& u = url.absoluteString();

  // Every path of this branch returns false: a clicked link never loads in the reader's own web
  // view. It is turned into a command, another screen or the alert, and the first test that
  // matches wins.
  if (type == UIWebViewNavigationType::LinkClicked) {
    std::weak_ptr<ThreadViewController> weak = selfPtr();
    // Runs a command on the main loop after 0.3 seconds. It holds the reader weakly, so a reader
    // closed in the meantime gets no call. The command finds its post from the address when it
    // runs, not when the link is tapped.
    auto later = [&](const char* selector,
                     void (ThreadViewController::*command)(const std::string&)) {
      RunLoop::main().performAfter(kLinkCommandDelay, this, selector, [weak, command, u] {
        if (auto self = weak.lock()) ((*self).*command)(u);
      });
    };
    // The command is read from the address alone, so a link written inside a post could read like
    // one. The test below looks at where the clicked link sits and turns such a command back into
    // None; the page's document is needed just for an address that reads as a command.
    ThreadLinkCommand command = ThreadCommandLinks::linkCommand(u);
    // A post's link is a link, whatever its address reads: only the page's own are commands.
    if (command != ThreadLinkCommand::None &&
        ThreadCommandLinks::isPostContentLink(*webView.document(), u, webView.clickedLink())) {
      command = ThreadLinkCommand::None;
    }
    switch (command) {
      case ThreadLinkCommand::ClickWebAd:
        clickWebNativeAd();
        return false;
      case ThreadLinkCommand::ClickGDTAd:
        clickGDTWebNativeAd();
        return false;
      case ThreadLinkCommand::Refresh:
        startUserReflushEvent();
        refreshCurrentPage();
        return false;
      case ThreadLinkCommand::SwitchAuthor:
        swithAuthor();
        return false;
      case ThreadLinkCommand::ShowAuthor:
        showAuthor(u);
        return false;
      case ThreadLinkCommand::NextPage:
        nextPage(nullptr);
        return false;
      case ThreadLinkCommand::LastPage:
        endPage(nullptr);
        return false;
      case ThreadLinkCommand::Close:
        close(nullptr);
        return false;
      case ThreadLinkCommand::Report:
        later("private_doCustomReport:", &ThreadViewController::private_doCustomReport);
        return false;
      case ThreadLinkCommand::Reply:
        later("private_doCustomReply:", &ThreadViewController::private_doCustomReply);
        return false;
      case ThreadLinkCommand::InsideMessage:
        later("doCustomInsideSendMessage:", &ThreadViewController::doCustomInsideSendMessage);
        return false;
      case ThreadLinkCommand::None:
        break;
    }
    // The help and error pages are no thread: their links leave the application.
    if (htmlType_ == kThreadHtmlHelpTemplate || htmlType_ == kThreadHtmlError) {
      UIApplication::sharedApplication()->openURL(url);
      return false;
    }
    // A link to another thread opens inside the reader. Without a parser this test is skipped and
    // the link goes on to the tests below, like a link to any other site.
    if (contentParser_ && contentParser_->isInnerItem(u)) {
      presentInnerThread(u);
      return false;
    }
    // A picture placeholder: the page's own handler shows the picture.
    if (u.find("showimg") != std::string::npos) return false;
    // The hook can drop the link silently. Otherwise the click is still refused here, and the
    // answer to the alert decides whether the address opens.
    if (!shouldOpenUrl(u)) return false;
    showLinkAlert(u);
    return false;
  }

  // From here on come the navigations that are not link clicks, such as the page's own loads and
  // the windows its script opens. The window commands are tested before the page type, so they
  // work on the template and help pages too.
  switch (ThreadCommandLinks::windowCommand(u)) {
    case ThreadWindowCommand::OriginalPage:
      gotoLocalWebBrowser();
      return false;
    case ThreadWindowCommand::MoreApps:
      gotoDownloadVlet();
      return false;
    case ThreadWindowCommand::None:
      break;
  }
  // The template and the bundle pages load themselves and what they hold.
  if (htmlType_ == kThreadHtmlTemplate || htmlType_ == kThreadHtmlHelpTemplate ||
      htmlType_ == kThreadHtmlError) {
    return true;
  }
  // The comparison is exact: an address that differs from the current one in a single character
  // does not pass here.
  if (currentURL_ && u == *currentURL_) return true;
  if (std::optional<std::string> picture = ThreadCommandLinks::showImageAddress(u)) {
    shouldPushImageURL_.reset();
    // On iOS 7 and later the picture waits 0.3 seconds in shouldPushImageURL_, which gives
    // showLinkAlert time to find it when the same tap also hits a link. For example, picture A at
    // 0.0 seconds and B at 0.1 seconds leave one pending step, which opens B at 0.4 seconds.
    // Earlier systems open the picture at once.
    if (Utility::IOSVersion70Late()) {
      // A double tap on the picture comes as a second window: only the last one opens.
      cancelStep("delayPresentPhotoBrowserWithCurrentImage");
      shouldPushImageURL_ = *picture;
      performStep(kLinkCommandDelay, "delayPresentPhotoBrowserWithCurrentImage",
                  &ThreadViewController::delayPresentPhotoBrowserWithCurrentImage);
    } else {
      presentPhotoBrowserWithCurrentImage(*picture);
    }
    return false;
  }
  // Whatever matched none of the tests is refused, so a new kind of address the page has to load
  // needs its own test above.
  return false;
}

// ---- The link alert ----

void ThreadViewController::showLinkAlert(const std::string& url) {
  // A picture address still held here means a picture window came before the link click. The
  // address is kept when the step is cancelled, because the second button of the alert opens it.
  const bool pictureWaiting = Utility::IOSVersion70Late() && shouldPushImageURL_.has_value();
  // The picture waits for the answer instead of opening.
  if (pictureWaiting) cancelStep("delayPresentPhotoBrowserWithCurrentImage");
  // A relative link is resolved against the thread's own address. Without a usable thread address
  // the link is parsed alone, and if that fails too its raw text is kept, so openURL_ has a value
  // whenever the alert is shown.
  std::optional<URL> base =
      mBBSItem_ && mBBSItem_->urlString ? URL::parse(*mBBSItem_->urlString) : std::nullopt;
  std::optional<URL> resolved = base ? URL::parse(url, *base) : URL::parse(url);
  openURL_ = resolved ? resolved->absoluteString() : url;

  // The cancel button has index 0, so "打开" is 1 and "浏览图片" is 2. alertView() tests these numbers,
  // so a new button must be added after them or both places changed together.
  std::vector<std::string> buttons = {"打开"};
  if (pictureWaiting) buttons.push_back("浏览图片");
  auto alert = UIAlertView::create(std::nullopt, "使用内部浏览器打开该链接？",
                                   std::weak_ptr<UIAlertViewDelegate>(selfPtr()), "取消",
                                   std::move(buttons));
  alert->setTag(kLinkAlertTag);
  alert->show();
}

// Handles the answer to showLinkAlert; alerts with another tag are ignored. Cancelling matches
// neither branch and opens nothing.
void ThreadViewController::alertView(UIAlertView& alertView, long buttonIndex) {
  if (alertView.tag() != kLinkAlertTag) return;
  if (buttonIndex == 1) {
    // The step is cancelled again because a picture window may have come in after the alert was
    // built; its picture would otherwise open over the browser.
    cancelStep("delayPresentPhotoBrowserWithCurrentImage");
    shouldPushImageURL_.reset();
    if (openURL_) webWillRequestURL(*openURL_);
  } else if (buttonIndex == 2 && Utility::IOSVersion70Late() && shouldPushImageURL_) {
    delayPresentPhotoBrowserWithCurrentImage();
  }
}

// ---- The picture sheet of a hold ----

void ThreadViewController::actionSheet(UIActionSheet& sheet, long buttonIndex) {
  // The share sheet reports to this same delegate method, so its tag is tested first and its
  // answer passed on. The picture sheet also needs the address saved by the hold.
  if (sheet.tag() == shareSheetTag()) return shareSheetClickedButtonAtIndex(sheet, buttonIndex);
  if (sheet.tag() != kPictureSheetTag || !saveImageURL_) return;
  if (buttonIndex == 0 || buttonIndex == 1) {
    // Saved to the album (0) or mailed (1) by the download queue's result handler. The page
    // answers the picture's address already escaped: it is escaped (in GB 18030) only when it
    // is no address as it stands, so that its escapes are not escaped a second time.
    std::optional<URL> address = URL::parse(*saveImageURL_);
    if (!address) {
      std::optional<std::string> escaped = AddPercentString(saveImageURL_);
      if (escaped) address = URL::parse(*escaped);
    }
    // Reached with no address when neither the text as it stands nor its escaped form can be
    // parsed. The user is told at once, and no request is queued.
    if (!address) {
      qlog("The picture address cannot be requested: " + *saveImageURL_);
      NLBaseAlert::ShowTipMessage("下载图片失败！");
      return;
    }
    auto request = HttpRequest::requestWithURL(*address);
    // A post's picture: never from this machine or the networks it is on.
    request->setPublicAddressesOnly(true);
    // The thread's address goes along as the referring page; it is empty when the thread has none.
    request->addRequestHeader("Referer",
                              mBBSItem_ && mBBSItem_->urlString ? *mBBSItem_->urlString : "");
    // The result handler gets the pressed button back through the request: mailing a picture, for
    // example, sends type "image" with use 1.
    request->setUserInfo(
        Dictionary{{"type", Value("image")}, {"use", Value(static_cast<int32_t>(buttonIndex))}});
    if (std::shared_ptr<DownloadImage> queue = DownloadImage::defaultCenter()) {
      queue->addOption(request);
    }
  } else if (buttonIndex == 2) {
    // Viewing takes the address as the page gave it, without the parsing and escaping done for a
    // download. A higher index does nothing.
    presentPhotoBrowserWithCurrentImage(*saveImageURL_);
  }
}

// ---- Presenting ----

void ThreadViewController::presentViewController(UIViewControllerPtr controller, bool animated,
                                                 Completion completion) {
  // The flag is set before the base class presents, so code that runs during the presentation
  // already finds it set. The other presenting methods here end in this one and rely on it for the
  // flag and, off the iPad, for the status bar.
  isPushOtherViewController_ = true;
  if (!Utility::isiPad()) {
    UIApplication::sharedApplication()->setStatusBarHidden(false, UIStatusBarAnimation::Fade);
  }
  UIViewController::presentViewController(std::move(controller), animated, std::move(completion));
}

void ThreadViewController::presentModalViewController(UIViewControllerPtr controller,
                                                      bool animated) {
  // The older call goes through the method above, so it sets the same flag and status bar.
  presentViewController(std::move(controller), animated);
}

// Returns false, with the flag untouched, when the reader is in no navigation controller.
// gotoLoginViewController uses that answer to present the screen instead.
bool ThreadViewController::pushOtherViewController(const UIViewControllerPtr& screen) {
  UINavigationController* navigation = navigationController();
  if (!navigation) return false;
  isPushOtherViewController_ = true;
  navigation->pushViewController(screen, true);
  return true;
}

// ---- Hooks ----

std::optional<std::string> ThreadViewController::doCustomReply(const std::shared_ptr<BBSPost>&) {
  // The base class offers no text, so the reply editor opens without initial content. An override
  // can return text made from the post, such as a quotation.
  return std::nullopt;
}

// The report screen opens in a later turn of the main loop, after the link's handling has
// returned. The post is captured by shared pointer and outlives a change of postList_, while the
// reader is held weakly.
void ThreadViewController::doCustomReport(const std::shared_ptr<BBSPost>& post) {
  if (!post) return;
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  RunLoop::main().performAfter(0, this, "gotoReportViewController:", [weak, post] {
    if (auto self = weak.lock()) self->gotoReportViewController(post);
  });
}

// The base hook stores nothing itself: it shows the success message and answers true, as
// removeFavoryThread does.
bool ThreadViewController::customFavoryThread(const BBSItemPtr&) {
  showStatusBarMessage(Value("帖子收藏成功"));
  return true;
}

bool ThreadViewController::removeFavoryThread(const BBSItemPtr&) {
  showStatusBarMessage(Value("去除收藏成功"));
  return true;
}

std::shared_ptr<HttpRequest> ThreadViewController::getReplyRequest(
    const std::optional<std::string>&) {
  // With no override the web reply screen is handed a null request, and likewise no script from
  // getReplyJavascript.
  return nullptr;
}

std::optional<std::string> ThreadViewController::getReplyJavascript(
    const std::optional<std::string>&) {
  return std::nullopt;
}

// After a reply the cached copies of the thread's pages are out of date, above all the last page,
// where the new post appears. All addresses under which they may be cached are collected first and
// then removed; absent ones are skipped, and a repeated one just repeats the removal.
void ThreadViewController::ReplyPostFinish(Object&) {
  std::vector<OptString> addresses = {currentURL_};
  if (mBBSItem_) {
    addresses.push_back(mBBSItem_->urlString);
    addresses.push_back(mBBSItem_->mLastAccessURL);
  }
  if (nextLinks_) {
    // The last page by each address the page's links give it (the first is the last of a
    // thread of one page).
    addresses.push_back(nextLinks_->lastPageLink);
    addresses.push_back(nextLinks_->firstPageLink);
    // The count is tested before the cast to unsigned, so an unknown count of 0 asks for no page.
    // With 12 pages this adds the link of page 12.
    if (nextLinks_->totalPage > 0 && nextLinks_->canGetAnyPage()) {
      addresses.push_back(nextLinks_->getPageLink(static_cast<uint64_t>(nextLinks_->totalPage)));
    }
  }
  std::shared_ptr<ResponseCache> cache = ResponseCache::sharedCache();
  for (const OptString& address : addresses) {
    if (!address) continue;
    // The cache is keyed by URL, so each address is first put through requestURLFormat; one that
    // yields no URL is passed over.
    if (std::optional<URL> url = requestURLFormat(*address)) cache->removeCachedDataForURL(*url);
  }
}

UIViewControllerPtr ThreadViewController::replyViewController() {
  // The class name comes from a hook, so a subclass can name another editor. The result is null
  // for an unknown name, and the callers must test it, as they do for the report and login
  // screens.
  return screenNamed(replyViewControllerClass());
}

UIViewControllerPtr ThreadViewController::reportViewController() {
  return screenNamed(reportViewControllerClass());
}

UIViewControllerPtr ThreadViewController::loginViewController() {
  return screenNamed(loginViewControllerClass());
}

UIViewControllerPtr ThreadViewController::setViewController() {
  // The settings screen is the one with a fallback: its hook may give no name, and then the
  // default class is used.
  return screenNamed(settingViewControllerClass().value_or("SettingViewController"));
}

std::shared_ptr<UINavigationController> ThreadViewController::customNavigationController(
    UIViewControllerPtr root) {
  return std::make_shared<KWNavigationController>(std::move(root));
}

// ---- Replies ----

std::shared_ptr<BBSPost> ThreadViewController::getPostFromPara(const std::string& url) {
  // Finds the post a link names by its id, ignoring case, so "12ab" finds "12AB". The starter is
  // tested before the replies and the first match wins; a link without an id or with an unknown
  // one gives null, and the command then ends quietly.
  std::optional<std::string> id = ThreadCommandLinks::postIdOfLink(url);
  if (!id) return nullptr;
  if (poster_ && isEqualToNOCASEString(*id, poster_->postID())) return poster_;
  for (const std::shared_ptr<BBSPost>& reply : postList_) {
    if (reply && isEqualToNOCASEString(*id, reply->postID())) return reply;
  }
  return nullptr;
}

// First step of a reply: the link gives the post, doCustomReply turns the post into the initial
// text, and the next turn of the main loop checks the login and opens the editor. The post itself
// goes no further than the hook.
void ThreadViewController::private_doCustomReply(const std::string& url) {
  std::shared_ptr<BBSPost> post = getPostFromPara(url);
  if (!post) return;
  std::optional<std::string> text = doCustomReply(post);
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  RunLoop::main().performAfter(0, this, "private_gotoReplyViewController:", [weak, text] {
    if (auto self = weak.lock()) self->private_gotoReplyViewController(text);
  });
}

// Opens the editor for a logged-in user, on the web or in the application as haveWebReply() says.
// Otherwise it offers the login, provided the application has a settings screen to go to.
void ThreadViewController::private_gotoReplyViewController(const std::optional<std::string>& text) {
  if (!contentParser_) return;
  if (isLogin()) {
    if (haveWebReply()) {
      gotoWebReplyViewController(text);
    } else {
      gotoReplyViewController(text);
    }
    return;
  }
  if (!isHaveGotoSetting()) return;
  // The question runs the main loop: the reader stays alive until it is answered.
  std::shared_ptr<ThreadViewController> keep = selfPtr();
  // Answer 1 is the second button, "确认". The text is not passed to the login screen, so the reply
  // is not resumed from here after the login.
  if (NLBaseAlert::ModeAlertTitle("", "尚未登录无法回帖。现在就登录？", "取消", "确认") == 1) {
    gotoLoginViewController();
  }
}

void ThreadViewController::gotoReplyViewController(const std::optional<std::string>& text) {
  UIViewControllerPtr editor = replyViewController();
  if (!editor) return;
  std::shared_ptr<ThreadViewController> self = selfPtr();
  // The editor was created by name, so what it can take is found out by casting. One that takes no
  // thread is logged but still presented. The delegates are weak, so an open editor does not keep
  // the reader alive.
  if (auto editing = std::dynamic_pointer_cast<ReplyTextEditing>(editor)) {
    editing->setDelegate(std::weak_ptr<ReplyTextThreadProtocal>(self));
    editing->setBbsItem(mBBSItem_);
    editing->setInitContent(text);
  } else {
    qlog("The reply editor " + editor->className() + " takes no thread");
  }
  if (auto modal = std::dynamic_pointer_cast<BaseModalViewController>(editor)) {
    modal->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(self));
  }
  // This hook runs once the editor is filled and before it appears, the last moment for a subclass
  // to prepare. Unlike willGoToReportController, its answer is not asked for.
  willGoToReplyController();
  presentReplyViewController(editor, true);
}

void ThreadViewController::gotoWebReplyViewController(const std::optional<std::string>& text) {
  UIViewControllerPtr screen = screenNamed("ReplyWebViewController");
  if (!screen) return;
  if (auto editing = std::dynamic_pointer_cast<WebReplyEditing>(screen)) {
    // The initial text reaches the web form through the script of getReplyJavascript; the request
    // is built without it. Everything must be set before the screen is presented.
    editing->setReplyRequest(getReplyRequest(std::nullopt));
    editing->setCustomCss(getReplyCustomCss());
    editing->setCustomJavascript(getReplyJavascript(text));
    editing->setUrlVerifyReg(getUrlVerifyReg());
  } else {
    qlog("The web reply screen " + screen->className() + " takes no form");
  }
  if (Utility::isiPad()) screen->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  presentViewController(screen, true);
}

void ThreadViewController::presentReplyViewController(UIViewControllerPtr controller,
                                                      bool animated) {
  if (!controller) return;
  // The style has to be set before the presentation, since UIKit reads it when presenting.
  if (Utility::isiPad()) controller->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
  presentViewController(std::move(controller), animated);
}

// ---- Reports ----

void ThreadViewController::private_doCustomReport(const std::string& url) {
  // A link whose post cannot be found does nothing.
  if (std::shared_ptr<BBSPost> post = getPostFromPara(url)) doCustomReport(post);
}

// Does for reports what private_gotoReplyViewController and gotoReplyViewController do for
// replies: login check, editor by name, delegates, then presentation. The editor gets the post
// itself instead of a text.
void ThreadViewController::gotoReportViewController(const std::shared_ptr<BBSPost>& post) {
  if (!contentParser_) return;
  if (isLogin()) {
    UIViewControllerPtr editor = reportViewController();
    if (!editor) return;
    std::shared_ptr<ThreadViewController> self = selfPtr();
    if (auto editing = std::dynamic_pointer_cast<ReportThreadEditing>(editor)) {
      editing->setReportDelegate(std::weak_ptr<ReportThreadProtocol>(self));
      editing->setReportPoster(post);
    } else {
      qlog("The report editor " + editor->className() + " takes no post");
    }
    if (auto modal = std::dynamic_pointer_cast<BaseModalViewController>(editor)) {
      modal->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(self));
    }
    // The hook can still refuse at this point; the editor is then dropped without being shown.
    if (willGoToReportController(post)) presentReplyViewController(editor, true);
    return;
  }
  if (!isHaveGotoSetting()) return;
  // The question runs the main loop, during which the reader could be closed; this reference keeps
  // it alive for the call after it.
  std::shared_ptr<ThreadViewController> keep = selfPtr();
  if (NLBaseAlert::ModeAlertTitle("", "尚未登录无法举报。现在就登录？", "取消", "确认") == 1) {
    gotoLoginViewController();
  }
}

void ThreadViewController::presentReportViewController(UIViewControllerPtr controller,
                                                       bool animated) {
  if (!controller) return;
  if (Utility::IOSVersion32Late()) {
    controller->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
  }
  presentViewController(std::move(controller), animated);
}

// ---- Login and settings ----

void ThreadViewController::gotoLoginViewController() {
  UIViewControllerPtr login = loginViewController();
  if (!login) return;
  // Login is pushed when the reader is in a navigation controller and otherwise presented in one
  // of its own, so it has a navigation bar either way.
  if (!pushOtherViewController(login)) presentSetViewController(login, true);
}

void ThreadViewController::gotoSettingViewController(const ObjectPtr&) {
  if (UIViewControllerPtr settings = setViewController()) presentSetViewController(settings, true);
}

void ThreadViewController::presentSetViewController(UIViewControllerPtr controller, bool animated) {
  if (!controller) return;
  std::shared_ptr<UINavigationController> wrapper = customNavigationController(controller);
  if (Utility::isiPad()) {
    // On the iPad the wrapper is what gets presented, so the form sheet style belongs on it and
    // not on the screen inside.
    wrapper->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  } else {
    controller->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
  }
  presentViewController(wrapper, animated);
}

// ---- Text operations ----

std::optional<std::string> ThreadViewController::AddPercentString(
    const std::optional<std::string>& text) {
  // Absent text gives an empty string, not an absent one. Other text is escaped by its GB 2312
  // bytes, not its UTF-8 bytes as in urlEncodeValue.
  if (!text) return std::string();
  return KWCharsetConvert::encodeStringFromGB2312URLString(*text);
}

std::string ThreadViewController::objectAtdictionary(const std::optional<Dictionary>& dictionary,
                                                     const std::string& key) {
  // A missing dictionary, a missing key and a value that is no text all give an empty string, so
  // callers cannot tell them apart.
  if (!dictionary) return "";
  const std::string* value = dictionary->get(key).string();
  return value ? *value : std::string();
}

std::optional<std::string> ThreadViewController::objectAddPercentAtdictionary(
    const std::optional<Dictionary>& dictionary, const std::string& key) {
  return AddPercentString(objectAtdictionary(dictionary, key));
}

std::optional<std::string> ThreadViewController::urlEncodeValue(const std::string& text) {
  // Encodes a single value, not a whole address: the listed characters are legal in a URL but are
  // escaped too, so they cannot split a query. For example, "a=b&c" becomes "a%3Db%26c".
  return addPercentEscapes(text, kCFStringEncodingUTF8, "", ":/?#[]@!$&’()*+,;=");
}

}  // namespace qimu
