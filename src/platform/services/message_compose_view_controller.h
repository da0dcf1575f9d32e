#pragma once
// The system's text-message composer: holds a message (recipients, subject, body,
// attachments) until the user sends or cancels it, then tells its delegate. A view
// controller, presented modally by a screen and dismissed by the delegate.
//
// On screen it shows what the phone's composer shows: its bar with 取消 and 发送 and the title
// 新信息, the recipients (收件人) and, where subjects can be sent, the subject in fields, the
// text below them, and at its foot the file a sent message is kept in. The person edits them
// and taps 发送 (send(): what the fields hold is the message; disabled while there is no
// recipient) or 取消 (cancel()). Either ends in finish(), which a test or the application may
// also call: a sent message is recorded (in sentMessages() and a line in the outbox: nothing
// leaves the machine; a note over the key window says in which file) and the delegate hears
// the result. Whether the device can send texts, subjects and attachments is configuration
// (it can, unless turned off). Main thread; the records are thread-safe.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class ComposerFormView;
class MFMessageComposeViewController;

enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

class MFMessageComposeViewControllerDelegate {
 public:
  virtual ~MFMessageComposeViewControllerDelegate() = default;
  // `messageComposeViewController:didFinishWithResult:`: the delegate dismisses it.
  virtual void messageComposeViewController(MFMessageComposeViewController& controller,
                                            MessageComposeResult result) = 0;
};

struct MessageAttachment {
  Data data;
  std::string typeIdentifier;  // "public.png" ...
  std::string fileName;
  bool operator==(const MessageAttachment&) const = default;
};

struct TextMessage {
  std::vector<std::string> recipients;
  std::string subject;
  std::string body;
  std::vector<MessageAttachment> attachments;
  bool operator==(const TextMessage&) const = default;
};

class MFMessageComposeViewController : public UIViewController {
 public:
  MFMessageComposeViewController() = default;
  static std::shared_ptr<MFMessageComposeViewController> create();
  std::string className() const override { return "MFMessageComposeViewController"; }

  static bool canSendText();
  static bool canSendSubject();
  static bool canSendAttachments();
  static void setCanSendText(bool canSend);
  static void setCanSendSubject(bool canSend);
  static void setCanSendAttachments(bool canSend);

  std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const {
    return delegate_.lock();
  }
  void setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate> d) {
    delegate_ = std::move(d);
  }

  // Each also fills its field when the view is loaded.
  void setRecipients(std::vector<std::string> recipients);
  void setSubject(std::string subject);
  void setBody(std::string body);
  // False, and nothing added, when the device cannot send attachments.
  bool addAttachmentData(Data data, std::string typeIdentifier, std::string fileName);
  const TextMessage& message() const { return message_; }

  // The user ends the composer: a sent message is recorded (a message that cannot be sent,
  // because the device cannot send texts, ends as Failed instead), then the delegate hears
  // the result. Answers the result delivered.
  MessageComposeResult finish(MessageComposeResult result);

  // Every message sent in this application context, in order.
  static std::vector<TextMessage> sentMessages();

  // The bar along the top of its view, made with the view.
  const std::shared_ptr<UINavigationBar>& navigationBar() const { return navigationBar_; }
  // The fields under the bar (null before the view is loaded; no subject field when
  // subjects cannot be sent).
  const std::shared_ptr<UITextField>& recipientsField() const { return recipientsField_; }
  const std::shared_ptr<UITextField>& subjectField() const { return subjectField_; }
  const std::shared_ptr<ComposerFormView>& form() const { return form_; }

  // The person's 发送: the fields become the message, which is sent (finish(Sent)). Nothing
  // while there is no recipient.
  void send();
  // The person's 取消: finish(Cancelled).
  void cancel();

 protected:
  void loadView() override;

 private:
  void showMessage();
  void readFields();
  void updateSendButton();

  std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
  TextMessage message_;
  std::shared_ptr<UINavigationBar> navigationBar_;
  std::shared_ptr<UIBarButtonItem> sendItem_;
  std::shared_ptr<ComposerFormView> form_;
  std::shared_ptr<UITextField> recipientsField_, subjectField_;
};

}  // namespace qimu
