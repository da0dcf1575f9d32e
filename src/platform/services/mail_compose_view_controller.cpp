/*
 * Runs the mail composer, from filling in a message to recording it as sent. Setters write
 * message_ and showMessage() copies it into the form, while send() reads the form back before
 * finishing. The list of composers on screen, the sent mails and the can-send flag live in a
 * shared state behind one mutex. A composer must be on that list for finish() to do anything.
 * Finishing tells the delegate but does not take the composer off the screen; that happens through
 * dismiss() or when the view controller is dismissed.
 */
#include "platform/services/mail_compose_view_controller.h"

#include <algorithm>
#include <mutex>

#include "platform/services/composer_form_view.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_text_view.h"

namespace qimu {
namespace {

using MailState = MailComposeState;

MailState& mailState() { return PlatformServices::shared().mail(); }

Array texts(const std::vector<std::string>& list) {
  Array out;
  for (const std::string& text : list) out.push_back(text);
  return out;
}

// Flattens a message into the dictionary the outbox records; the attachments keep their order and
// carry their data with them.
Dictionary outboxFields(const MailMessage& m) {
  Array attachments;
  for (const MailAttachment& a : m.attachments) {
    attachments.push_back(
        Dictionary{{"fileName", a.fileName}, {"mimeType", a.mimeType}, {"data", a.data}});
  }
  return Dictionary{{"to", texts(m.toRecipients)}, {"cc", texts(m.ccRecipients)},
                    {"bcc", texts(m.bccRecipients)}, {"subject", m.subject},
                    {"body", m.body}, {"isHTML", m.isHTML},
                    {"attachments", attachments}};
}

}  // namespace

std::shared_ptr<MFMailComposeViewController> MFMailComposeViewController::create() {
  return std::make_shared<MFMailComposeViewController>();
}

bool MFMailComposeViewController::canSendMail() {
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  return s.canSend;
}

void MFMailComposeViewController::setCanSendMail(bool canSend) {
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  s.canSend = canSend;
}

const std::shared_ptr<UINavigationBar>& MFMailComposeViewController::navigationBar() {
  // The bar is made on first use, so it exists even when the view has not been loaded, and later
  // calls return the same one.
  if (!navigationBar_) {
    // The composer owns the bar, so the buttons' actions hold it weakly; a strong reference would
    // form a cycle and keep both alive.
    std::weak_ptr<Object> weak = weak_from_this();
    const auto mine = [weak] {
      return std::static_pointer_cast<MFMailComposeViewController>(weak.lock());
    };
    ComposerBar made = makeComposerBar(
        message_.subject.empty() ? std::nullopt : std::optional<std::string>(message_.subject),
        [mine] {
          if (auto self = mine()) self->cancel();
        },
        [mine] {
          if (auto self = mine()) self->send();
        });
    navigationBar_ = std::move(made.bar);
    sendItem_ = std::move(made.send);
    // Needs sendItem_ from the line above, as updateSendButton() returns early without it. It
    // gives the new button the right state for recipients set earlier.
    updateSendButton();
  }
  return navigationBar_;
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
  message_.toRecipients = std::move(recipients);
  showMessage();
}

void MFMailComposeViewController::setCcRecipients(std::vector<std::string> recipients) {
  message_.ccRecipients = std::move(recipients);
  showMessage();
}

void MFMailComposeViewController::setBccRecipients(std::vector<std::string> recipients) {
  message_.bccRecipients = std::move(recipients);
  showMessage();
}

void MFMailComposeViewController::setSubject(std::string subject) {
  message_.subject = std::move(subject);
  showMessage();
  // Without a bar there is no title to change: navigationBar() takes the subject from message_
  // when it makes one. An empty subject clears the title, so the bar never gets an empty string.
  if (!navigationBar_) return;
  if (std::shared_ptr<UINavigationItem> item = navigationBar_->topItem()) {
    item->setTitle(message_.subject.empty() ? std::nullopt
                                            : std::optional<std::string>(message_.subject));
  }
}

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML) {
  message_.body = std::move(body);
  message_.isHTML = isHTML;
  showMessage();
}

void MFMailComposeViewController::loadView() {
  UIViewController::loadView();
  const std::shared_ptr<UINavigationBar>& bar = navigationBar();
  const CGSize size = view()->bounds().size;
  bar->setFrame(CGRectMake(0, 0, size.width, UINavigationBar::kHeight));
  view()->addSubview(bar);
  form_ = addComposerForm(*view(), "mail");
  toField_ = form_->addField("收件人:", UIKeyboardType::EmailAddress);
  ccField_ = form_->addField("抄送:", UIKeyboardType::EmailAddress);
  bccField_ = form_->addField("密送:", UIKeyboardType::EmailAddress);
  subjectField_ = form_->addField("主题:", UIKeyboardType::Default);
  std::weak_ptr<Object> weak = weak_from_this();
  // Only this field is watched, because the send button depends on the To recipients alone.
  toField_->addTarget(TargetAction([weak](const ObjectPtr&) {
                        if (auto self = std::static_pointer_cast<MFMailComposeViewController>(
                                weak.lock()))
                          self->updateSendButton();
                      }),
                      UIControlEventEditingChanged);
  // Brings in whatever the setters stored before the view was loaded, when showMessage() had no
  // form to fill.
  showMessage();
}

void MFMailComposeViewController::showMessage() {
  // The form and its fields are made together in loadView(), so this one check covers them all.
  if (!form_) return;
  toField_->setText(recipientsText(message_.toRecipients));
  ccField_->setText(recipientsText(message_.ccRecipients));
  bccField_->setText(recipientsText(message_.bccRecipients));
  subjectField_->setText(message_.subject);
  form_->textView()->setText(message_.body);
  updateSendButton();
}

