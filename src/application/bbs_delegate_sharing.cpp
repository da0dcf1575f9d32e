// The application delegate's bridge to the social sharing service: registration at launch,
// share requests by notification or by call, the share sheet and its results in the message
// strip, the accounts the service reports, and the URLs handed back to it.
#include "application/bbs_delegate.h"

#include "application/share_account_list.h"
#include "common/collections/nsdictionary_ex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_image_object.h"
#include "platform/services/ss_share_sheet.h"

namespace qimu {
namespace {

// A content with both "<" and "/>" is HTML to the mail unit.
bool looksLikeHTML(const std::optional<std::string>& content) {
  // Both marks are needed: "a<br/>b" passes, while "<b>a</b>" and "x < y" contain no "/>" and stay
  // plain text. Absent content is never HTML.
  return content && isContainOfString(*content, "<") && isContainOfString(*content, "/>");
}

// Gives an attachment its file name: "tmp/a.gif" yields "a.gif", a path without a slash comes back
// whole, and a path that ends in a slash yields an empty name.
std::string lastPathComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Does nothing unless the site supplies a key, the same condition handleOpenURL tests through
// enableShareSDKSSO. The service gets its key first, then each platform is connected with its own
// settings, and last the account observer is added.
void BBSDelegate::initializePlat() {
  const auto key = shareSDKAppID();
  if (!key) return;
  ShareSDK::registerApp(*key);
  ShareSDK::connectPlatform(ShareType::SinaWeibo,
                            Dictionary{{"appKey", Value("2871504396")},
                                       {"appSecret", Value("8cb17d2a1f08686b6a9308898062b1e3")},
                                       {"redirectUri", Value(kMakerSiteAddress)}});
  ShareSDK::connectPlatform(
      ShareType::TencentWeibo,
      Dictionary{{"appKey", Value("801503962")},
                 {"appSecret", Value("3d4e18489fc258af989c99215bccddce")},
                 {"redirectUri", Value("https://itunes.apple.com/app/id" +
                                       std::string("884512936"))}});
  ShareSDK::connectPlatform(ShareType::QQSpace,
                            Dictionary{{"appId", Value("100562817")},
                                       {"appKey", Value("b7904526c3362f31472536dde0bdf0d1")},
                                       {"interfaces", Value("QQApi,TencentOAuth")}});
  ShareSDK::connectPlatform(ShareType::WeChatSession,
                            Dictionary{{"appId", Value("wx5c3e9a1d7f0b2486")},
                                       {"interfaces", Value("WXApi")}});
  // The observer's block holds the delegate weakly, so the subscription does not keep it alive and
  // an update that arrives after its end is dropped.
  std::weak_ptr<BBSDelegate> weak = self();
  userInfoObserver_ = ShareSDK::addNotification(
      ShareSDK::kUserInfoUpdateNotification, this, [weak](const Notification& n) {
        if (auto d = weak.lock()) d->userInfoUpdateHandler(n);
      });
}

void BBSDelegate::userInfoUpdateHandler(const Notification& notification) {
  const Value& platform = notification.userInfo.get(ShareSDK::kPlatformKey);
  const int code = platform.intValue();
  const Value& user = notification.userInfo.get(ShareSDK::kUserKey);
  std::string nickname;
  // A user value that is not a dictionary, or one without a nickname, leaves the name empty; the
  // account is still recorded under its platform code.
  if (const Dictionary* account = user.dictionary()) {
    nickname = safe_stringObjectForKey(*account, "nickname").value_or("");
  }
  const std::string title = ShareSDK::platformName(static_cast<ShareType>(code));
  // Keeping the account is a side task: a failed write is logged and goes no further, so nothing
  // appears in the message strip.
  if (auto written = ShareAccountList::record(code, title, nickname); !written) {
    qlog("The authorised account of " + title + " is not kept: " +
         written.error().localizedDescription());
  }
}

// Turns a posted request into a call of the full share operation. The notification's object is
// either the text itself or something that may hold a picture; the remaining values come from the
// user info, where a missing key simply leaves its value absent.
void BBSDelegate::shareSDKNotification(const Notification& notification) {
  const Dictionary& info = notification.userInfo;
  std::optional<std::string> content;
  std::optional<UIImage> image;
  // A string object is the whole text, so a "content" entry in the user info is not read and no
  // picture is looked for; a "path" can still add one.
  if (const std::string* text = notification.object.string()) {
    content = *text;
  } else {
    image = UIImageObject::imageIn(notification.object);
    content = safe_stringObjectForKey(info, "content");
  }
  const auto path = safe_stringObjectForKey(info, "path");
  const auto url = safe_stringObjectForKey(info, "url");
  const bool gif = safe_objectForKey(info, "gif").boolValue();
  // "sender" and "rect" say where a sheet would point; the sheet covers the screen.
  const auto sender = safe_objectForKey(info, "sender").objectAs<UIView>();
  SSPublishContentMediaType kind = SSPublishContentMediaType::News;
  // Text or a link alone stays News. A picture or a path makes it Image, or Gif when the "gif"
  // flag is set.
  if (image || path) kind = gif ? SSPublishContentMediaType::Gif : SSPublishContentMediaType::Image;
  // With no title or description passed, the full operation derives both from the content. The
  // HTML flag is fixed to false here; the content is not tested for markup.
  shareSDKWithView(sender, CGRectZero, 0, std::nullopt, content, std::nullopt, url, image, gif,
                   path, kind, false);
}

// Content selects Auto, which lets the full operation decide: content with a link becomes News,
// content alone becomes Text.
void BBSDelegate::shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                   uint32_t arrowDirect, const std::optional<std::string>& content,
                                   const std::optional<std::string>& url,
                                   const std::optional<UIImage>& image) {
  shareSDKWithView(view, rect, arrowDirect, content, url, image, false, std::nullopt,
                   content ? SSPublishContentMediaType::Auto : SSPublishContentMediaType::Image);
}

// Adds the one thing its callers do not supply, the HTML test on the content, and passes neither
// title nor description on.
void BBSDelegate::shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                   uint32_t arrowDirect, const std::optional<std::string>& content,
                                   const std::optional<std::string>& url,
                                   const std::optional<UIImage>& image, bool isGif,
                                   const std::optional<std::string>& imagePath,
                                   SSPublishContentMediaType mediaType) {
  shareSDKWithView(view, rect, arrowDirect, std::nullopt, content, std::nullopt, url, image, isGif,
                   imagePath, mediaType, looksLikeHTML(content));
}

