#pragma once
// UnionCategoryViewController_iPhone: one union's threads in two channels, newest and
// digest, fetched from the union host. Logged in, the bar's button offers an action sheet to
// mark the union as a favourite (or not) and to join (or leave) it; logged out it is the
// favourite toggle. Main thread.
#include <memory>
#include <string>

#include "common/collections/ordered_dictionary.h"
#include "screens/lists/category_view_controller.h"

namespace qimu {

class UnionCategoryViewController_iPhone : public CategoryViewController {
 public:
  static constexpr char kNewestTitle[] = "最新帖";
  static constexpr char kDigestTitle[] = "精华帖";
  static constexpr char kSheetTitle[] = "请选择操作";
  static constexpr double kActionButtonSide = 35;

  UnionCategoryViewController_iPhone() = default;
  explicit UnionCategoryViewController_iPhone(std::string nibName)
      : CategoryViewController(std::move(nibName)) {}
  std::string className() const override { return "UnionCategoryViewController_iPhone"; }

  std::string parserClass() override { return "kivTopicParser"; }
  bool isFilterSameItem() override { return true; }
  Array getSectionArray() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  // The union's thread list of the channel and page (the address given is not used).
  std::optional<URL> requestURLFormat(const std::string& address) override;
  // A GET with the union list's headers; nothing without a URL, the group's index or the
  // union.
  std::shared_ptr<HttpRequest> requestFrom(const URL& url) override;
  // Logged in: the action button (35 x 35); else the favourite toggle.
  void addRightFavorItem() override;
  // The action sheet: favourite or not, join or leave.
  void selectOption(const ObjectPtr& sender);
  bool isAddedUnion();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<OrderedDictionary>& sectionKey() const { return sectionKey_; }
  const std::string& currentKey() const { return currentKey_; }
  const std::shared_ptr<UIButton>& actionButton() const { return actionButton_; }

 private:
  std::shared_ptr<UnionCategoryViewController_iPhone> unionSelf();

  std::shared_ptr<OrderedDictionary> sectionKey_;
  std::string currentKey_;
  std::shared_ptr<NavigtionTitleButton> unionTitleButton_;
  std::shared_ptr<UIButton> actionButton_;
};

}  // namespace qimu
