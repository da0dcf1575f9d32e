#pragma once
// The social sharing service's share sheet on screen: it lists its platforms (its view, over
// the key window) until the person picks one or closes it. Picking a platform begins its share: the mail and text-message
// units open the system's composers with their unit, presented over the key window's front
// controller (the share's result follows the composer's; the sheet lives on until then), the copy unit puts the text and link on the pasteboard, and a connected
// platform's share is recorded in the outbox. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/message_compose_view_controller.h"
#include "platform/services/share_sdk.h"

namespace qimu {

class SSShareSheetView;
class WindowOverlayView;

class SSShareSheet : public Object,
                     public MFMailComposeViewControllerDelegate,
                     public MFMessageComposeViewControllerDelegate {
 public:
  SSShareSheet(SSPublishContent content, std::vector<ShareType> platforms,
               SSShareResultHandler result);
  std::string className() const override { return "SSShareSheet"; }

  // Puts the sheet's view (ss_share_sheet_view.h) over the key window; without a key window
  // the sheet is answered only through choose() and cancel().
  void show();
  // The sheet's view while it shows.
  std::shared_ptr<SSShareSheetView> view() const { return view_; }

  const SSPublishContent& content() const { return content_; }
  const std::vector<ShareType>& platforms() const { return platforms_; }
  bool isShowing() const { return showing_; }

  // The person picks a platform of the sheet (false when the sheet does not offer it or is
  // closed). The sheet closes; the share begins.
  bool choose(ShareType platform);
  // The person closes the sheet without picking: the share is cancelled.
  void cancel();

  // The composer a mail or text-message share opened, while it is open.
  std::shared_ptr<MFMailComposeViewController> mailComposer() const { return mail_; }
  std::shared_ptr<MFMessageComposeViewController> messageComposer() const { return message_; }

  void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                             const std::optional<Error>& error) override;
  void messageComposeViewController(MFMessageComposeViewController& controller,
                                    MessageComposeResult result) override;

 private:
  void close();
  void answer(ShareType platform, SSResponseState state, std::optional<Error> error = {});
  void shareByMail();
  void shareByMessage();
  void shareByCopy();
  void shareToPlatform(ShareType platform);

  SSPublishContent content_;
  std::vector<ShareType> platforms_;
  SSShareResultHandler result_;
  bool showing_ = true;
  std::shared_ptr<MFMailComposeViewController> mail_;
  std::shared_ptr<MFMessageComposeViewController> message_;
  // The sheet itself while a composer it opened is open.
  std::shared_ptr<Object> composing_;
  std::shared_ptr<WindowOverlayView> overlay_;
  std::shared_ptr<SSShareSheetView> view_;
};

}  // namespace qimu