// Collects one optional picture, settles the media kind, fills in defaults, then copies the same
// values into the general content and the mail, text-message and messenger units before the sheet
// opens. The steps build on each other: the kind depends on whether a picture was really obtained.
void BBSDelegate::shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                   uint32_t arrowDirect, const std::optional<std::string>& title,
                                   const std::optional<std::string>& content,
                                   const std::optional<std::string>& description,
                                   const std::optional<std::string>& url,
                                   const std::optional<UIImage>& image, bool isGif,
                                   const std::optional<std::string>& imagePath,
                                   SSPublishContentMediaType mediaType, bool isHTML) {
  (void)view;
  (void)rect;
  (void)arrowDirect;

  // 1. The picture.
  std::optional<SSPublishImage> picture;
  // Starts as the caller's kind and may be replaced below; mediaType itself stays unchanged
  // because the second step must still see whether Auto was asked for.
  SSPublishContentMediaType kind = mediaType;
  // A picture in memory wins over a path, which is then ignored together with isGif. PNG is tried
  // first and JPEG at quality 0.85 only when PNG gives nothing; if both fail the share continues
  // without a picture.
  if (image) {
    if (auto png = UIImagePNGRepresentation(*image)) {
      picture = SSPublishImage::withData(std::move(*png), "image.png", "image/png");
    } else if (auto jpeg = UIImageJPEGRepresentation(*image, 0.85)) {
      picture = SSPublishImage::withData(std::move(*jpeg), "image.jpg", "image/jpeg");
    } else {
      qlog("The picture to share has neither a PNG nor a JPEG form: it is left out");
    }
    kind = SSPublishContentMediaType::Image;
  } else if (imagePath) {
    if (isGif) {
      // An animated picture is read here as raw bytes and not decoded, so its frames survive. An
      // unreadable file leaves the picture empty and the share goes on.
      auto bytes = FileManager::defaultManager().contentsAtPath(*imagePath);
      if (bytes) {
        picture = SSPublishImage::withData(std::move(*bytes), lastPathComponent(*imagePath), "gif");
      } else {
        qlog("The animated picture " + *imagePath + " cannot be read: it is left out");
      }
      kind = SSPublishContentMediaType::Gif;
    } else if (imagePath->rfind("http", 0) == 0) {
      // A path that begins with "http" is handed over as a web address, any other as a local file;
      // neither is read here.
      picture = SSPublishImage::withUrl(*imagePath);
    } else {
      picture = SSPublishImage::withPath(*imagePath);
    }
  }

  // 2. An automatic kind follows what there is.
  if (mediaType == SSPublishContentMediaType::Auto) {
    // This overrides the kind set with the picture. For example, Auto with text and an image is
    // first Image and becomes News here. A link without content does not count: with no picture
    // either, it ends as Text.
    if (content && (picture || url)) {
      kind = SSPublishContentMediaType::News;
    } else if (picture) {
      kind = SSPublishContentMediaType::Image;
    } else {
      kind = SSPublishContentMediaType::Text;
    }
  }

  // 3. Defaults.
  const std::string shareTitle = title ? *title : content ? *content : kDefaultShareTitle;
  // Title and content stand in for each other. Content "Hi" alone gives title "Hi" and description
  // "Hi"; title "T" alone gives description "T"; with neither, the title is the default and the
  // description is empty.
  const std::string shareDescription =
      description ? *description : content ? *content : title.value_or("");
  const std::string shareUrl = url ? *url : kMakerSiteAddress;
  const std::string shown = content.value_or("");

  // 4. The content and its units.
  SSPublishContent publish;
  publish.content = content.value_or("");
  publish.defaultContent = shown;
  publish.image = picture;
  publish.title = shareTitle;
  publish.url = shareUrl;
  publish.description = shareDescription;
  publish.mediaType = kind;

  SSMailUnit mail;
  mail.subject = shareTitle;
  mail.content = shown;
  mail.isHTML = isHTML;
  // Each unit takes its own copy of the picture, since the same optional is used again for the
  // units that follow.
  if (picture) mail.attachments.push_back(*picture);
  publish.addMailUnit(std::move(mail));

  SSSMSUnit sms;
  // Uses the caller's link and not shareUrl, so a text message never carries the default site
  // address.
  sms.content = shown + " " + url.value_or("");
  sms.subject = shareTitle;
  if (picture) sms.attachments.push_back(*picture);
  publish.addSMSUnit(std::move(sms));

  SSMessengerUnit messenger;
  messenger.type = kind;
  messenger.content = shown;
  messenger.title = shareTitle;
  messenger.url = shareUrl;
  messenger.image = picture;
  publish.addMessengerUnit(std::move(messenger));

  // 5. The sheet, with the default platforms.
  std::weak_ptr<BBSDelegate> weak = self();
  // The member keeps the sheet after this method returns, and a later share replaces it. The
  // result block holds the delegate weakly, so a result that arrives after the delegate is gone is
  // ignored.
  shareSheet_ = ShareSDK::showShareActionSheet(
      std::move(publish), ShareSDK::defaultPlatforms(),
      [weak](ShareType platform, SSResponseState state, const std::optional<Error>& error,
             bool end) {
        (void)end;
        if (auto d = weak.lock()) d->shareResult(platform, state, error);
      });
  if (!shareSheet_) qlog("The sharing service is not set up: the share sheet does not open");
}

