#include "platform/services/message_compose_view_controller.h"

#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"

namespace qimu {
namespace {

MessageComposeState& messageState() { return PlatformServices::shared().message(); }

Dictionary outboxFields(const TextMessage& m) {
  Array recipients;
  for (const std::string& r : m.recipients) recipients.push_back(r);
  Array attachments;
  for (const MessageAttachment& a : m.attachments) {
    attachments.push_back(Dictionary{
        {"fileName", a.fileName}, {"typeIdentifier", a.typeIdentifier}, {"data", a.data}});
  }
  return Dictionary{{"recipients", recipients}, {"subject", m.subject}, {"body", m.body},
                    {"attachments", attachments}};
}

}  // namespace

std::shared_ptr<MFMessageComposeViewController> MFMessageComposeViewController::create() {
  return std::make_shared<MFMessageComposeViewController>();
}

bool MFMessageComposeViewController::canSendText() {
  std::lock_guard lock(messageState().mutex);
  return messageState().canSendText;
}
bool MFMessageComposeViewController::canSendSubject() {
  std::lock_guard lock(messageState().mutex);
  return messageState().canSendText && messageState().canSendSubject;
}
bool MFMessageComposeViewController::canSendAttachments() {
  std::lock_guard lock(messageState().mutex);
  return messageState().canSendText && messageState().canSendAttachments;
}
void MFMessageComposeViewController::setCanSendText(bool canSend) {
  std::lock_guard lock(messageState().mutex);
  messageState().canSendText = canSend;
}
void MFMessageComposeViewController::setCanSendSubject(bool canSend) {
  std::lock_guard lock(messageState().mutex);
  messageState().canSendSubject = canSend;
}
void MFMessageComposeViewController::setCanSendAttachments(bool canSend) {
  std::lock_guard lock(messageState().mutex);
  messageState().canSendAttachments = canSend;
}

bool MFMessageComposeViewController::addAttachmentData(Data data, std::string typeIdentifier,
                                                       std::string fileName) {
  if (!canSendAttachments()) return false;
  message_.attachments.push_back({std::move(data), std::move(typeIdentifier), std::move(fileName)});
  return true;
}

MessageComposeResult MFMessageComposeViewController::finish(MessageComposeResult result) {
  // Keeps the composer alive while the delegate dismisses it.
  auto self = shared_from_this();
  if (result == MessageComposeResult::Sent && !canSendText()) result = MessageComposeResult::Failed;
  if (result == MessageComposeResult::Sent) {
    {
      std::lock_guard lock(messageState().mutex);
      messageState().sent.push_back(message_);
    }
    Outbox::shared().record("message", outboxFields(message_));
  }
  if (auto delegate = delegate_.lock()) delegate->messageComposeViewController(*this, result);
  return result;
}

std::vector<TextMessage> MFMessageComposeViewController::sentMessages() {
  std::lock_guard lock(messageState().mutex);
  return messageState().sent;
}


}  // namespace qimu
