#pragma once
// The system's text-message composer: holds a message (recipients, subject, body,
// attachments) until the user sends or cancels it, then tells its delegate.
//
// Headless, nobody types: the application or a test answers the composer with finish(),
// which records a sent message (in sentMessages() and the outbox) and tells the delegate.
// Whether the device can send texts, subjects and attachments is configuration (it can,
// unless turned off). Main thread; the records are thread-safe.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/object.h"

namespace qimu {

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

class MFMessageComposeViewController : public Object {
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

  void setRecipients(std::vector<std::string> recipients) {
    message_.recipients = std::move(recipients);
  }
  void setSubject(std::string subject) { message_.subject = std::move(subject); }
  void setBody(std::string body) { message_.body = std::move(body); }
  // False, and nothing added, when the device cannot send attachments.
  bool addAttachmentData(Data data, std::string typeIdentifier, std::string fileName);
  const TextMessage& message() const { return message_; }

  // The user ends the composer: a sent message is recorded (a message that cannot be sent,
  // because the device cannot send texts, ends as Failed instead), then the delegate hears
  // the result. Answers the result delivered.
  MessageComposeResult finish(MessageComposeResult result);

  // Every message sent since the last reset, in order.
  static std::vector<TextMessage> sentMessages();
  // Forgets the records and makes everything sendable again.
  static void resetForTesting();

 private:
  std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
  TextMessage message_;
};

}  // namespace qimu