void BBSDelegate::shareResult(ShareType platform, SSResponseState state,
                              const std::optional<Error>& error) {
  if (state == SSResponseState::Success) {
    qlog("分享成功");
    if (platform == ShareType::Copy) {
      popAppMessageStatusBar(std::string("复制成功"));
    } else if (platform == ShareType::Mail) {
      popAppMessageStatusBar(std::string("邮件发送成功"));
    } else {
      popAppMessageStatusBar(std::string("分享成功"));
    }
    return;
  }
  // Success has already returned above, so only a failure passes this test; every other state ends
  // silently.
  if (state != SSResponseState::Fail) return;
  const long code = error ? error->code : 0;
  // The pointer is null when there is no error or its description is not a string. It points into
  // the error's own user info, so it is valid only while that error lives.
  const std::string* given = error ? error->userInfo.get("NSLocalizedDescription").string() : nullptr;
  const std::string description = given ? *given : std::string();
  qlog("分享失败,错误码:" + std::to_string(code) + ",错误描述:" +
       (given ? description : std::string("(null)")));
  // A failure is told as one: an error whose text is empty, or that claims success, gives
  // the failure's own words.
  const bool usable = !description.empty() && description.find("成功") == std::string::npos;
  // The log line keeps the service's words, while the strip may not: "网络错误" is shown as it is, but
  // an empty text or one containing "成功" is replaced by the general failure message.
  popAppMessageStatusBar(usable ? description : std::string("分享失败！"));
}

