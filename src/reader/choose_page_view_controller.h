#pragma once
// ChoosePageViewController: a popover-sized page chooser over a thread's page links: one row
// per page (or per page link when the links cannot reach any page) and a field for a page
// number. It reports a zero-based page index, or -1 for a number out of range, to its
// SelectLinkDelegate. Main thread.
#include <memory>
#include <string>

#include "engine/model/bbs_link.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

// Held weakly; the call is optional.
class SelectLinkDelegate {
 public:
  virtual ~SelectLinkDelegate() = default;
  // `didLinkSelected:`: a page index from 0, or -1.
  virtual void didLinkSelected(long index) { (void)index; }
};

class ChoosePageViewController : public UIViewController,
                                 public SelectLinkDelegate,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public UITextFieldDelegate {
 public:
  static constexpr char kCellIdentifier[] = "Cell";

  // A 200 x 300 popover screen.
  ChoosePageViewController();
  ~ChoosePageViewController() override;
  std::string className() const override { return "ChoosePageViewController"; }

  const std::shared_ptr<BBSLink>& links() const { return links_; }
  void setLinks(std::shared_ptr<BBSLink> links) { links_ = std::move(links); }
  std::shared_ptr<SelectLinkDelegate> linkDelegate() const { return linkDelegate_.lock(); }
  void setLinkDelegate(std::weak_ptr<SelectLinkDelegate> delegate) {
    linkDelegate_ = std::move(delegate);
  }

  // The button and the field's return key: the typed page, zero-based, or -1 out of range.
  void goToPage(const ObjectPtr& sender);
  // A row's text.
  std::string rowText(long row) const;

  // Outlets.
  const std::shared_ptr<UITextField>& pageField() const { return pageField_; }
  const std::shared_ptr<UITableView>& pageTable() const { return pageTable_; }
  const std::shared_ptr<UILabel>& pageLabel() const { return pageLabel_; }
  const std::shared_ptr<UIButton>& btnPage() const { return btnPage_; }

  void loadView() override;
  void viewDidLoad() override;
  bool shouldAutorotate() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  bool textFieldShouldReturn(UITextField& textField) override;

 private:
  std::shared_ptr<BBSLink> links_;
  std::weak_ptr<SelectLinkDelegate> linkDelegate_;
  std::shared_ptr<UITextField> pageField_;
  std::shared_ptr<UITableView> pageTable_;
  std::shared_ptr<UILabel> pageLabel_;
  std::shared_ptr<UIButton> btnPage_;
};

}  // namespace qimu