// The reverse of showMessage(). Without a form message_ stays as the setters left it, so a
// composer whose view was never loaded can still send. The form has no control for isHTML, which
// is therefore kept.
void MFMailComposeViewController::readFields() {
  if (!form_) return;
  message_.toRecipients = recipientsFromText(toField_->text());
  message_.ccRecipients = recipientsFromText(ccField_->text());
  message_.bccRecipients = recipientsFromText(bccField_->text());
  message_.subject = subjectField_->text();
  message_.body = form_->textView()->text();
}

void MFMailComposeViewController::updateSendButton() {
  if (!sendItem_) return;
  // Once the field exists its text decides, since typed recipients reach message_ only when
  // sending; before that the stored list does.
  const bool anyone = toField_ ? !recipientsFromText(toField_->text()).empty()
                               : !message_.toRecipients.empty();
  sendItem_->setEnabled(anyone);
}

void MFMailComposeViewController::send() {
  // Must precede the check below, so that recipients typed or removed in the form count. With no
  // To recipient nothing is sent and the composer stays up, even if there are Cc or Bcc ones.
  readFields();
  if (message_.toRecipients.empty()) return;
  finish(MFMailComposeResult::Sent);
}

void MFMailComposeViewController::cancel() { finish(MFMailComposeResult::Cancelled); }

void MFMailComposeViewController::presentModally(const ObjectPtr& presentingController,
                                                 bool animated) {
  if (isPresented()) return;
  auto presenter = std::dynamic_pointer_cast<UIViewController>(presentingController);
  // The view-controller presentation is used only when the presenter's view is loaded and in a
  // window. viewIfLoaded() lets this be asked without loading the view.
  if (presenter && presenter->viewIfLoaded() && presenter->viewIfLoaded()->window()) {
    auto self = std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    presenter->presentViewController(self, animated);
  }
  // Runs in either case, so the composer counts as presented even without a window. If
  // viewWillAppear() has already listed it, this call changes nothing.
  putOnScreen(presentingController, animated);
}

void MFMailComposeViewController::dismiss(bool animated) {
  if (presentingViewController()) dismissViewControllerAnimated(animated);
  // Also covers a composer that was listed without a view-controller presentation. If
  // viewWillDisappear() has already removed it, nothing is left to do.
  takeOffScreen();
}

void MFMailComposeViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Lists a composer presented directly through presentViewController() rather than
  // presentModally(). isBeingPresented() leaves out a view that merely reappears.
  if (isBeingPresented() && !isPresented()) {
    putOnScreen(presentingViewController() ? presentingViewController()->shared_from_this()
                                           : ObjectPtr(),
                animated);
  }
}

void MFMailComposeViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // A view that disappears for another reason, such as being covered, keeps its composer on the
  // list.
  if (isBeingDismissed()) takeOffScreen();
}

void MFMailComposeViewController::putOnScreen(const ObjectPtr& presenter, bool animated) {
  auto self = std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  // presentModally() and viewWillAppear() can both get here for one presentation. The first call
  // wins, and its presenter and animation flag are kept.
  if (std::find(s.onScreen.begin(), s.onScreen.end(), self) != s.onScreen.end()) return;
  presenter_ = presenter;
  presentedAnimated_ = animated;
  s.onScreen.push_back(std::move(self));
}

void MFMailComposeViewController::takeOffScreen() {
  // The screen's reference is dropped outside the lock: it may be the last one.
  std::shared_ptr<MFMailComposeViewController> released;
  MailState& s = mailState();
  // Declared after released, so it is destroyed first: the mutex is free by the time released lets
  // go of the composer.
  std::lock_guard lock(s.mutex);
  auto it = std::find_if(s.onScreen.begin(), s.onScreen.end(),
                         [this](const auto& c) { return c.get() == this; });
  if (it == s.onScreen.end()) return;
  released = std::move(*it);
  s.onScreen.erase(it);
}

bool MFMailComposeViewController::isPresented() const {
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  return std::any_of(s.onScreen.begin(), s.onScreen.end(),
                     [this](const auto& c) { return c.get() == this; });
}

void MFMailComposeViewController::finish(MFMailComposeResult result, std::optional<Error> error) {
  // Makes a late tap on Send or Cancel harmless: once the composer is off the screen, no second
  // mail is recorded and the delegate is not called again.
  if (!isPresented()) return;
  // Keeps the composer alive while the delegate dismisses it.
  auto self = shared_from_this();
  std::optional<std::string> file;
  if (result == MFMailComposeResult::Sent) {
    {
      MailState& s = mailState();
      // Held only for the push. The delegate called below may dismiss the composer, and
      // takeOffScreen() takes this same mutex.
      std::lock_guard lock(s.mutex);
      s.sent.push_back(message_);
    }
    file = Outbox::shared().record("mail", outboxFields(message_));
  }
  if (auto delegate = delegate_.lock()) delegate->mailComposeController(*this, result, error);
  // Comes after the delegate's call, and only for a sent mail for which the outbox gave back a
  // file.
  if (file) showWhereItWent("邮件", *file);
}

std::vector<std::shared_ptr<MFMailComposeViewController>>
MFMailComposeViewController::presentedComposers() {
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  // Returns a copy made under the lock, so the caller can walk it while composers come and go; the
  // copy keeps its composers alive.
  return s.onScreen;
}

std::vector<MailMessage> MFMailComposeViewController::sentMails() {
  MailState& s = mailState();
  std::lock_guard lock(s.mutex);
  return s.sent;
}


}  // namespace qimu
