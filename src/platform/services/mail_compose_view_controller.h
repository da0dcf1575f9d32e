#pragma once
// The system's mail composer: a screen that holds a message (recipients, copy and blind-copy
// recipients, subject, body as plain text or HTML, attachments) until the user sends or
// cancels it, and then tells its delegate. A view controller, presented modally.
//
// On screen it shows what the phone's composer shows: its bar with 取消 and 发送 and the
// subject as title, the recipients (收件人, 抄送, 密送) and the subject in fields, the text below
// them, and at its foot the file a sent mail is kept in. The person edits them and taps 发送
// (send(): what the fields hold is the message; disabled while there is no recipient) or 取消
// (cancel()). Either ends in finish(), which a test or the application may also call: a sent
// message is recorded (sentMails(), and a line in the outbox: nothing leaves the machine; a
// note over the key window says in which file), then the delegate hears the result and
// dismisses the composer. Whether the device can send mail at all is configuration (it can,
// unless turned off). Main thread; the records are thread-safe.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class ComposerFormView;
class MFMailComposeViewController;

enum class MFMailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

// The composer's delegate protocol. Held weakly: a composer never keeps its delegate alive.
class MFMailComposeViewControllerDelegate {
 public:
  virtual ~MFMailComposeViewControllerDelegate() = default;
  // `mailComposeController:didFinishWithResult:error:`: the user ended the composer; the
  // delegate is expected to dismiss it.
  virtual void mailComposeController(MFMailComposeViewController& controller,
                                     MFMailComposeResult result,
                                     const std::optional<Error>& error) {
    (void)controller;
    (void)result;
    (void)error;
  }
};

struct MailAttachment {
  Data data;
  std::string mimeType;
  std::string fileName;
  bool operator==(const MailAttachment&) const = default;
};

// What a composer holds.
struct MailMessage {
  std::vector<std::string> toRecipients;
  std::vector<std::string> ccRecipients;
  std::vector<std::string> bccRecipients;
  std::string subject;
  std::string body;
  bool isHTML = false;
  std::vector<MailAttachment> attachments;
  bool operator==(const MailMessage&) const = default;
};

class MFMailComposeViewController : public UIViewController {
 public:
  MFMailComposeViewController() = default;
  static std::shared_ptr<MFMailComposeViewController> create();

  std::string className() const override { return "MFMailComposeViewController"; }

  // Whether the device can send mail (configuration; true unless turned off).
  static bool canSendMail();
  static void setCanSendMail(bool canSend);

  std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const {
    return delegate_.lock();
  }
  void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Each also fills its field when the view is loaded.
  void setToRecipients(std::vector<std::string> recipients);
  void setCcRecipients(std::vector<std::string> recipients);
  void setBccRecipients(std::vector<std::string> recipients);
  // Also the title of the bar's item.
  void setSubject(std::string subject);
  void setMessageBody(std::string body, bool isHTML);
  void addAttachmentData(Data data, std::string mimeType, std::string fileName) {
    message_.attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
  }
  const MailMessage& message() const { return message_; }

  // The composer's own bar along the top of its view (the system composer is a navigation
  // controller), with one item titled by the subject, 取消 on its left and 发送 on its right;
  // made on first use.
  const std::shared_ptr<UINavigationBar>& navigationBar();
  // The fields under the bar (null before the view is loaded).
  const std::shared_ptr<UITextField>& toField() const { return toField_; }
  const std::shared_ptr<UITextField>& ccField() const { return ccField_; }
  const std::shared_ptr<UITextField>& bccField() const { return bccField_; }
  const std::shared_ptr<UITextField>& subjectField() const { return subjectField_; }
  const std::shared_ptr<ComposerFormView>& form() const { return form_; }

  // The person's 发送: the fields become the message, which is sent (finish(Sent)). Nothing
  // while there is no recipient.
  void send();
  // The person's 取消: finish(Cancelled).
  void cancel();

  // The presenting controller's modal presentation of this composer: puts it on screen
  // (nothing when it already is) and records who presented it and whether animated. A
  // presenter that is a controller on screen presents it as its modal controller; a composer
  // presented with presentViewController is on screen as well.
  void presentModally(const ObjectPtr& presentingController, bool animated);
  // Takes it off screen (the presenting controller's modal dismissal).
  void dismiss(bool animated);
  bool isPresented() const;
  // Null when it was never presented or the presenter is gone.
  ObjectPtr presentingController() const { return presenter_.lock(); }
  bool presentedAnimated() const { return presentedAnimated_; }

  // The user ends the composer with `result`: a sent message joins sentMails(), then the
  // delegate hears the result. The composer stays on screen until it is dismissed. Nothing
  // when it is not on screen.
  void finish(MFMailComposeResult result, std::optional<Error> error = std::nullopt);

  // The composers on screen now, oldest first.
  static std::vector<std::shared_ptr<MFMailComposeViewController>> presentedComposers();
  // Every message sent in this application context, in order.
  static std::vector<MailMessage> sentMails();

 protected:
  // The platform's view with the bar at its top.
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void putOnScreen(const ObjectPtr& presenter, bool animated);
  // The message into the fields, and the fields into the message.
  void showMessage();
  void readFields();
  void updateSendButton();
  void takeOffScreen();

  std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
  MailMessage message_;
  std::shared_ptr<UINavigationBar> navigationBar_;
  std::shared_ptr<UIBarButtonItem> sendItem_;
  std::shared_ptr<ComposerFormView> form_;
  std::shared_ptr<UITextField> toField_, ccField_, bccField_, subjectField_;
  std::weak_ptr<Object> presenter_;
  bool presentedAnimated_ = false;
};

}  // namespace qimu
