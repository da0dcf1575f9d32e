/*
 * Builds the shared parts of the composers: the bar, the form beneath it, the conversion of
 * recipients to and from text, and the note shown after a send. addComposerForm places a
 * ComposerFormView below the bar's height; addField then appends rows, and layoutSubviews stacks
 * them from the top with the text and the footnote beneath. Nothing is sent or stored here: the
 * bar's buttons call the functions they were given, and showWhereItWent only words a result passed
 * to it.
 */
#include "platform/services/composer_form_view.h"

#include "platform/foundation/path_component.h"
#include "platform/services/outbox.h"
#include "platform/ui/progress_overlay_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

constexpr double kComposerRowHeight = 44;
constexpr double kComposerLabelWidth = 64;
constexpr double kComposerMargin = 10;
constexpr double kComposerFootnoteHeight = 40;
// How long the note of where a message went stays up.
constexpr double kWhereItWentSeconds = 3;

}  // namespace

ComposerFormView::ComposerFormView(const CGRect& frame, const std::string& kind) : UIView(frame) {
  setBackgroundColor(UIColor::whiteColor());
  text_ = std::make_shared<UITextView>(CGRectZero);
  text_->setFont(UIFont::systemFontOfSize(16));
  text_->setEditable(true);
  addSubview(text_);
  footnote_ = std::make_shared<UILabel>(CGRectZero);
  footnote_->setFont(UIFont::systemFontOfSize(12));
  footnote_->setTextColor(UIColor(0.45, 1));
  footnote_->setNumberOfLines(2);
  const std::string folder = Outbox::folderPath();
  // With a folder the line names the file, so kind "mail" ends in mail.jsonl; with none it says
  // only that the content stays on this machine.
  footnote_->setText(folder.empty()
                         ? std::string("发送的内容只记在本机，不会发出")
                         : "发送的内容不会发出，只记在本机的 " +
                               appendPathComponent(folder, kind + ".jsonl"));
  addSubview(footnote_);
}

std::shared_ptr<UITextField> ComposerFormView::addField(const std::string& label,
                                                        UIKeyboardType type) {
  Row row{std::make_shared<UILabel>(CGRectZero), std::make_shared<UITextField>(CGRectZero)};
  row.label->setText(label);
  row.label->setFont(UIFont::systemFontOfSize(15));
  row.label->setTextColor(UIColor(0.45, 1));
  row.field->setFont(UIFont::systemFontOfSize(15));
  row.field->setKeyboardType(type);
  row.field->traits().autocapitalizationType = UITextAutocapitalizationType::None;
  addSubview(row.label);
  addSubview(row.field);
  // The row and the caller share the same field, so text typed into it can be read through the
  // returned pointer.
  rows_.push_back(row);
  setNeedsLayout();
  return row.field;
}

// In a form 320 wide and 416 high with two rows, the rows start at 0 and 44, and each field sits
// at x 74, 236 wide and 30 high. The text then runs from 88 to 376, and the footnote takes the
// last 40.
void ComposerFormView::layoutSubviews() {
  const CGSize size = bounds().size;
  const double width = std::max(0.0, size.width - 2 * kComposerMargin);
  double y = 0;
  for (const Row& row : rows_) {
    row.label->setFrame(CGRectMake(kComposerMargin, y, kComposerLabelWidth, kComposerRowHeight));
    row.field->setFrame(CGRectMake(kComposerMargin + kComposerLabelWidth, y + 7,
                                   std::max(0.0, width - kComposerLabelWidth),
                                   kComposerRowHeight - 14));
    y += kComposerRowHeight;
  }
  // In a form too short for everything the footnote goes directly below the rows and the text
  // shrinks to zero height, rather than overlapping them.
  const double footTop = std::max(y, size.height - kComposerFootnoteHeight);
  text_->setFrame(CGRectMake(kComposerMargin, y, width, std::max(0.0, footTop - y)));
  footnote_->setFrame(CGRectMake(kComposerMargin, footTop, width, kComposerFootnoteHeight));
}

ComposerBar makeComposerBar(std::optional<std::string> title, std::function<void()> cancel,
                            std::function<void()> send) {
  ComposerBar made;
  made.bar = std::make_shared<UINavigationBar>();
  made.bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto item = std::make_shared<UINavigationItem>();
  if (title) item->setTitle(*title);
  item->setLeftBarButtonItem(UIBarButtonItem::initWithTitle(
      platformText(PlatformText::Cancel), UIBarButtonItemStyle::Bordered,
      TargetAction([cancel = std::move(cancel)](const ObjectPtr&) { cancel(); })));
  // The same button goes into the bar and into the result, so the caller can change its state
  // later.
  made.send = UIBarButtonItem::initWithTitle(
      platformText(PlatformText::Send), UIBarButtonItemStyle::Done,
      TargetAction([send = std::move(send)](const ObjectPtr&) { send(); }));
  item->setRightBarButtonItem(made.send);
  made.bar->pushNavigationItem(item, false);
  return made;
}

std::shared_ptr<ComposerFormView> addComposerForm(UIView& view, const std::string& kind) {
  const CGSize size = view.bounds().size;
  auto form = std::make_shared<ComposerFormView>(
      CGRectMake(0, UINavigationBar::kHeight, size.width,
                 std::max(0.0, size.height - UINavigationBar::kHeight)),
      kind);
  // Both masks are needed for the form to keep filling the view below the bar when the view is
  // resized.
  form->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  view.addSubview(form);
  return form;
}

std::vector<std::string> recipientsFromText(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  // The added comma closes the last recipient. Empty pieces are skipped, so "ann, bob;" gives ann
  // and bob. A space always separates, so "Ann Lee" becomes two recipients, while a full-width
  // comma does not separate. Comparing single bytes leaves UTF-8 names whole, as the separators
  // are all ASCII.
  for (char c : text + ",") {
    if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

// Text made here splits back into the same list through recipientsFromText, provided no recipient
// is empty or contains a separator.
std::string recipientsText(const std::vector<std::string>& recipients) {
  std::string out;
  for (const std::string& r : recipients) out += (out.empty() ? "" : ", ") + r;
  return out;
}

void showWhereItWent(const std::string& what, const std::string& file) {
  std::shared_ptr<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;
  auto note = std::make_shared<ProgressOverlayView>(window->bounds());
  note->setMode(ProgressOverlayMode::Text);
  // The file by its place in the home (the composer's foot names the whole path).
  const size_t folder = file.rfind("/Outbox/");
  const std::string shown = folder == std::string::npos ? file : file.substr(folder + 1);
  note->setLabelText(file.empty() ? what + "未能记下（日志里有原因）"
                                  : what + "不会发出，已记在 " + shown);
  note->setRemoveFromSuperviewOnHide(true);
  // A note only: touches go on to the screen beneath.
  note->setUserInteractionEnabled(false);
  // The window keeps the note alive after this function returns, and removal on hiding lets it go
  // again.
  window->addSubview(note);
  note->show(false);
  note->hideAfterDelay(true, kWhereItWentSeconds);
}

}  // namespace qimu
