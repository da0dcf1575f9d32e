/*
 * Keeps one message in two places, message_ and the fields on screen, and moves it between them.
 * The setters write message_ and refill the fields; send() reads the fields back before handing
 * over to finish(), which records message_ as it stands and reports the result. Until loadView()
 * has built the form the copying steps do nothing, so a composer can be filled before it is shown.
 * The switches and the sent messages live in one shared state outside the composer, reached here
 * only under its mutex.
 */
#include "platform/services/message_compose_view_controller.h"

#include "platform/services/composer_form_view.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_text_view.h"

namespace qimu {
namespace {

MessageComposeState& messageState() { return PlatformServices::shared().message(); }

// Lists keep the message's order, and an empty one is still written, as an empty array. Each
// attachment goes in with its data, not just its name.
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

// finish() and loadView() take shared and weak pointers to the composer itself, so it has to be
// owned by a shared_ptr, as it is here.
std::shared_ptr<MFMessageComposeViewController> MFMessageComposeViewController::create() {
  return std::make_shared<MFMessageComposeViewController>();
}

bool MFMessageComposeViewController::canSendText() {
  std::lock_guard lock(messageState().mutex);
  return messageState().canSendText;
}
// The subject switch counts only while texts can be sent: with texts off and subjects on the
// answer is false, and the stored switch applies again once texts are back on.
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

void MFMessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
  message_.recipients = std::move(recipients);
  showMessage();
}

void MFMessageComposeViewController::setSubject(std::string subject) {
  message_.subject = std::move(subject);
  showMessage();
}

void MFMessageComposeViewController::setBody(std::string body) {
  message_.body = std::move(body);
  showMessage();
}

void MFMessageComposeViewController::loadView() {
  UIViewController::loadView();
  // The bar's items hold the composer weakly: the composer holds the bar.
  std::weak_ptr<Object> weak = weak_from_this();
  const auto act = [weak](void (MFMessageComposeViewController::*what)()) {
    return [weak, what] {
      if (auto self = std::static_pointer_cast<MFMessageComposeViewController>(weak.lock()))
        ((*self).*what)();
    };
  };
  ComposerBar made = makeComposerBar("新信息", act(&MFMessageComposeViewController::cancel),
                                     act(&MFMessageComposeViewController::send));
  navigationBar_ = std::move(made.bar);
  sendItem_ = std::move(made.send);
  navigationBar_->setFrame(
      CGRectMake(0, 0, view()->bounds().size.width, UINavigationBar::kHeight));
  view()->addSubview(navigationBar_);

  form_ = addComposerForm(*view(), "message");
  recipientsField_ = form_->addField("收件人:", UIKeyboardType::PhonePad);
  // Decided once, at load. Without the field, readFields() leaves message_.subject alone, so a
  // subject given to setSubject() is still recorded.
  if (canSendSubject()) subjectField_ = form_->addField("主题:", UIKeyboardType::Default);
  const auto update = act(&MFMessageComposeViewController::updateSendButton);
  recipientsField_->addTarget(TargetAction([update](const ObjectPtr&) { update(); }),
                              UIControlEventEditingChanged);
  // Comes last because it needs the form and its fields; it brings in whatever was set before the
  // view loaded and gives the send button its first state.
  showMessage();
}

void MFMessageComposeViewController::showMessage() {
  if (!form_) return;
  recipientsField_->setText(recipientsText(message_.recipients));
  if (subjectField_) subjectField_->setText(message_.subject);
  form_->textView()->setText(message_.body);
  updateSendButton();
}

void MFMessageComposeViewController::readFields() {
  if (!form_) return;
  message_.recipients = recipientsFromText(recipientsField_->text());
  if (subjectField_) message_.subject = subjectField_->text();
  message_.body = form_->textView()->text();
}

void MFMessageComposeViewController::updateSendButton() {
  if (!sendItem_) return;
  // Judges the text in the field, since message_ does not follow the typing until send().
  sendItem_->setEnabled(!recipientsFromText(recipientsField_->text()).empty());
}

void MFMessageComposeViewController::send() {
  readFields();
  // Checked here as well because send() can be called without the button; with no view loaded, the
  // recipients tested are those given to setRecipients().
  if (message_.recipients.empty()) return;
  finish(MessageComposeResult::Sent);
}

void MFMessageComposeViewController::cancel() { finish(MessageComposeResult::Cancelled); }

MessageComposeResult MFMessageComposeViewController::finish(MessageComposeResult result) {
  // Keeps the composer alive while the delegate dismisses it.
  auto self = shared_from_this();
  // canSendText() takes the mutex itself, so it is asked before the block below locks it. With
  // texts off, Sent becomes Failed: nothing is recorded, and both the delegate and the caller get
  // Failed.
  if (result == MessageComposeResult::Sent && !canSendText()) result = MessageComposeResult::Failed;
  std::optional<std::string> file;
  if (result == MessageComposeResult::Sent) {
    {
      std::lock_guard lock(messageState().mutex);
      messageState().sent.push_back(message_);
    }
    file = Outbox::shared().record("message", outboxFields(message_));
  }
  if (auto delegate = delegate_.lock()) delegate->messageComposeViewController(*this, result);
  if (file) showWhereItWent("短信", *file);
  return result;
}

// Returns a copy made under the lock, so the caller can go through it while further messages are
// recorded.
std::vector<TextMessage> MFMessageComposeViewController::sentMessages() {
  std::lock_guard lock(messageState().mutex);
  return messageState().sent;
}


}  // namespace qimu
