/*
 * Carries one share from the pick to its last answer. choose() closes the sheet, reports Begin and
 * hands over to the mail, message, copy or platform path. Copy and platform shares answer before
 * choose() returns; a share that opens a composer is answered from that composer's delegate
 * callback, and composing_ keeps the sheet alive until then. showing_ goes from true to false once
 * and never back, so a sheet serves a single pick or a single cancel.
 */
#include "platform/services/ss_share_sheet.h"

#include <algorithm>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/outbox.h"
#include "platform/services/ss_share_sheet_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/window_overlay_view.h"
#include "platform/ui/ui_pasteboard.h"

namespace qimu {

namespace {

// The bytes of a picture that can be attached: its own, or its local file's.
struct Attachment {
  Data data;
  std::string mimeType;
  std::string fileName;
};

// Judged by the ending alone, in any letter case: "A.JPG" gives "image/jpeg", and an unknown
// ending gives the generic binary type.
std::string mimeTypeForName(const std::string& name) {
  auto ends = [&](std::string_view suffix) {
    // The length check comes first because the subtraction below is unsigned and would wrap for a
    // name shorter than the suffix.
    return name.size() >= suffix.size() &&
           asciiEqualsIgnoringCase(std::string_view(name).substr(name.size() - suffix.size()),
                                   suffix);
  };
  if (ends(".png")) return "image/png";
  if (ends(".gif")) return "image/gif";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  return "application/octet-stream";
}

// An empty result means the picture is left out; the share itself goes on without it.
std::optional<Attachment> attachmentOf(const SSPublishImage& image) {
  switch (image.kind) {
    case SSPublishImage::Kind::Bytes:
      return Attachment{image.data, image.mimeType, image.fileName};
    case SSPublishImage::Kind::Path: {
      auto data = FileManager::defaultManager().contentsAtPath(image.location);
      if (!data) {
        qlog("share: picture file unreadable, not attached: " + image.location);
        return std::nullopt;
      }
      size_t slash = image.location.rfind('/');
      // "/tmp/a.png" is attached as "a.png"; a location without a slash is already the name.
      std::string name = slash == std::string::npos ? image.location
                                                    : image.location.substr(slash + 1);
      return Attachment{std::move(*data), mimeTypeForName(name), name};
    }
    case SSPublishImage::Kind::Url:
      qlog("share: remote picture not attached: " + image.location);
      return std::nullopt;
  }
  return std::nullopt;
}

// The controller a composer is presented over: the key window's root controller, or the
// controller it presents on top (that one's, and so on); null without a key window.
std::shared_ptr<UIViewController> frontController() {
  std::shared_ptr<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  std::shared_ptr<UIViewController> front = window ? window->rootViewController() : nullptr;
  while (front && front->presentedViewController()) front = front->presentedViewController();
  return front;
}

}  // namespace

SSShareSheet::SSShareSheet(SSPublishContent content, std::vector<ShareType> platforms,
                           SSShareResultHandler result)
    : content_(std::move(content)), platforms_(std::move(platforms)), result_(std::move(result)) {}

void SSShareSheet::show() {
  // Does nothing once the sheet is closed or when it already has an overlay, so a second call
  // cannot stack another view.
  if (!showing_ || overlay_) return;
  overlay_ = WindowOverlayView::overlayOnKeyWindow();
  // The sheet still counts as showing here, so choose() and cancel() go on working without a view.
  if (!overlay_) return;
  // The view's constructor takes the sheet as a weak pointer, so the sheet can own the view
  // without a reference cycle. shared_from_this() needs a sheet owned by a shared_ptr, which rules
  // out calling this from the constructor.
  view_ = std::make_shared<SSShareSheetView>(
      overlay_->bounds(), std::static_pointer_cast<SSShareSheet>(shared_from_this()), platforms_);
  overlay_->addContentView(view_);
}

void SSShareSheet::close() {
  if (!showing_) return;
  // Cleared before the steps below, so a nested call to close(), choose() or cancel() returns at
  // once.
  showing_ = false;
  if (overlay_) {
    overlay_->removeFromSuperview();
    // Its button may still be handling the tap that closed the sheet: let go on the next turn.
    RunLoop::main().dispatch([overlay = std::move(overlay_), view = std::move(view_)] {});
  }
  // The service may drop the last reference to this sheet here; choose() and cancel() hold their
  // own across the call.
  ShareSDK::sheetClosed(this);
}

void SSShareSheet::answer(ShareType platform, SSResponseState state, std::optional<Error> error) {
  // Only Begin is not final: a successful copy reports Begin with end false, then Success with end
  // true.
  bool end = state != SSResponseState::Begin;
  if (result_) result_(platform, state, error, end);
}

bool SSShareSheet::choose(ShareType platform) {
  if (!showing_) return false;
  // The sheet stays open after a refused pick.
  if (std::find(platforms_.begin(), platforms_.end(), platform) == platforms_.end()) return false;
  // Keeps the sheet alive to the end of this method, since close() makes the service let go of it.
  auto self = shared_from_this();
  close();
  // Reported after closing, so the handler already sees isShowing() false and may open another
  // sheet.
  answer(platform, SSResponseState::Begin);
  switch (platform) {
    case ShareType::Mail: shareByMail(); break;
    case ShareType::SMS: shareByMessage(); break;
    case ShareType::Copy: shareByCopy(); break;
    // Any also lands here when it was in the list, and gets the answer for an unconnected
    // platform.
    default: shareToPlatform(platform); break;
  }
  return true;
}

void SSShareSheet::cancel() {
  if (!showing_) return;
  auto self = shared_from_this();
  close();
  // No platform was picked, so Any stands in its place; this single answer is also the last, with
  // no Begin before it.
  if (result_) result_(ShareType::Any, SSResponseState::Cancel, std::nullopt, true);
}

void SSShareSheet::shareByMail() {
  if (!MFMailComposeViewController::canSendMail()) {
    // Each failure raised in this file has its own number, from 1 to 5, so a handler can tell them
    // apart without reading the text.
    answer(ShareType::Mail, SSResponseState::Fail,
           Error::withDescription("ShareSDK", 1, "This device cannot send mail"));
    return;
  }
  // Without a mail unit the title becomes the subject and the shown text a plain, non-HTML body.
  SSMailUnit unit = content_.mailUnit.value_or(SSMailUnit{content_.title, content_.shownText(),
                                                          false, {}});
  // A mail unit given by the caller is complete as it stands: the content's own picture is not
  // added to it.
  if (!content_.mailUnit && content_.image) unit.attachments.push_back(*content_.image);
  mail_ = MFMailComposeViewController::create();
  mail_->setSubject(unit.subject);
  mail_->setMessageBody(unit.content, unit.isHTML);
  for (const SSPublishImage& image : unit.attachments) {
    if (auto a = attachmentOf(image)) mail_->addAttachmentData(a->data, a->mimeType, a->fileName);
  }
  mail_->setMailComposeDelegate(std::static_pointer_cast<SSShareSheet>(shared_from_this()));
  // The closed sheet lives on while its composer is open: the composer reports to it.
  composing_ = shared_from_this();
  // composing_ has to be set before this call. If the composer answered during it, setting
  // composing_ afterwards would leave the sheet owning itself for good.
  mail_->presentModally(frontController(), true);
}

void SSShareSheet::mailComposeController(MFMailComposeViewController& controller,
                                         MFMailComposeResult result,
                                         const std::optional<Error>& error) {
  // composing_ may be the last owner, so this reference keeps the sheet alive until the answer is
  // given.
  auto self = shared_from_this();
  // Ends the sheet's ownership of itself; without this it would never be freed.
  composing_.reset();
  controller.dismiss(true);
  // Released only after the dismissal, as mail_ may be what keeps the controller alive. The
  // controller is not used after this line.
  mail_.reset();
  switch (result) {
    case MFMailComposeResult::Sent: answer(ShareType::Mail, SSResponseState::Success); break;
    case MFMailComposeResult::Failed:
      answer(ShareType::Mail, SSResponseState::Fail,
             error ? error : Error::withDescription("ShareSDK", 2, "The mail was not sent"));
      break;
    // A saved draft has not been sent, so it counts as a cancel and not as a success.
    case MFMailComposeResult::Cancelled:
    case MFMailComposeResult::Saved: answer(ShareType::Mail, SSResponseState::Cancel); break;
  }
}

void SSShareSheet::shareByMessage() {
  if (!MFMessageComposeViewController::canSendText()) {
    answer(ShareType::SMS, SSResponseState::Fail,
           Error::withDescription("ShareSDK", 3, "This device cannot send text messages"));
    return;
  }
  // The text unit lists content before subject, the reverse of the mail unit, so the two
  // initialisers are not interchangeable.
  SSSMSUnit unit = content_.smsUnit.value_or(SSSMSUnit{content_.shownText(), content_.title, {}});
  if (!content_.smsUnit && content_.image) unit.attachments.push_back(*content_.image);
  message_ = MFMessageComposeViewController::create();
  message_->setBody(unit.content);
  // Where subjects are not supported the subject is dropped and the message goes out with its body
  // alone.
  if (MFMessageComposeViewController::canSendSubject()) message_->setSubject(unit.subject);
  for (const SSPublishImage& image : unit.attachments) {
    if (auto a = attachmentOf(image)) message_->addAttachmentData(a->data, a->mimeType, a->fileName);
  }
  message_->setMessageComposeDelegate(std::static_pointer_cast<SSShareSheet>(shared_from_this()));
  // As with mail, this comes before presenting and is undone in messageComposeViewController.
  composing_ = shared_from_this();
  // Without a key window it is answered only through its finish().
  if (std::shared_ptr<UIViewController> front = frontController())
    front->presentViewController(message_, true);
}

void SSShareSheet::messageComposeViewController(MFMessageComposeViewController& controller,
                                                MessageComposeResult result) {
  // Holds the sheet while composing_ lets go of it, as in the mail callback.
  auto self = shared_from_this();
  composing_.reset();
  // A composer that was never presented, for want of a front controller, has nothing to dismiss.
  if (controller.presentingViewController()) controller.dismissViewControllerAnimated(true);
  message_.reset();
  switch (result) {
    case MessageComposeResult::Sent: answer(ShareType::SMS, SSResponseState::Success); break;
    case MessageComposeResult::Failed:
      answer(ShareType::SMS, SSResponseState::Fail,
             Error::withDescription("ShareSDK", 4, "The message was not sent"));
      break;
    case MessageComposeResult::Cancelled: answer(ShareType::SMS, SSResponseState::Cancel); break;
  }
}

void SSShareSheet::shareByCopy() {
  // One item: the text, and the address beside it when there is one.
  Dictionary item;
  // The shown text is defaultContent, or content when that is empty.
  item.set(UIPasteboard::kTextType, Value(content_.shownText()));
  if (!content_.url.empty()) item.set(UIPasteboard::kURLType, Value(content_.url));
  UIPasteboard::generalPasteboard().setItems({std::move(item)});
  answer(ShareType::Copy, SSResponseState::Success);
}

void SSShareSheet::shareToPlatform(ShareType platform) {
  // The list handed to the sheet may name platforms that were never connected, and a connection is
  // not checked when the sheet opens, so it is checked here.
  if (!ShareSDK::isConnected(platform)) {
    answer(platform, SSResponseState::Fail,
           Error::withDescription("ShareSDK", 5,
                                  ShareSDK::platformName(platform) + " is not connected"));
    return;
  }
  Dictionary fields{{"platform", ShareSDK::platformName(platform)},
                    {"mediaType", mediaTypeName(content_.mediaType)},
                    {"title", content_.title},
                    {"content", content_.shownText()},
                    {"url", content_.url},
                    {"description", content_.description}};
  // For QQ and QQSpace the messenger unit replaces the media type, title, text and URL, even with
  // empty values; the platform and description still come from the content.
  if ((platform == ShareType::QQ || platform == ShareType::QQSpace) && content_.messengerUnit) {
    const SSMessengerUnit& unit = *content_.messengerUnit;
    fields.set("mediaType", mediaTypeName(unit.type));
    fields.set("title", unit.title);
    fields.set("content", unit.content);
    fields.set("url", unit.url);
    // With a messenger unit that has no picture the record gets no image, even if the content has
    // one.
    if (unit.image) fields.set("image", unit.image->summary());
  } else if (content_.image) {
    fields.set("image", content_.image->summary());
  }
  Outbox::shared().record("share", std::move(fields));
  // Success means that the share was recorded in the outbox.
  answer(platform, SSResponseState::Success);
}

}  // namespace qimu
