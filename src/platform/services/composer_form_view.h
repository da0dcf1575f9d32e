#pragma once
// What the mail and message composers show under their bar, as the phone's composers do: a
// row for each head of the message (a label and a field: recipients, subject ...), the text
// filling the rest, and at the foot a line saying that a message sent is kept on this machine
// and in which file. The person edits the fields; the composer reads them back when it sends.
//
// showWhereItWent puts a note of where a sent message went over the key window for a moment.
// Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_text_input_traits.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UIBarButtonItem;
class UILabel;
class UINavigationBar;
class UITextField;
class UITextView;

class ComposerFormView : public UIView {
 public:
  // `kind` is the outbox kind its messages are kept under ("mail", "message").
  ComposerFormView(const CGRect& frame, const std::string& kind);
  std::string className() const override { return "ComposerFormView"; }

  // A head row with its label ("收件人:"), below those added before.
  std::shared_ptr<UITextField> addField(const std::string& label, UIKeyboardType type);
  const std::shared_ptr<UITextView>& textView() const { return text_; }
  const std::shared_ptr<UILabel>& footnote() const { return footnote_; }

  void layoutSubviews() override;

 private:
  struct Row {
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UITextField> field;
  };
  std::vector<Row> rows_;
  std::shared_ptr<UITextView> text_;
  std::shared_ptr<UILabel> footnote_;
};

// A composer's bar: one item titled `title`, 取消 on its left and 发送 on its right, each
// calling its function (which must not hold the composer: the composer holds the bar).
struct ComposerBar {
  std::shared_ptr<UINavigationBar> bar;
  std::shared_ptr<UIBarButtonItem> send;
};
ComposerBar makeComposerBar(std::optional<std::string> title, std::function<void()> cancel,
                            std::function<void()> send);
// The form under a composer's bar, added to the composer's view and filling the rest of it.
std::shared_ptr<ComposerFormView> addComposerForm(UIView& view, const std::string& kind);

// The recipients a person typed into a field: separated by commas, semicolons or spaces.
std::vector<std::string> recipientsFromText(const std::string& text);
std::string recipientsText(const std::vector<std::string>& recipients);

// Tells the person, over the key window for a few seconds, that `what` ("邮件") was kept in
// `file` (or that it could not be, when `file` is empty); nothing without a key window.
void showWhereItWent(const std::string& what, const std::string& file);

}  // namespace qimu
