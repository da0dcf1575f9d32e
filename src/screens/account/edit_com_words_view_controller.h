#pragma once
// EditComWordsViewController: the one-line editor of a common phrase (and of a black-list
// name). It shows the item's content in a text view; the done button writes the text into the
// item (label and content alike) and pops with status YES, so that the screen below (its
// navigation delegate) stores it; the image back button pops without telling anyone, and
// nothing is stored. Built from its interface file "EditComWordsViewController".
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/store/bbs_com_word.h"
#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_text_view.h"

namespace qimu {

class EditComWordsViewController : public BaseModalViewController {
 public:
  static constexpr char kInterfaceFile[] = "EditComWordsViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kAddTitle[] = "增加常用语";
  static constexpr char kEditTitle[] = "编辑常用语";
  enum : long { kTextViewTag = 51201 };

  EditComWordsViewController() : EditComWordsViewController(kInterfaceFile) {}
  explicit EditComWordsViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  std::string className() const override { return "EditComWordsViewController"; }

  const std::shared_ptr<UITextView>& mTextView() const { return mTextView_; }
  void setMTextView(std::shared_ptr<UITextView> view) { mTextView_ = std::move(view); }
  const BBSComWordPtr& mItem() const { return mItem_; }
  void setMItem(BBSComWordPtr item) { mItem_ = std::move(item); }
  bool isAdd() const { return isAdd_; }
  void setIsAdd(bool add) { isAdd_ = add; }
  // The title; none for phrases (the title then says adding or editing).
  const std::optional<std::string>& mTitle() const { return mTitle_; }
  void setMTitle(std::optional<std::string> title) { mTitle_ = std::move(title); }

  // The text typed.
  std::string editTextString() const;
  // The text becomes the item's label and content; pops with status YES.
  void save(const ObjectPtr& sender);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  std::shared_ptr<UITextView> mTextView_;
  BBSComWordPtr mItem_;
  bool isAdd_ = false;
  std::optional<std::string> mTitle_;
};

}  // namespace qimu