void BBSDelegate::delayShareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                        uint32_t arrowDirect,
                                        const std::optional<std::string>& title,
                                        const std::optional<std::string>& content,
                                        const std::optional<std::string>& url,
                                        const std::optional<UIImage>& image) {
  // Needs a title together with content, or else an image; anything less returns without
  // scheduling a share.
  if (!((title && content) || image)) return;
  SSPublishContentMediaType kind = SSPublishContentMediaType::Text;
  // Past the check above, one of these two branches always applies. An image with no words and no
  // link is Image, everything else News; the full operation later turns News into Image whenever
  // an image is present.
  if (url || title || content) {
    kind = SSPublishContentMediaType::News;
  } else if (image) {
    kind = SSPublishContentMediaType::Image;
  }
  // The flag is set from three frames on; a picture with two frames counts as still.
  const bool gif = image && animatedImageFrames(*image).images.size() > 2;
  const bool html = looksLikeHTML(content);
  std::weak_ptr<BBSDelegate> weak = self();
  // Everything is captured by value because the parameters are references that may be gone a
  // second later. The view is held strongly until the block is released, the delegate only weakly.
  RunLoop::main().performAfter(1.0, this, [weak, view, rect, arrowDirect, title, content, url,
                                           image, gif, kind, html] {
    if (auto d = weak.lock()) {
      d->shareSDKWithView(view, rect, arrowDirect, title, content, std::nullopt, url, image, gif,
                          std::nullopt, kind, html);
    }
  });
}

void BBSDelegate::delayShareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                                        uint32_t arrowDirect,
                                        const std::optional<std::string>& content,
                                        const std::optional<std::string>& url,
                                        const std::optional<UIImage>& image) {
  // Without a title, the check in the longer form can be met only by an image, so text and link
  // alone schedule nothing here.
  delayShareSDKWithView(view, rect, arrowDirect, std::nullopt, content, url, image);
}

bool BBSDelegate::application(UIApplication& application, const URL& url,
                              const std::string& sourceApplication, const Value& annotation) {
  (void)sourceApplication;
  (void)annotation;
  return handleOpenURL(application, url);
}

bool BBSDelegate::handleOpenURL(UIApplication& application, const URL& url) {
  (void)application;
  // Without a key the service was never registered, so the URL is reported as not handled and the
  // service is not asked.
  if (!enableShareSDKSSO()) return false;
  return ShareSDK::handleOpenURL(url.absoluteString(), this);
}

}  // namespace qimu
